/*
 * Thin wrappers that turn an address and name/value pairs into one ServiceRequest::send call;
 * postForm and get take their limits from defaultOptions, while send passes the caller's own
 * through.
 */
#include "platform/serviceclient.h"

#include "platform/formencoding.h"
#include "platform/servicesettings.h"

namespace {

// 0 means no override. A plain int without a lock, so set it on the thread that starts requests.
int g_timeoutOverrideMs = 0;

} // namespace

namespace ServiceClient {

QUrl serviceUrl(const QString &path)
{
    return ServiceSettings::makerServiceUrl(path);
}

ServiceRequest::Options defaultOptions()
{
    ServiceRequest::Options options;
    // The request copies its options, so a later override leaves running requests alone.
    options.timeoutMs = g_timeoutOverrideMs > 0 ? g_timeoutOverrideMs : timeoutMs;
    options.maxBytes = maxReplyBytes;
    return options;
}

void setTimeoutOverrideMs(int ms)
{
    // Negative values also restore the default: -5 is stored as 0.
    g_timeoutOverrideMs = ms > 0 ? ms : 0;
}

ServiceRequest *postForm(const QUrl &url, const QList<QPair<QString, QString>> &fields, QObject *receiver,
                         std::function<void(const ServiceReply &)> done)
{
    // An invalid url still yields a request, which reports NoAddress later from the event loop.
    return ServiceRequest::send(ServiceRequest::Method::PostForm, url, FormEncoding::encode(fields),
                                defaultOptions(), receiver, std::move(done));
}

ServiceRequest *get(const QUrl &url, const QList<QPair<QString, QString>> &query, QObject *receiver,
                    std::function<void(const ServiceReply &)> done)
{
    const QUrl target = query.isEmpty() ? url : FormEncoding::withQuery(url, query);
    return ServiceRequest::send(ServiceRequest::Method::Get, target, QByteArray(), defaultOptions(), receiver,
                                std::move(done));
}

ServiceRequest *send(const QUrl &url, const ServiceRequest::Options &options, QObject *receiver,
                     std::function<void(const ServiceReply &)> done)
{
    // The test override applies here only if the caller built options from defaultOptions().
    return ServiceRequest::send(ServiceRequest::Method::Get, url, QByteArray(), options, receiver,
                                std::move(done));
}

} // namespace ServiceClient
