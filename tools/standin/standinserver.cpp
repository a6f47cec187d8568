/*
 * Answers one HTTP request per connection from fixed settings, driven by socket signals. An
 * accepted socket gets an entry in buffers, where onReadyRead() gathers bytes until the header and
 * the announced body are complete; respond() then picks the reply by path, writes it and closes
 * the connection. listen() must succeed before replies with links are built, since those links
 * carry the port in use.
 */
#include "standinserver.h"

#include "standindictionary.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>

namespace {

// Content-Length counts the bytes of the encoded body, so text must be turned into UTF-8 before it
// gets here.
QByteArray response(int status, const QByteArray &reason, const QByteArray &type, const QByteArray &body)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    out += "Content-Type: " + type + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    return out + body;
}

void note(const QString &line)
{
    QTextStream(stdout) << line << Qt::endl;
}

} // namespace

StandInServer::StandInServer(const Settings &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &StandInServer::onNewConnection);
}

bool StandInServer::listen(quint16 port)
{
    // False when the port cannot be taken. Port 0 lets the system choose one, which port() then
    // reports.
    return m_server->listen(QHostAddress::LocalHost, port);
}

quint16 StandInServer::port() const
{
    return m_server->serverPort();
}

QString StandInServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

QByteArray StandInServer::checkReply() const
{
    const QString base = baseUrl();
    QString reply;
    reply += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soft>");
    // The text goes in as raw markup inside CDATA, so it must not contain the closing ]]>. Each
    // value has its own template, so a %1 within it is not filled by a later arg.
    reply += QStringLiteral("<tip><![CDATA[%1]]></tip>").arg(m_settings.releaseNotes);
    reply += QStringLiteral("<versionNo>%1</versionNo>").arg(m_settings.latestVersion);
    reply += QStringLiteral("<ptip><![CDATA[%1]]></ptip>").arg(m_settings.announcement);
    reply += QStringLiteral("<ptipUrl><![CDATA[%1/notice]]></ptipUrl>").arg(base);
    reply +=
        QStringLiteral(
            "<versionUrl><![CDATA[[windows]%1/download/zelk-setup.exe[mac]%1/download/zelk.dmg]]></versionUrl>")
            .arg(base);
    reply += QStringLiteral("</soft>");
    return reply.toUtf8();
}

QByteArray StandInServer::reportReply() const
{
    // The program reads the code between the first <statusCode> and </statusCode>.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><result><statusCode>%1</statusCode></result>")
        .arg(m_settings.reportCode)
        .toUtf8();
}

void StandInServer::onNewConnection()
{
    // Several connections may be waiting by the time the signal is handled, so the queue is
    // emptied.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        buffers.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            buffers.remove(socket);
            // The socket is still emitting this signal, so its deletion must wait for the event
            // loop.
            socket->deleteLater();
        });
    }
}

void StandInServer::onReadyRead(QTcpSocket *socket)
{
    auto it = buffers.find(socket);
    if (it == buffers.end())
        return;
    it.value() += socket->readAll();
    const QByteArray &buffer = it.value();
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        if (buffer.size() > 64 * 1024) {
            socket->write(response(400, "Bad Request", "text/plain", "bad request"));
            socket->disconnectFromHost();
        }
        return;
    }
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> request = lines.value(0).trimmed().split(' ');
    int length = 0;
    for (const QByteArray &line : lines) {
        // Lines split at the line feed can keep a carriage return, which trimmed() removes. A
        // length that is negative or no number counts as 0.
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
            length = qMax(0, line.mid(colon + 1).trimmed().toInt());
    }
    // The 4 is the length of the separator: with the header end at 100 and a body of 20, the
    // buffer must hold 124 bytes.
    if (buffer.size() - headerEnd - 4 < length)
        return; // body still coming
    const QByteArray method = request.value(0);
    const QByteArray target = request.value(1);
    // Ends the use of buffer, which refers into this entry; method and target are copies and stay
    // valid.
    buffers.erase(it);
    respond(socket, method, target, length);
}

void StandInServer::respond(QTcpSocket *socket, const QByteArray &method, const QByteArray &target,
                            int bodySize)
{
    const QByteArray path = target.split('?').value(0);
    note(QStringLiteral("%1 %2 (%3 bytes)")
             .arg(QString::fromLatin1(method), QString::fromLatin1(path))
             .arg(bodySize));
    QByteArray out;
    if (path == "/zep/softcheck") {
        out = response(200, "OK", "text/xml; charset=utf-8", checkReply());
    } else if (path == "/zep/getanswers") {
        out = response(200, "OK", "text/plain; charset=utf-8", "ok");
    } else if (path == "/zep/submitmessage") {
        out = response(200, "OK", "text/xml; charset=utf-8", reportReply());
    } else if (path == "/notice") {
        out = response(
            200, "OK", "text/html; charset=utf-8",
            QStringLiteral("<html><body><p>%1</p></body></html>").arg(m_settings.announcement).toUtf8());
    } else if (path == "/download/zelk-setup.exe") {
        out = response(200, "OK", "application/octet-stream", m_settings.installer);
    } else if (path == StandInDictionary::lookupPath) {
        // Skips the path and its question mark: /api/dictionary.php is 19 characters, so the query
        // starts at 20. Without a query the result is empty.
        out = response(200, "OK", "text/xml; charset=utf-8",
                       StandInDictionary::answer(target.mid(path.size() + 1), baseUrl()));
    } else if (StandInDictionary::isSoundPath(path)) {
        out = response(200, "OK", "audio/wav", StandInDictionary::sound());
    } else {
        out = response(404, "Not Found", "text/plain", "not found");
    }
    socket->write(out);
    // The connection closes only after the written reply has gone out.
    socket->disconnectFromHost();
}
