#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>

#include "platform/servicerequest.h"

// The one way to the maker's service and the dictionary: values encoded
// one by one, one deadline, a capped reply, http/https only (also after
// redirects, never down from https to http), no body in debug output, and a
// reply that arrives after its receiver is gone does nothing.
//
//     ServiceClient::postForm(ServiceClient::serviceUrl("/zep/softcheck"),
//                             {{"method", "check"}}, this,
//                             [this](const ServiceReply &reply) { ... });
namespace ServiceClient {

constexpr int timeoutMs = 20000;              // every request
constexpr qint64 maxReplyBytes = 1024 * 1024; // larger reply = failure

// The maker's service base URL from the settings followed by `path`
// ("/zep/getanswers"); invalid when no usable base is set.
QUrl serviceUrl(const QString &path);

// Form POST: each value UTF-8 and percent-encoded on its own, pairs joined
// in the given order.
ServiceRequest *postForm(const QUrl &url, const QList<QPair<QString, QString>> &fields, QObject *receiver,
                         std::function<void(const ServiceReply &)> done);

// GET with each query value percent-encoded on its own (replaces any query
// of `url`; an empty list keeps `url` as it is).
ServiceRequest *get(const QUrl &url, const QList<QPair<QString, QString>> &query, QObject *receiver,
                    std::function<void(const ServiceReply &)> done);

// GET with caller-chosen deadline, cap and sink (downloads).
ServiceRequest *send(const QUrl &url, const ServiceRequest::Options &options, QObject *receiver,
                     std::function<void(const ServiceReply &)> done);

// Options every request starts from: timeoutMs (or the test override) and
// maxReplyBytes.
ServiceRequest::Options defaultOptions();

// Tests only: deadline for requests started from now on; 0 restores
// timeoutMs.
void setTimeoutOverrideMs(int ms);

} // namespace ServiceClient
