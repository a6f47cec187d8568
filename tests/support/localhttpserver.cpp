/*
 * Answers HTTP requests on the loopback address and keeps each parsed request for the test to look
 * at. New connections go into m_connections, where onReadyRead() gathers bytes until
 * parseRequest() finds a whole request. That request is recorded, announced with requestReceived
 * and only then handed to answer(), which looks up mode and reply by decoded path, falling back to
 * the defaults. A connection gets at most one answer. The work is done by the event loop of the
 * server's thread, so a test that waits must let events run, as waitForRequests() does.
 */
#include "localhttpserver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QThread>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// A repeated name gives its first value, an absent one a null string.
QString firstValue(const FormEncoding::Fields &fields, const QString &name)
{
    for (const auto &field : fields) {
        if (field.first == name)
            return field.second;
    }
    return QString();
}

// Parses one complete request from `buffer`. Returns false while more bytes
// are needed; `bad` is set when the bytes cannot be a request.
bool parseRequest(const QByteArray &buffer, RecordedRequest *request, bool *bad)
{
    *bad = false;
    // The head ends at the first empty line. Without one, more bytes are awaited until the buffer
    // exceeds 1 MiB, which counts as bad.
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        *bad = buffer.size() > 1024 * 1024;
        return false;
    }
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    // Exactly three parts are needed, as in "GET /a HTTP/1.1".
    if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/")) {
        *bad = true;
        return false;
    }
    RecordedRequest parsed;
    parsed.method = requestLine.at(0);
    parsed.target = requestLine.at(1);
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        parsed.headers.append(qMakePair(line.left(colon).trimmed(), line.mid(colon + 1).trimmed()));
    }
    const QByteArray rest = buffer.mid(headerEnd + 4);
    // Chunked coding is checked first, so a Content-Length sent along with it is ignored.
    if (parsed.header("Transfer-Encoding").toLower().contains("chunked")) {
        QByteArray body;
        int pos = 0;
        for (;;) {
            const int lineEnd = rest.indexOf("\r\n", pos);
            if (lineEnd < 0)
                return false;
            bool ok = false;
            // Sizes are hexadecimal and may carry an extension after ';'. For
            // "5\r\nhello\r\n0\r\n\r\n" the size line ends at 1, the data starts at 3, and the
            // next size line is read at 10.
            const int size = rest.mid(pos, lineEnd - pos).split(';').value(0).trimmed().toInt(&ok, 16);
            if (!ok || size < 0) {
                *bad = true;
                return false;
            }
            pos = lineEnd + 2;
            if (size == 0)
                break;
            // The 2 is the line end after the chunk's data. Parsing starts again from the whole
            // buffer when more bytes arrive, so nothing is kept here.
            if (rest.size() < pos + size + 2)
                return false;
            body += rest.mid(pos, size);
            pos += size + 2;
        }
        parsed.body = body;
    } else {
        bool ok = true;
        const QByteArray lengthText = parsed.header("Content-Length");
        // A request without the header has an empty body; `ok` then keeps its initial true.
        const int length = lengthText.isEmpty() ? 0 : lengthText.toInt(&ok);
        if (!ok || length < 0) {
            *bad = true;
            return false;
        }
        if (rest.size() < length)
            return false;
        parsed.body = rest.left(length);
    }
    *request = parsed;
    return true;
}

} // namespace

QString RecordedRequest::path() const
{
    // The query is cut off before decoding, so an encoded question mark stays part of the path:
    // "/a%3Fb?x=1" gives "/a?b". Replies and modes must be set under this decoded form.
    const int question = target.indexOf('?');
    const QByteArray raw = question < 0 ? target : target.left(question);
    return QString::fromUtf8(QByteArray::fromPercentEncoding(raw));
}

QByteArray RecordedRequest::rawQuery() const
{
    const int question = target.indexOf('?');
    return question < 0 ? QByteArray() : target.mid(question + 1);
}

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QByteArray();
}

FormEncoding::Fields RecordedRequest::formFields() const
{
    return FormEncoding::decode(body);
}

FormEncoding::Fields RecordedRequest::queryFields() const
{
    return FormEncoding::decode(rawQuery());
}

QString RecordedRequest::formValue(const QString &name) const
{
    return firstValue(formFields(), name);
}

QString RecordedRequest::queryValue(const QString &name) const
{
    return firstValue(queryFields(), name);
}

LocalHttpServer::LocalHttpServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &LocalHttpServer::onNewConnection);
    // Port 0 lets the system choose a free port, so servers in parallel tests do not collide.
    // port() tells which one it was.
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        qWarning("LocalHttpServer: cannot listen on 127.0.0.1");
}

LocalHttpServer::~LocalHttpServer()
{
    // The sockets are worked on from a copy, and their signals to this object are cut before
    // abort(), so the disconnected handler cannot touch m_connections during destruction.
    const QList<Connection> connections = m_connections.values();
    m_connections.clear();
    for (const Connection &connection : connections) {
        if (connection.socket) {
            connection.socket->disconnect(this);
            // An answer already given still goes out: a test that ends
            // right after its request arrived must not leave the client a
            // dropped connection (which it would retry against no server).
            if (connection.handled)
                connection.socket->flush();
            connection.socket->abort();
        }
    }
}

bool LocalHttpServer::isListening() const
{
    return m_server->isListening();
}
quint16 LocalHttpServer::port() const
{
    return m_server->serverPort();
}

QUrl LocalHttpServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://") + hostAndPort());
}

QString LocalHttpServer::hostAndPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

void LocalHttpServer::setReply(const QString &path, int status, const QByteArray &body,
                               const QByteArray &contentType)
{
    // Replaces the whole entry for the path, so headers added with setReplyHeader() are lost and
    // must be set after this call.
    Reply reply;
    reply.status = status;
    reply.body = body;
    reply.contentType = contentType;
    m_replies.insert(path, reply);
}

void LocalHttpServer::setDefaultReply(int status, const QByteArray &body, const QByteArray &contentType)
{
    defaultReply.status = status;
    defaultReply.body = body;
    defaultReply.contentType = contentType;
}

void LocalHttpServer::setRedirect(const QString &path, const QByteArray &location, int status)
{
    Reply reply;
    reply.status = status;
    reply.body = "moved";
    reply.headers.append(qMakePair(QByteArray("Location"), location));
    m_replies.insert(path, reply);
}

void LocalHttpServer::setReplyHeader(const QString &path, const QByteArray &name, const QByteArray &value)
{
    auto it = m_replies.find(path);
    if (it == m_replies.end())
        it = m_replies.insert(path, defaultReply);
    // A path without a reply of its own starts from a copy of the default one; a later
    // setDefaultReply() no longer changes it.
    it->headers.append(qMakePair(name, value));
}

qint64 LocalHttpServer::streamedBytes() const
{
    // Counts the body bytes handed to sockets in the Endless and Huge modes, over all connections,
    // not what a client has read.
    return m_streamedBytes;
}

void LocalHttpServer::setMode(const QString &path, Mode mode)
{
    modes.insert(path, mode);
}
void LocalHttpServer::setDefaultMode(Mode mode)
{
    defaultMode = mode;
}
QList<RecordedRequest> LocalHttpServer::requests() const
{
    return m_requests;
}
int LocalHttpServer::requestCount() const
{
    return m_requests.size();
}
RecordedRequest LocalHttpServer::lastRequest() const
{
    // With no request yet the index is -1, and value() returns an empty request.
    return m_requests.value(m_requests.size() - 1);
}
int LocalHttpServer::connectionCount() const
{
    return m_connectionCount;
}
int LocalHttpServer::openConnectionCount() const
{
    return int(m_connections.size());
}
void LocalHttpServer::clearRequests()
{
    m_requests.clear();
}
void LocalHttpServer::close()
{
    // Stops new connections only; those already open are still served. port() is 0 from here on,
    // so a test that needs the address must take it earlier.
    m_server->close();
}

bool LocalHttpServer::waitForRequests(int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // Events are run here because the requests arrive through this same loop. The count covers
    // everything since the last clearRequests(), not just what comes during the wait.
    while (m_requests.size() < count && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return m_requests.size() >= count;
}

LocalHttpServer::Mode LocalHttpServer::modeFor(const QString &path) const
{
    return modes.value(path, defaultMode);
}

void LocalHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        ++m_connectionCount;
        socket->setParent(this);
        emit connectionAccepted();
        // Refusing by default drops the connection before anything is read: it is counted, but no
        // request is recorded and modes set for single paths do not come into play.
        if (defaultMode == Mode::Refuse) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        Connection connection;
        connection.socket = socket;
        m_connections.insert(socket, connection);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_connections.remove(socket);
            socket->deleteLater();
        });
        // Bytes that came before readyRead was connected would otherwise wait for a signal that
        // may not come again.
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void LocalHttpServer::onReadyRead(QTcpSocket *socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    it->buffer += socket->readAll();
    // Bytes after the first request are collected but not parsed, as each answer closes the
    // connection or leaves it hanging.
    if (it->handled)
        return;
    RecordedRequest request;
    bool bad = false;
    if (!parseRequest(it->buffer, &request, &bad)) {
        if (bad) {
            it->handled = true;
            socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
        }
        return;
    }
    // Set before the signal below, since a receiver that runs events could bring this function in
    // again for the same socket. `it` must not be used after the signal, as the map may have
    // changed.
    it->handled = true;
    m_requests.append(request);
    // A receiver may reconfigure the server (the reply then follows the new
    // setting) or even destroy it (then its sockets are gone too).
    QPointer<LocalHttpServer> self(this);
    QPointer<QTcpSocket> alive(socket);
    emit requestReceived(m_requests.size() - 1);
    if (!self || !alive)
        return;
    answer(socket, request);
}

void LocalHttpServer::answer(QTcpSocket *socket, const RecordedRequest &request)
{
    const QString path = request.path();
    switch (modeFor(path)) {
    // The connection stays open without an answer until the client gives up or the server goes.
    case Mode::Stall: return;
    // Unlike refusing by default, this happens after the request was read and recorded.
    case Mode::Refuse: socket->abort(); return;
    case Mode::Garbage:
        static const char garbage[] = "\x16\x03\x01 this is not HTTP \xff\xfe\r\n\r\n";
        // The size leaves out the terminating zero byte.
        socket->write(garbage, sizeof garbage - 1);
        socket->disconnectFromHost();
        return;
    case Mode::Endless:
    case Mode::Huge: {
        const bool huge = modeFor(path) == Mode::Huge;
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n";
        if (huge)
            head += "Content-Length: " + QByteArray::number(hugeBodyBytes) + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head);
        // -1 stands for no limit: an Endless body goes on until the connection ends.
        const qint64 limit = huge ? hugeBodyBytes : -1;
        // Shared because the lambda is copied into the connection below and outlives this call;
        // both copies must count the same bytes.
        auto written = std::make_shared<qint64>(0);
        // Feeds the body only as fast as the client takes it, so neither
        // side holds more than a few chunks.
        auto feed = [this, socket, limit, written] {
            const QByteArray chunk(64 * 1024, '\0');
            // Stops once 256 KiB (four chunks of 64 KiB) are waiting in the socket; bytesWritten
            // calls it again when some have gone out.
            while (socket->state() == QAbstractSocket::ConnectedState
                   && socket->bytesToWrite() < 4 * chunk.size() && (limit < 0 || *written < limit)) {
                // The last chunk is cut to fit: a limit of 100 KiB would go out as 64 and 36, so
                // the body matches the announced length.
                const qint64 size = limit < 0 ? chunk.size() : qMin<qint64>(chunk.size(), limit - *written);
                socket->write(chunk.constData(), size);
                *written += size;
                m_streamedBytes += size;
            }
            if (limit >= 0 && *written >= limit)
                socket->disconnectFromHost();
        };
        connect(socket, &QTcpSocket::bytesWritten, this, feed);
        feed();
        return;
    }
    case Mode::Reply:
    case Mode::Cut:
    case Mode::NoLength: break;
    }
    const Mode mode = modeFor(path);
    const Reply reply = m_replies.value(path, defaultReply);
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    head += "Content-Type: " + reply.contentType + "\r\n";
    // Without a length the client can tell the end of the body only by the closing connection.
    if (mode != Mode::NoLength)
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    for (const auto &header : reply.headers)
        head += header.first + ": " + header.second + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    // HEAD gets the headers alone, with the length the body would have. Cut announces the full
    // length but sends half, rounded down: 3 bytes of 7.
    if (request.method != "HEAD")
        socket->write(mode == Mode::Cut ? reply.body.left(reply.body.size() / 2) : reply.body);
    // Closes only after the bytes still waiting are written, unlike abort().
    socket->disconnectFromHost();
}
