#include "platform/servicerequest.h"

#include <QCoreApplication>
#include <QDebug>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <atomic>

namespace {

std::atomic<int> requestsStarted{0};
std::atomic<int> requestsAlive{0};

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

ServiceRequest *ServiceRequest::send(Method method, const QUrl &url, const QByteArray &body,
                                     const Options &options, QObject *receiver, Done done)
{
    auto *request = new ServiceRequest(options, receiver, std::move(done));
    ++requestsStarted;
    request->start(method, url, body);
    return request;
}

ServiceRequest::ServiceRequest(const Options &options, QObject *receiver, Done done)
    // Owned by the application, not by the screen that asked.
    : QObject(QCoreApplication::instance())
    , m_options(options)
    , m_receiver(receiver)
    , hasReceiver(receiver != nullptr)
    , hasSink(!options.sink.isNull())
    , m_done(std::move(done))
    , m_deadline(new QTimer(this))
{
    ++requestsAlive;
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this,
            [this] { fail(ServiceReply::Failure::Timeout, QStringLiteral("timed out")); });
}

ServiceRequest::~ServiceRequest()
{
    m_done = nullptr;
    stopReply();
    --requestsAlive;
}

int ServiceRequest::startedCount()
{
    return requestsStarted;
}

int ServiceRequest::aliveCount()
{
    return requestsAlive;
}

void ServiceRequest::start(Method method, const QUrl &url, const QByteArray &body)
{
    currentUrl = url;
    m_method = method;
    requestBody = body;
    if (url.isEmpty() || !url.isValid() || !isWebScheme(url) || url.host().isEmpty()) {
        // Reported from the event loop, never inside the caller's own call.
        QTimer::singleShot(0, this, [this] {
            fail(ServiceReply::Failure::NoAddress, QStringLiteral("no valid service address"));
        });
        return;
    }
    sendTo(url);
    m_deadline->start(m_options.timeoutMs);
}

void ServiceRequest::sendTo(const QUrl &url)
{
    QNetworkRequest request(url);
    // Redirects are followed here, one new reply per hop: Qt's own
    // following gives the next hop's reply no read limit, and every hop is
    // checked against the rules.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Each hop on a manager of its own, so on a connection of its own: a
    // connection Qt takes over from an earlier answer can lose the read
    // limit on the way (a peer that closes it early makes Qt send again
    // without the limit). Requests here are few; nothing is lost by it.
    if (m_manager)
        m_manager->deleteLater();
    m_manager = new QNetworkAccessManager(this);
    if (m_method == Method::PostForm) {
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded"));
        m_reply = m_manager->post(request, requestBody);
    } else {
        m_reply = m_manager->get(request);
    }
    // Qt's network thread keeps no more than one chunk unread, however long
    // the GUI thread is busy; onReadyRead takes it. Qt hands the limit to
    // its network thread only once the transfer has started there, and a
    // POST starts from the event loop: so it is given again right after
    // that start, and once more when the answer's headers are in.
    limitReadBuffer();
    QMetaObject::invokeMethod(
        this,
        [this, reply = m_reply] {
            if (reply && reply == m_reply)
                limitReadBuffer();
        },
        Qt::QueuedConnection);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &ServiceRequest::onMetaData);
    connect(m_reply, &QNetworkReply::readyRead, this, &ServiceRequest::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &ServiceRequest::onFinished);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64, qint64 total) {
        if (total > m_options.maxBytes && !isRedirect())
            fail(ServiceReply::Failure::TooLarge, QStringLiteral("reply too large"));
    });
}

bool ServiceRequest::isRedirect() const
{
    if (!m_reply)
        return false;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 300 && status < 400
           && m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid();
}

bool ServiceRequest::followRedirect()
{
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QUrl target =
        currentUrl.resolved(m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
    if (++m_redirects > maxRedirects) {
        fail(ServiceReply::Failure::TooManyRedirects, QStringLiteral("too many redirects"));
        return false;
    }
    if (!isRedirectAllowed(currentUrl, target)) {
        fail(ServiceReply::Failure::RedirectRefused, QStringLiteral("redirect refused"));
        return false;
    }
    // 307 and 308 repeat the request as it was; the others fetch the target.
    if (status != 307 && status != 308) {
        m_method = Method::Get;
        requestBody.clear();
    }
    stopReply();
    currentUrl = target;
    m_body.clear();
    m_received = 0;
    sendTo(target);
    return true;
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

void ServiceRequest::limitReadBuffer()
{
    if (m_reply)
        m_reply->setReadBufferSize(readChunkBytes);
}

void ServiceRequest::onMetaData()
{
    if (m_finished || !m_reply)
        return;
    limitReadBuffer();
    if (isRedirect())
        return; // a redirect's own headers say nothing about the final body
    bool known = false;
    const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (known && length > m_options.maxBytes)
        fail(ServiceReply::Failure::TooLarge, QStringLiteral("reply too large"));
}

void ServiceRequest::onReadyRead()
{
    if (m_finished || !m_reply)
        return;
    if (isRedirect()) {
        // A redirect's own body is not part of the answer; read and dropped
        // a chunk at a time.
        while (m_reply->bytesAvailable() > 0 && !m_reply->read(readChunkBytes).isEmpty()) { }
        return;
    }
    while (!m_finished && m_reply && m_reply->bytesAvailable() > 0) {
        const QByteArray chunk = m_reply->read(readChunkBytes);
        if (chunk.isEmpty())
            break;
        m_received += chunk.size();
        if (m_received > m_options.maxBytes) {
            fail(ServiceReply::Failure::TooLarge, QStringLiteral("reply too large"));
            return;
        }
        if (hasSink) {
            if (!writeToSink(chunk)) {
                fail(ServiceReply::Failure::WriteFailed, QStringLiteral("cannot write the received data"));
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
    const qint64 total = announcedLength();
    emit progress(m_received, total > 0 ? total : -1);
}

bool ServiceRequest::writeToSink(const QByteArray &chunk)
{
    // A short write is tried again, so that a full disk leaves its reason
    // in the device's error text.
    qint64 done = 0;
    while (done < chunk.size()) {
        if (!m_options.sink)
            return false;
        const qint64 written = m_options.sink->write(chunk.constData() + done, chunk.size() - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

qint64 ServiceRequest::announcedLength() const
{
    if (!m_reply)
        return -1;
    // A compressed body is counted after Qt unpacked it: the header then
    // says nothing about what we received.
    const QByteArray encoding = m_reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity")
        return -1;
    bool known = false;
    const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    return known && length >= 0 ? length : -1;
}

void ServiceRequest::onFinished()
{
    if (m_finished || !m_reply)
        return;
    if (isRedirect() && m_reply->error() == QNetworkReply::NoError) {
        followRedirect();
        return;
    }
    onReadyRead();
    if (m_finished)
        return;
    ServiceReply reply;
    reply.httpStatus = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply.body = m_body;
    reply.receivedBytes = m_received;
    reply.announcedBytes = announcedLength();
    const QNetworkReply::NetworkError error = m_reply->error();
    if (error == QNetworkReply::NoError && reply.httpStatus >= 200 && reply.httpStatus < 300) {
        reply.ok = true;
    } else if (reply.httpStatus >= 300) {
        reply.failure = ServiceReply::Failure::HttpStatus;
        reply.errorText = QStringLiteral("HTTP status %1").arg(reply.httpStatus);
    } else if (error != QNetworkReply::NoError && reply.httpStatus >= 200) {
        // The answer had begun: its body ended early.
        reply.failure = ServiceReply::Failure::Cut;
        reply.errorText = QStringLiteral("transfer cut after %1 bytes").arg(m_received);
    } else {
        reply.failure = ServiceReply::Failure::Network;
        reply.errorText = error == QNetworkReply::NoError
                              ? QStringLiteral("no HTTP status")
                              : QStringLiteral("network error %1").arg(int(error));
    }
    if (!reply.ok)
        qDebug() << "service request failed:" << logAddress(currentUrl) << reply.errorText;
    deliver(reply);
}

void ServiceRequest::fail(ServiceReply::Failure failure, const QString &errorText)
{
    if (m_finished)
        return;
    qDebug() << "service request failed:" << logAddress(currentUrl) << errorText;
    ServiceReply reply;
    reply.errorText = errorText;
    reply.failure = failure;
    reply.receivedBytes = m_received;
    if (m_reply) {
        reply.httpStatus = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply.announcedBytes = announcedLength();
    }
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
    if (done && (!hasReceiver || m_receiver))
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
