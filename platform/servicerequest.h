#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// Outcome of one request to an outside service. `ok` only when the
// transfer ended without a network error, an HTTP error status, a refused
// redirect, an oversized body or the deadline.
struct ServiceReply
{
    // Why a request failed, for callers that tell the candidate.
    enum class Failure {
        None,
        NoAddress,        // no valid http/https address to send to
        Network,          // refused, unreachable, reset before any body
        Timeout,          // the deadline passed
        HttpStatus,       // an HTTP error status
        TooManyRedirects, // more than maxRedirects hops (a loop)
        RedirectRefused,  // to another scheme, or down from https
        TooLarge,         // announced or received more than maxBytes
        Cut,              // the transfer ended early (body shorter than announced)
        WriteFailed,      // the sink took no more (a full disk)
    };

    bool ok = false;
    int httpStatus = 0;
    QByteArray body;
    QString errorText;
    Failure failure = Failure::None;
    qint64 receivedBytes = 0;   // body bytes of the final answer
    qint64 announcedBytes = -1; // its Content-Length, -1 when none
};

// One request under way. It belongs to no screen: it lives until it has
// finished, failed, timed out or been aborted, then deletes itself. Its
// `done` callback runs once on the GUI thread, and only while the receiver
// given at the start is still alive. Made by ServiceClient.
class ServiceRequest : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(const ServiceReply &)>;

    struct Options
    {
        int timeoutMs = 20000;
        // Deadline counts from the last received byte instead of the start
        // (long downloads that keep making progress).
        bool idleTimeout = false;
        qint64 maxBytes = 1024 * 1024;
        // When set, the body goes here as it arrives instead of into
        // ServiceReply::body; a failed write, or the device going away,
        // fails the request.
        QPointer<QIODevice> sink;
    };

    enum class Method { Get, PostForm };

    // Sends at once. `receiver` may be null: then `done` always runs.
    static ServiceRequest *send(Method method, const QUrl &url, const QByteArray &body,
                                const Options &options, QObject *receiver, Done done);

    ~ServiceRequest() override;

    // Stops the transfer; `done` never runs after this.
    void abort();
    bool isFinished() const { return m_finished; }
    // Restarts the deadline with `ms` from now (tests use short ones).
    void setTimeoutMs(int ms);
    int redirectCount() const { return m_redirects; }

    // Allowed redirects per request.
    static constexpr int maxRedirects = 10;
    // True when a redirect from `from` to `to` may be followed: http or
    // https only, never from https down to http.
    static bool isRedirectAllowed(const QUrl &from, const QUrl &to);

    // Requests sent in this process so far, and those not yet deleted (under
    // way, or ended and awaiting their deletion): a test tells from these
    // that a press sent nothing, or that nothing it sent can answer any more.
    static int startedCount();
    static int aliveCount();

signals:
    // Bytes received so far and the announced total (-1 when unknown).
    void progress(qint64 received, qint64 total);

private:
    ServiceRequest(const Options &options, QObject *receiver, Done done);

    void start(Method method, const QUrl &url, const QByteArray &body);
    void sendTo(const QUrl &url);
    void limitReadBuffer();
    bool isRedirect() const;
    // Starts the next hop, or fails the request; false when it failed.
    bool followRedirect();
    void onMetaData();
    void onReadyRead();
    void onFinished();
    void fail(ServiceReply::Failure failure, const QString &errorText);
    qint64 announcedLength() const;
    bool writeToSink(const QByteArray &chunk);
    void deliver(const ServiceReply &reply);
    void stopReply();

    Options m_options;
    QPointer<QObject> m_receiver;
    bool hasReceiver = false;
    bool hasSink = false;
    Done m_done;
    QPointer<QNetworkAccessManager> m_manager;
    Method m_method = Method::Get;
    QByteArray requestBody;
    QPointer<QNetworkReply> m_reply;
    QTimer *m_deadline = nullptr;
    QUrl currentUrl;
    QByteArray m_body;
    qint64 m_received = 0;
    int m_redirects = 0;
    bool m_finished = false;
};
