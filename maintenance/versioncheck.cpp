/*
 * Builds and posts the version check from the configured version and program name, and turns a
 * reply without usable content into a closed dialog and a message.
 */
#include "maintenance/versioncheck.h"

#include "platform/serviceclient.h"
#include "rules/checkreply.h"
#include "store/appconfig.h"
#include "ui/messagebox.h"

#include <QDialog>

namespace VersionCheck {

QString requestVersionText(const QString &softVersion)
{
    QString version = softVersion;
    // Case-sensitive and at any position: "V2.10" becomes "2.10", while a small "v" stays.
    version.remove(QLatin1Char('V'));
    return version;
}

ServiceRequest *send(QObject *receiver, ServiceRequest::Done done)
{
    return ServiceClient::postForm(ServiceClient::serviceUrl(QStringLiteral("/zep/softcheck")),
                                   CheckReply::requestFields(requestVersionText(AppConfig::softVersion),
                                                             AppConfig::appName),
                                   receiver, std::move(done));
}

bool closeOnUnusableReply(QDialog *dialog, const ServiceReply &reply)
{
    QString message;
    // The transport result comes first, so the body is decoded only for a reply that arrived.
    if (!reply.ok)
        message = QStringLiteral("网络连接失败，请重新连接网络后再试。");
    else if (CheckReply::decodeBody(reply.body).isEmpty())
        message = QStringLiteral("服务器正忙，请稍后再试！");
    else
        return false;
    // The dialog closes before the box opens; on true the caller must return without using it
    // further.
    dialog->close();
    showMessageBox(message);
    return true;
}

} // namespace VersionCheck
