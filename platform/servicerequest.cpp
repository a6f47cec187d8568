#include "platform/servicerequest.h"

#include <QCoreApplication>
#include <QDebug>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

constexpr qint64 readChunkBytes = 64 * 1024;

bool isWebScheme(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// Where a request went, for the failure channel: no user info, no query
// (it may hold a key or the candidate's words), no fragment.
QString logAddress(const QUrl &url)
{
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

} // namespace

bool ServiceRequest::isRedirectAllowed(const QUrl &from, const QUrl &to)
{
    if (!to.isValid() || !isWebScheme(to) || to.host().isEmpty())
        return false;
    return !(from.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
             && to.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0);
}

ServiceRequest *ServiceRequest::send(QNetworkAccessManager *manager, Method method, const QUrl &url,
                                     const QByteArray &body, const Options &options,
                                     QObject *receiver, Done done)
{
    auto *request = new ServiceRequest(options, receiver, std::move(done));
    request->start(manager, method, url, body);
    return request;
}

ServiceRequest::ServiceRequest(const Options &options, QObject *receiver, Done done)
    // Owned by the application, not by the screen that asked.
    : QObject(QCoreApplication::instance())
    , m_options(options)
    , m_receiver(receiver)
    , m_hasReceiver(receiver != nullptr)
    , m_hasSink(!options.sink.isNull())
    , m_done(std::move(done))
    , m_deadline(new QTimer(this))
{
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this] { fail(QStringLiteral("timed out")); });
}

ServiceRequest::~ServiceRequest()
{
    m_done = nullptr;
    stopReply();
}

void ServiceRequest::start(QNetworkAccessManager *manager, Method method, const QUrl &url,
                           const QByteArray &body)
{
    m_currentUrl = url;
    if (!manager || url.isEmpty() || !url.isValid() || !isWebScheme(url) || url.host().isEmpty()) {
        // Reported from the event loop, never inside the caller's own call.
        QTimer::singleShot(0, this, [this] { fail(QStringLiteral("no valid service address")); });
        return;
    }
    QNetworkRequest request(url);
    // Qt follows redirects itself (http/https only, never down to http);
    // onRedirected checks each hop again and stops the ones we refuse.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(maxRedirects);
    if (method == Method::PostForm) {
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded"));
        m_reply = manager->post(request, body);
    } else {
        m_reply = manager->get(request);
    }
    // The reply keeps no more than one chunk in memory; onReadyRead takes it.
    m_reply->setReadBufferSize(readChunkBytes);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &ServiceRequest::onMetaData);
    connect(m_reply, &QNetworkReply::readyRead, this, &ServiceRequest::onReadyRead);
    connect(m_reply, &QNetworkReply::redirected, this, &ServiceRequest::onRedirected);
    connect(m_reply, &QNetworkReply::finished, this, &ServiceRequest::onFinished);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64, qint64 total) {
        if (total > m_options.maxBytes)
            fail(QStringLiteral("reply too large"));
    });
    m_deadline->start(m_options.timeoutMs);
}

void ServiceRequest::setTimeoutMs(int ms)
{
    m_options.timeoutMs = ms;
    if (!m_finished)
        m_deadline->start(ms);
}

void ServiceRequest::abort()
{
    if (m_finished)
        return;
    m_finished = true;
    m_done = nullptr;
    m_deadline->stop();
    stopReply();
    deleteLater();
}

void ServiceRequest::onMetaData()
{
    if (m_finished || !m_reply)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300 && status < 400)
        return; // a redirect's own headers say nothing about the final body
    bool known = false;
    const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (known && length > m_options.maxBytes)
        fail(QStringLiteral("reply too large"));
}

void ServiceRequest::onReadyRead()
{
    if (m_finished || !m_reply)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300 && status < 400
        && m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid()) {
        // A redirect's own body is not part of the answer.
        m_reply->readAll();
        return;
    }
    while (!m_finished && m_reply && m_reply->bytesAvailable() > 0) {
        const QByteArray chunk = m_reply->read(readChunkBytes);
        if (chunk.isEmpty())
            break;
        m_received += chunk.size();
        if (m_received > m_options.maxBytes) {
            fail(QStringLiteral("reply too large"));
            return;
        }
        if (m_hasSink) {
            if (!m_options.sink || m_options.sink->write(chunk) != chunk.size()) {
                fail(QStringLiteral("cannot write the received data"));
                return;
            }
        } else {
            m_body += chunk;
        }
    }
    if (m_finished)
        return;
    if (m_options.idleTimeout)
        m_deadline->start(m_options.timeoutMs);
    const qint64 total = m_reply
        ? m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong()
        : 0;
    emit progress(m_received, total > 0 ? total : -1);
}

void ServiceRequest::onRedirected(const QUrl &to)
{
    if (m_finished || !m_reply)
        return;
    if (++m_redirects > maxRedirects) {
        fail(QStringLiteral("too many redirects"));
        return;
    }
    if (!isRedirectAllowed(m_currentUrl, to)) {
        fail(QStringLiteral("redirect refused"));
        return;
    }
    m_currentUrl = to;
    // What was read belonged to the redirect response.
    m_body.clear();
    m_received = 0;
}

void ServiceRequest::onFinished()
{
    if (m_finished || !m_reply)
        return;
    onReadyRead();
    if (m_finished)
        return;
    ServiceReply reply;
    reply.httpStatus = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply.body = m_body;
    const QNetworkReply::NetworkError error = m_reply->error();
    if (error == QNetworkReply::NoError && reply.httpStatus >= 200 && reply.httpStatus < 300) {
        reply.ok = true;
    } else if (error == QNetworkReply::TooManyRedirectsError) {
        reply.errorText = QStringLiteral("too many redirects");
    } else if (error == QNetworkReply::InsecureRedirectError
               || error == QNetworkReply::ProtocolUnknownError) {
        reply.errorText = QStringLiteral("redirect refused");
    } else if (reply.httpStatus >= 300) {
        reply.errorText = QStringLiteral("HTTP status %1").arg(reply.httpStatus);
    } else {
        reply.errorText = error == QNetworkReply::NoError
            ? QStringLiteral("no HTTP status")
            : QStringLiteral("network error %1").arg(int(error));
    }
    if (!reply.ok)
        qDebug() << "service request failed:" << logAddress(m_currentUrl) << reply.errorText;
    deliver(reply);
}

void ServiceRequest::fail(const QString &errorText)
{
    if (m_finished)
        return;
    qDebug() << "service request failed:" << logAddress(m_currentUrl) << errorText;
    ServiceReply reply;
    reply.errorText = errorText;
    if (m_reply)
        reply.httpStatus = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    deliver(reply);
}

void ServiceRequest::deliver(const ServiceReply &reply)
{
    m_finished = true;
    m_deadline->stop();
    stopReply();
    m_body.clear();
    Done done = std::move(m_done);
    m_done = nullptr;
    deleteLater();
    if (done && (!m_hasReceiver || m_receiver))
        done(reply);
}

void ServiceRequest::stopReply()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    if (reply->isRunning())
        reply->abort();
    reply->deleteLater();
}
