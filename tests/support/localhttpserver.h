#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

#include "platform/formencoding.h"

class QTcpServer;
class QTcpSocket;

// One request as the server received it.
struct RecordedRequest
{
    QByteArray method; // "GET", "POST", ...
    QByteArray target; // path with query, as sent: "/api/dictionary.php?w=go&key=K"
    QList<QPair<QByteArray, QByteArray>> headers; // in order, names as sent
    QByteArray body;

    QString path() const;        // target without the query, percent-decoded
    QByteArray rawQuery() const; // the query as sent, without "?"
    // Header value by case-insensitive name; empty when absent.
    QByteArray header(const QByteArray &name) const;
    // The body (or the query) read as form fields.
    FormEncoding::Fields formFields() const;
    FormEncoding::Fields queryFields() const;
    // First value of form field / query key `name`; empty when absent.
    QString formValue(const QString &name) const;
    QString queryValue(const QString &name) const;
};

// A real HTTP/1.1 server on 127.0.0.1 with a port chosen by the system.
// It records every request and answers with canned replies per path (the
// path without query); unknown paths get 404. Every answer closes the
// connection. Runs on the thread's event loop: wait with QSignalSpy or
// QTRY_* while the code under test sends its request.
//
//     LocalHttpServer server;
//     server.setReply("/zep/softcheck", 200, "text");
//     ServiceSettings::setMakerServiceBase(server.baseUrl().toString());
//     ... ; QTRY_COMPARE(server.requestCount(), 1);
class LocalHttpServer : public QObject
{
    Q_OBJECT
public:
    enum class Mode {
        Reply,    // answer the canned reply
        Refuse,   // close the connection without answering
        Stall,    // read the request, never answer, keep the connection open
        Garbage,  // answer bytes that are not HTTP, then close
        Endless,  // 200 with no length, then zeros for as long as the client reads
        Huge,     // 200 announcing hugeBodyBytes, then streams them as the client reads
        Cut,      // the canned reply announcing its full length, but only its first half
        NoLength, // the canned reply without Content-Length, ended by closing
    };

    static constexpr qint64 hugeBodyBytes = 100 * 1024 * 1024;

    explicit LocalHttpServer(QObject *parent = nullptr);
    ~LocalHttpServer() override;

    bool isListening() const;
    quint16 port() const;
    QUrl baseUrl() const;        // "http://127.0.0.1:<port>"
    QString hostAndPort() const; // "127.0.0.1:<port>"

    void setReply(const QString &path, int status, const QByteArray &body,
                  const QByteArray &contentType = "text/plain; charset=utf-8");
    // Replies for paths without their own reply (404 "not found" at first).
    void setDefaultReply(int status, const QByteArray &body,
                         const QByteArray &contentType = "text/plain; charset=utf-8");
    // Answers `path` with `status` and "Location: <location>" (absolute or
    // relative, sent as given).
    void setRedirect(const QString &path, const QByteArray &location, int status = 302);
    // Extra header lines for the reply of `path` (after the standard ones).
    void setReplyHeader(const QString &path, const QByteArray &name, const QByteArray &value);
    void setMode(const QString &path, Mode mode);
    // Mode for paths without their own mode. Refuse as default mode closes
    // each connection as soon as it is accepted, before reading anything.
    void setDefaultMode(Mode mode);

    QList<RecordedRequest> requests() const;
    int requestCount() const;
    RecordedRequest lastRequest() const;
    int connectionCount() const;
    // Connections still open (the client has not closed them yet).
    int openConnectionCount() const;
    // Body bytes written so far by Endless and Huge answers.
    qint64 streamedBytes() const;
    void clearRequests();

    // Runs the event loop until `count` requests have arrived or
    // `timeoutMs` has passed; true when they arrived.
    bool waitForRequests(int count, int timeoutMs = 5000);

    // Stops listening: later connections are refused by the system.
    void close();

signals:
    void requestReceived(int index);
    void connectionAccepted();

private:
    struct Reply
    {
        int status = 404;
        QByteArray contentType = "text/plain; charset=utf-8";
        QByteArray body = "not found";
        QList<QPair<QByteArray, QByteArray>> headers;
    };
    struct Connection
    {
        QPointer<QTcpSocket> socket;
        QByteArray buffer;
        bool handled = false;
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const RecordedRequest &request);
    Mode modeFor(const QString &path) const;

    QTcpServer *m_server;
    QHash<QTcpSocket *, Connection> m_connections;
    QHash<QString, Reply> m_replies;
    QHash<QString, Mode> modes;
    Reply defaultReply;
    Mode defaultMode = Mode::Reply;
    QList<RecordedRequest> m_requests;
    int m_connectionCount = 0;
    qint64 m_streamedBytes = 0;
};
