#pragma once

#include "platform/servicerequest.h"

class QDialog;

// The version check both update dialogs send to the maker's service, and
// how they give up on a reply they cannot use.
namespace VersionCheck {

// softVersion of the check request: the version without its "V"s.
QString requestVersionText(const QString &softVersion);
// Sends the check request for `receiver`.
ServiceRequest *send(QObject *receiver, ServiceRequest::Done done);
// A failed or empty check reply closes `dialog` and says so in an error
// box; true when that happened.
bool closeOnUnusableReply(QDialog *dialog, const ServiceReply &reply);

} // namespace VersionCheck
