/*
 * Checks ServiceClient and ServiceRequest against HTTP servers run by the test itself, covering
 * encoding, failures, deadlines, size caps, redirects and lifetimes. A typical test scripts a
 * server, sends a request with an Outcome's callback, spins the event loop in waitForDone, then
 * compares the stored reply with what the server recorded. Requests are held in a QPointer where
 * their own deletion matters. Most servers live on the GUI thread and depend on that same event
 * loop; ServerThread is for the case where the loop stands still. The timeout override is shared
 * by all tests, so cleanup() clears it.
 */
#include <QtTest>

#include "platform/serviceclient.h"
#include "platform/servicesettings.h"

#include "support/debugcapture.h"
#include "support/localhttpserver.h"
#include "support/stallwatch.h"
#include "support/testenvironment.h"

#include <QScopeGuard>
#include <QTemporaryFile>
#include <QThread>

#include <climits>
#include <memory>
#include <optional>

// Lets the enum travel through QVariant, which addColumn and QFETCH need for a column of this
// type. The macro specialises a template and so has to stand at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(LocalHttpServer::Mode)

namespace {

using Fields = QList<QPair<QString, QString>>;

// Collects what `done` delivered.
struct Outcome
{
    // Counted rather than flagged, so that a second delivery shows up as 2 where a test expects
    // exactly 1.
    int calls = 0;
    ServiceReply reply;

    // The returned function holds a pointer to this Outcome, so the object has to stay in place,
    // neither copied away nor destroyed, for as long as the callback may still run.
    std::function<void(const ServiceReply &)> callback()
    {
        return [this](const ServiceReply &r) {
            ++calls;
            reply = r;
        };
    }
};

// Spins the event loop until the callback has run or the time is up. It must be called on the
// thread that delivers the reply, because the plain counter is read without a lock.
bool waitForDone(const Outcome &outcome, int ms = 10000)
{
    // The deadline is tested before each pass, and the result is taken from the counter alone, so
    // a reply that arrives in the last pass still counts as success.
    QDeadlineTimer deadline(ms);
    while (outcome.calls == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return outcome.calls > 0;
}

// A LocalHttpServer on a thread of its own: it goes on serving while the
// test keeps the GUI thread busy.
class ServerThread
{
public:
    // The thread has to run before the first run() call, which waits for its event loop. The
    // server is created inside that thread, so it belongs there and its sockets are handled there.
    ServerThread()
    {
        m_thread.start();
        // Moving works because the object has no parent. From here on, functions invoked through
        // it execute on m_thread.
        context->moveToThread(&m_thread);
        run([this] { m_server = new LocalHttpServer; });
    }
    // The server is deleted on the thread it lives in, before the loop ends. The context can't be
    // deleted outright while it is still carrying out this very call, so its deletion is deferred;
    // QThread handles pending deferred deletions as it finishes.
    ~ServerThread()
    {
        run([this] {
            delete m_server;
            context->deleteLater();
        });
        m_thread.quit();
        // A QThread must not be destroyed while it is running, so the destructor waits here until
        // it has ended.
        m_thread.wait();
    }
    void setMode(const QString &path, LocalHttpServer::Mode mode)
    {
        run([&] { m_server->setMode(path, mode); });
    }
    void setRedirect(const QString &path, const QByteArray &location)
    {
        run([&] { m_server->setRedirect(path, location); });
    }
    // Copies the base address out of the server thread, then appends the path on the caller's
    // side. The path is joined as plain text and needs its leading slash.
    QUrl url(const QString &path)
    {
        QUrl base;
        run([&] { base = m_server->baseUrl(); });
        return QUrl(base.toString() + path);
    }
    int requestCount()
    {
        int count = 0;
        run([&] { count = m_server->requestCount(); });
        return count;
    }
    qint64 streamedBytes()
    {
        qint64 bytes = 0;
        run([&] { bytes = m_server->streamedBytes(); });
        return bytes;
    }

private:
    // Runs the function on the server thread and returns once it has finished. That wait is what
    // allows callers to capture locals by reference and read them right afterwards. Calling it
    // from m_thread itself would deadlock.
    template<typename Function>
    void run(Function function)
    {
        QMetaObject::invokeMethod(context, function, Qt::BlockingQueuedConnection);
    }

    QThread m_thread;
    // Serves only as the target for queued calls: its thread decides where they run.
    QObject *context = new QObject;
    // Touched only inside functions passed to run(), so it needs no lock.
    LocalHttpServer *m_server = nullptr;
};

} // namespace

class tst_serviceclient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { env = std::make_unique<TestEnvironment>(); }
    // QtTest calls this after each test function and each data row, even when a failed check left
    // the function early. A shortened deadline therefore can't leak into the next test.
    void cleanup() { ServiceClient::setTimeoutOverrideMs(0); }
    void cleanupTestCase() { env.reset(); }

    void formValuesArriveWhole_data();
    void formValuesArriveWhole();
    void queryValuesArriveWhole_data();
    void queryValuesArriveWhole();
    void serviceUrlFollowsSettings();
    void refusedPortFails();
    void httpErrorStatusFails();
    void invalidAddressFailsLater_data();
    void invalidAddressFailsLater();
    void stalledServerTimesOut();
    void replyCap_data();
    void replyCap();
    void endlessBodyFailsWithBoundedMemory_data();
    void endlessBodyFailsWithBoundedMemory();
    void busyGuiThreadKeepsReplyBounded_data();
    void busyGuiThreadKeepsReplyBounded();
    void redirects_data();
    void redirects();
    void redirectRule_data();
    void redirectRule();
    void receiverDeletedBeforeReply();
    void abortedRequestNeverCallsBack();
    void bodyNeverInDebugOutput();

private:
    std::unique_ptr<TestEnvironment> env;
};

// Each row holds characters that mean something in a form body. Unescaped, "A&method=evil" would
// end the value at "A" and add a second method field, and "1+1=2" would be read back as "1 1=2".
void tst_serviceclient::formValuesArriveWhole_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("plus") << QStringLiteral("1+1=2");
    QTest::newRow("ampersand") << QStringLiteral("A&method=evil");
    QTest::newRow("hash") << QStringLiteral("#top # 2");
    QTest::newRow("chinese") << QString::fromUtf8("作文：我的家乡");
    QTest::newRow("percent and blanks") << QStringLiteral("100% sure \r\n next");
    QTest::newRow("empty") << QString();
}

void tst_serviceclient::formValuesArriveWhole()
{
    QFETCH(QString, value);
    LocalHttpServer server;
    server.setReply("/zep/getanswers", 200, "stored");
    // The value stands between two fixed fields, so a value that spills over also damages what
    // follows it. The list keeps order and repeated names, and the comparison below checks both.
    const Fields fields = {{"method", "getanswers"}, {"content", value}, {"type", "V"}};
    Outcome outcome;
    ServiceClient::postForm(QUrl(server.baseUrl().toString() + "/zep/getanswers"), fields, this,
                            outcome.callback());
    QVERIFY(waitForDone(outcome));
    QCOMPARE(outcome.calls, 1);
    QVERIFY(outcome.reply.ok);
    QCOMPARE(outcome.reply.httpStatus, 200);
    QCOMPARE(outcome.reply.body, QByteArray("stored"));
    const RecordedRequest request = server.lastRequest();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(request.formFields(), fields);
    // A literal plus has to arrive as %2B, and blanks must not use the form shorthand of "+"
    // either. The row with "100% sure" covers the blanks.
    QVERIFY(!request.body.contains('+'));
}

void tst_serviceclient::queryValuesArriveWhole_data()
{
    // The same values are reused, since "&", "#", "+" and "%" are just as significant in a query;
    // an unescaped "#" would even cut off the rest as a fragment.
    formValuesArriveWhole_data();
}

void tst_serviceclient::queryValuesArriveWhole()
{
    QFETCH(QString, value);
    LocalHttpServer server;
    server.setReply("/api/dictionary.php", 200, "word");
    const Fields query = {{"w", value}, {"key", "K"}};
    Outcome outcome;
    ServiceClient::get(QUrl(server.baseUrl().toString() + "/api/dictionary.php"), query, this,
                       outcome.callback());
    QVERIFY(waitForDone(outcome));
    QVERIFY(outcome.reply.ok);
    QCOMPARE(outcome.reply.body, QByteArray("word"));
    const RecordedRequest request = server.lastRequest();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.path(), QStringLiteral("/api/dictionary.php"));
    QCOMPARE(request.queryFields(), query);
}

void tst_serviceclient::serviceUrlFollowsSettings()
{
    LocalHttpServer server;
    server.setReply("/zep/softcheck", 200, "news");
    // The base is changed at run time and serviceUrl() is asked afterwards, which shows that the
    // address follows the current setting.
    QVERIFY(ServiceSettings::setMakerServiceBase(server.baseUrl().toString()));
    QCOMPARE(ServiceClient::serviceUrl("/zep/softcheck").toString(),
             server.baseUrl().toString() + "/zep/softcheck");
    Outcome outcome;
    ServiceClient::postForm(ServiceClient::serviceUrl("/zep/softcheck"), {{"method", "check"}}, this,
                            outcome.callback());
    QVERIFY(waitForDone(outcome));
    QVERIFY(outcome.reply.ok);
    QCOMPARE(server.lastRequest().path(), QStringLiteral("/zep/softcheck"));
    // Taking the base away is a valid setting, but then no address can be built: callers get an
    // invalid QUrl instead of a relative one.
    QVERIFY(ServiceSettings::setMakerServiceBase(QString()));
    QVERIFY(!ServiceClient::serviceUrl("/zep/softcheck").isValid());
}

void tst_serviceclient::refusedPortFails()
{
    // Takes a port the system has just handed out and closes the server again, so the connection
    // is refused at once rather than left to time out.
    quint16 port = 0;
    {
        LocalHttpServer server;
        port = server.port();
        server.close();
    }
    Outcome outcome;
    ServiceClient::postForm(QUrl(QStringLiteral("http://127.0.0.1:%1/zep/softcheck").arg(port)),
                            {{"method", "check"}}, this, outcome.callback());
    QVERIFY(waitForDone(outcome));
    QCOMPARE(outcome.calls, 1);
    QVERIFY(!outcome.reply.ok);
    QVERIFY(!outcome.reply.errorText.isEmpty());
    QVERIFY(outcome.reply.body.isEmpty());
}

void tst_serviceclient::httpErrorStatusFails()
{
    LocalHttpServer server;
    // The server does answer here, so unlike a refused connection the failure still carries the
    // HTTP status.
    server.setReply("/zep/softcheck", 500, "broken");
    Outcome outcome;
    ServiceClient::postForm(QUrl(server.baseUrl().toString() + "/zep/softcheck"), {}, this,
                            outcome.callback());
    QVERIFY(waitForDone(outcome));
    QVERIFY(!outcome.reply.ok);
    QCOMPARE(outcome.reply.httpStatus, 500);
}

// Addresses that can't be used for an HTTP request: nothing at all, two other schemes, and http
// without a host.
void tst_serviceclient::invalidAddressFailsLater_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::newRow("empty") << QUrl();
    QTest::newRow("file") << QUrl("file:///etc/passwd");
    QTest::newRow("ftp") << QUrl("ftp://127.0.0.1/x");
    QTest::newRow("no host") << QUrl("http:///zep");
}

void tst_serviceclient::invalidAddressFailsLater()
{
    QFETCH(QUrl, url);
    Outcome outcome;
    QPointer<ServiceRequest> request = ServiceClient::postForm(url, {{"a", "b"}}, this, outcome.callback());
    // Even a hopeless address yields a request object, so callers need no special case for null.
    // The failure arrives through the callback like any other.
    QVERIFY(request);
    // Never inside the caller's own call.
    QCOMPARE(outcome.calls, 0);
    QVERIFY(waitForDone(outcome));
    QCOMPARE(outcome.calls, 1);
    QVERIFY(!outcome.reply.ok);
    // The request deletes itself after reporting. QTRY_VERIFY keeps the event loop running, which
    // a deferred deletion needs.
    QTRY_VERIFY(!request);
}

void tst_serviceclient::stalledServerTimesOut()
{
    LocalHttpServer server;
    server.setDefaultMode(LocalHttpServer::Mode::Stall);
    // The override has to be set before the request is sent, since the options are taken from
    // defaultOptions() at that point.
    ServiceClient::setTimeoutOverrideMs(300);
    QCOMPARE(ServiceClient::defaultOptions().timeoutMs, 300);
    Outcome outcome;
    QPointer<ServiceRequest> request =
        ServiceClient::postForm(QUrl(server.baseUrl().toString() + "/zep/softcheck"), {{"method", "check"}},
                                this, outcome.callback());
    QVERIFY(server.waitForRequests(1));
    // Waiting 5 seconds is ample for the 300 ms override yet far below the regular 20000 ms, so an
    // ignored override fails here.
    QVERIFY(waitForDone(outcome, 5000));
    QCOMPARE(outcome.calls, 1);
    QVERIFY(!outcome.reply.ok);
    QCOMPARE(outcome.reply.errorText, QStringLiteral("timed out"));
    QTRY_VERIFY(!request);
    // The real deadline returns with the override cleared.
    ServiceClient::setTimeoutOverrideMs(0);
    QCOMPARE(ServiceClient::defaultOptions().timeoutMs, ServiceClient::timeoutMs);
    QCOMPARE(ServiceClient::timeoutMs, 20000);
}

// The limit itself is still accepted: a body of maxReplyBytes passes, and one of maxReplyBytes + 1
// is refused.
void tst_serviceclient::replyCap_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("ok");
    QTest::newRow("small") << 10 << true;
    QTest::newRow("exactly the cap") << int(ServiceClient::maxReplyBytes) << true;
    QTest::newRow("one byte over") << int(ServiceClient::maxReplyBytes + 1) << false;
    QTest::newRow("twice the cap") << int(2 * ServiceClient::maxReplyBytes) << false;
}

void tst_serviceclient::replyCap()
{
    QFETCH(int, size);
    QFETCH(bool, ok);
    LocalHttpServer server;
    server.setReply("/big", 200, QByteArray(size, 'x'));
    Outcome outcome;
    ServiceClient::get(QUrl(server.baseUrl().toString() + "/big"), {}, this, outcome.callback());
    QVERIFY(waitForDone(outcome));
    QCOMPARE(outcome.reply.ok, ok);
    // A refused reply hands over no partial body, so a caller can't mistake the first part for the
    // whole.
    QCOMPARE(outcome.reply.body.size(), ok ? size : 0);
    if (!ok)
        QCOMPARE(outcome.reply.errorText, QStringLiteral("reply too large"));
}

// One body announces no length and can only be stopped by counting what arrives; the other states
// a length far above the cap.
void tst_serviceclient::endlessBodyFailsWithBoundedMemory_data()
{
    QTest::addColumn<LocalHttpServer::Mode>("mode");
    QTest::newRow("endless, no length") << LocalHttpServer::Mode::Endless;
    QTest::newRow("100 MB announced") << LocalHttpServer::Mode::Huge;
}

void tst_serviceclient::endlessBodyFailsWithBoundedMemory()
{
    QFETCH(LocalHttpServer::Mode, mode);
    LocalHttpServer server;
    server.setMode("/zep/softcheck", mode);
    Outcome outcome;
    ServiceClient::postForm(QUrl(server.baseUrl().toString() + "/zep/softcheck"), {{"method", "check"}}, this,
                            outcome.callback());
    QVERIFY(waitForDone(outcome, 15000));
    QCOMPARE(outcome.calls, 1);
    QVERIFY(!outcome.reply.ok);
    QCOMPARE(outcome.reply.errorText, QStringLiteral("reply too large"));
    QVERIFY(outcome.reply.body.isEmpty());
    // The client stopped reading soon after the cap: the server could only
    // push a few chunks beyond it into the socket buffers.
    QVERIFY2(server.streamedBytes() < 16 * ServiceClient::maxReplyBytes,
             QByteArray::number(server.streamedBytes()).constData());
}

void tst_serviceclient::busyGuiThreadKeepsReplyBounded_data()
{
    QTest::addColumn<QString>("how");  // "get", "form" (POST) or "download" (into a file)
    QTest::addColumn<QString>("path"); // "/hop" is redirected to "/endless"
    QTest::newRow("endless body") << "get"
                                  << "/endless";
    QTest::newRow("endless answer to a form") << "form"
                                              << "/endless";
    QTest::newRow("endless body after a redirect") << "get"
                                                   << "/hop";
    QTest::newRow("endless download into a file") << "download"
                                                  << "/hop";
}

// Qt reads the socket on a thread of its own; while the GUI thread is busy
// (a migration, a modal dialog's long slot) what it may hold unread is
// bounded, whatever the peer sends.
void tst_serviceclient::busyGuiThreadKeepsReplyBounded()
{
    QFETCH(QString, how);
    QFETCH(QString, path);
    const bool download = how == "download";
    // Allowance for both measures below. The server shares this process, so its own buffers count
    // towards the memory growth as well.
    const double boundMegabytes = 48;
    ServerThread server;
    server.setMode("/endless", LocalHttpServer::Mode::Endless);
    server.setRedirect("/hop", "/endless");
    QTemporaryFile file;
    QVERIFY(file.open());
    Outcome outcome;
    QPointer<ServiceRequest> request;
    // A failed check returns early, and the request could then still be writing to the file or
    // calling into the outcome. The guard is declared after both, so it is destroyed first and
    // aborts while they still exist.
    const auto stop = qScopeGuard([&request] {
        if (request)
            request->abort();
    });
    // Taken once the server thread is up, so that its start-up cost isn't counted as growth.
    const double residentBefore = StallWatch::residentMegabytes();
    if (download) {
        ServiceRequest::Options options = ServiceClient::defaultOptions();
        // Lifts the size cap in practice, so the download is still running when the GUI thread
        // comes back and only the read buffering can hold it.
        options.maxBytes = INT_MAX;
        options.sink = &file;
        request = ServiceClient::send(server.url(path), options, this, outcome.callback());
    } else if (how == "form") {
        request = ServiceClient::postForm(server.url(path), {{"method", "check"}}, this, outcome.callback());
    } else {
        request = ServiceClient::get(server.url(path), {}, this, outcome.callback());
    }
    // Qt's own thread reads the answer; a form is sent and a redirect
    // followed from the GUI thread, so that much runs first.
    const int requests = path == "/hop" ? 2 : 1;
    QDeadlineTimer deadline(10000);
    while (server.requestCount() < requests && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    QCOMPARE(server.requestCount(), requests);
    // From now on the GUI thread is busy and handles no event.
    QThread::sleep(5);
    const double grown = StallWatch::residentMegabytes() - residentBefore;
    const qint64 streamed = server.streamedBytes();
    // Without this check the two upper bounds would also hold if nothing had been sent at all.
    QVERIFY2(streamed > 0, "the body never flowed");
    QVERIFY2(grown < boundMegabytes, qPrintable(QStringLiteral("grew by %1 MB").arg(grown)));
    // The bound in bytes is 48 * 1024 * 1024 = 50331648. An endless sender stays below it for five
    // seconds only if the client stops taking data.
    QVERIFY2(streamed < boundMegabytes * 1024 * 1024,
             qPrintable(QStringLiteral("%1 bytes taken").arg(streamed)));

    if (download) {
        // Once the GUI thread is back the body goes on into the file.
        const qint64 written = file.size();
        // More than 1 MiB of new data shows that reading resumes after the pause, not merely that
        // a leftover buffer was flushed.
        QTRY_VERIFY(file.size() > written + 1024 * 1024);
        QVERIFY(request);
        request->abort();
        QCOMPARE(outcome.calls, 0);
    } else {
        // Here the normal cap applies: once events are handled again, the reply has to end as too
        // large.
        QVERIFY(waitForDone(outcome, 15000));
        QCOMPARE(outcome.reply.failure, ServiceReply::Failure::TooLarge);
    }
    QVERIFY2(StallWatch::residentMegabytes() - residentBefore < boundMegabytes, "memory after the reply");
}

void tst_serviceclient::redirects_data()
{
    QTest::addColumn<int>("hops");        // redirects before the final answer
    QTest::addColumn<QByteArray>("last"); // "" = the final page, else a Location
    QTest::addColumn<bool>("ok");
    QTest::newRow("one hop") << 1 << QByteArray() << true;
    QTest::newRow("ten hops") << 10 << QByteArray() << true;
    QTest::newRow("eleven hops") << 11 << QByteArray() << false;
    QTest::newRow("to file") << 1 << QByteArray("file:///etc/passwd") << false;
    QTest::newRow("to ftp") << 1 << QByteArray("ftp://127.0.0.1/x") << false;
    QTest::newRow("loop") << 1 << QByteArray("/hop0") << false;
}

void tst_serviceclient::redirects()
{
    QFETCH(int, hops);
    QFETCH(QByteArray, last);
    QFETCH(bool, ok);
    LocalHttpServer server;
    // With hops = 3 the loop links /hop0 to /hop1 and /hop1 to /hop2, and /hop2 then gets the last
    // location. With hops = 1 the loop does nothing and /hop0 gets it directly.
    for (int i = 0; i < hops - 1; ++i)
        server.setRedirect(QStringLiteral("/hop%1").arg(i), "/hop" + QByteArray::number(i + 1));
    // Absolute and relative locations both occur.
    server.setRedirect(QStringLiteral("/hop%1").arg(hops - 1),
                       last.isEmpty() ? server.baseUrl().toEncoded() + "/final" : last);
    server.setReply("/final", 200, "arrived");
    Outcome outcome;
    ServiceClient::get(QUrl(server.baseUrl().toString() + "/hop0"), {}, this, outcome.callback());
    QVERIFY(waitForDone(outcome));
    QCOMPARE(outcome.calls, 1);
    QCOMPARE(outcome.reply.ok, ok);
    QCOMPARE(outcome.reply.body, ok ? QByteArray("arrived") : QByteArray());
    // One request for the start plus one for each redirect followed: the ten-hop row needs 11,
    // /hop0 to /hop9 and then /final. For the loop row this proves that it was cut off.
    QVERIFY(server.requestCount() <= ServiceRequest::maxRedirects + 1);
}

// Changing host is fine and so is moving up to https, but a step from https down to http is
// refused. The upper-case row makes sure the spelling of the scheme doesn't matter.
void tst_serviceclient::redirectRule_data()
{
    QTest::addColumn<QUrl>("from");
    QTest::addColumn<QUrl>("to");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("http to http") << QUrl("http://a/x") << QUrl("http://b/y") << true;
    QTest::newRow("http to https") << QUrl("http://a/x") << QUrl("https://a/x") << true;
    QTest::newRow("https to https") << QUrl("https://a/x") << QUrl("https://b/y") << true;
    QTest::newRow("https to http") << QUrl("https://a/x") << QUrl("http://a/x") << false;
    QTest::newRow("HTTPS to http") << QUrl("HTTPS://a/x") << QUrl("http://a/x") << false;
    QTest::newRow("to file") << QUrl("http://a/x") << QUrl("file:///etc/passwd") << false;
    QTest::newRow("to data") << QUrl("http://a/x") << QUrl("data:text/plain,x") << false;
    QTest::newRow("to javascript") << QUrl("http://a/x") << QUrl("javascript:alert(1)") << false;
    QTest::newRow("no host") << QUrl("http://a/x") << QUrl("http:///y") << false;
}

void tst_serviceclient::redirectRule()
{
    QFETCH(QUrl, from);
    QFETCH(QUrl, to);
    QFETCH(bool, allowed);
    QCOMPARE(ServiceRequest::isRedirectAllowed(from, to), allowed);
}

// The receiver guards only the callback, not the request: deleting it silences the reply while the
// request runs to its own end. Two moments are tried, after the server has the request and before
// it was sent.
void tst_serviceclient::receiverDeletedBeforeReply()
{
    LocalHttpServer server;
    server.setDefaultMode(LocalHttpServer::Mode::Stall);
    auto *receiver = new QObject;
    bool called = false;
    QPointer<ServiceRequest> request =
        ServiceClient::postForm(QUrl(server.baseUrl().toString() + "/zep/getanswers"), {{"content", "essay"}},
                                receiver, [&called, receiver](const ServiceReply &) {
                                    called = true;
                                    receiver->setObjectName("touched"); // would be a use after free
                                });
    QVERIFY(server.waitForRequests(1));
    delete receiver;
    // The upload itself goes on without its screen; now let it end.
    server.setDefaultMode(LocalHttpServer::Mode::Reply);
    server.setReply("/zep/getanswers", 200, "ok");
    QVERIFY(request);
    // The deadline can be changed on a running request. With 200 ms it ends well within the five
    // seconds QTRY_VERIFY waits by default; the regular 20 seconds would not.
    request->setTimeoutMs(200);
    QTRY_VERIFY(!request);
    QVERIFY(!called);

    // Deleted before the request even left: it still goes out, unanswered.
    auto *second = new QObject;
    request = ServiceClient::get(QUrl(server.baseUrl().toString() + "/zep/getanswers"), {}, second,
                                 [&called](const ServiceReply &) { called = true; });
    delete second;
    // The server's count goes on from the first half of the test, so 2 means that this second
    // request arrived.
    QVERIFY(server.waitForRequests(2));
    QTRY_VERIFY(!request);
    QVERIFY(!called);
}

void tst_serviceclient::abortedRequestNeverCallsBack()
{
    LocalHttpServer server;
    server.setReply("/zep/softcheck", 200, "news");
    Outcome outcome;
    QPointer<ServiceRequest> request =
        ServiceClient::postForm(QUrl(server.baseUrl().toString() + "/zep/softcheck"), {}, this,
                                outcome.callback());
    // Abort comes before the event loop has run again. The second call goes through the same
    // pointer, so the first must not delete the object on the spot.
    request->abort();
    request->abort(); // twice is harmless
    QTRY_VERIFY(!request);
    // Gone, and what it queued with it: no callback can come any more.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(outcome.calls, 0);
}

void tst_serviceclient::bodyNeverInDebugOutput()
{
    LocalHttpServer server;
    // Status 500 forces the failure path, the one that writes a debug message.
    server.setReply("/zep/getanswers", 500, "server-secret-reply");
    DebugCapture capture;
    Outcome outcome;
    ServiceClient::postForm(QUrl(server.baseUrl().toString() + "/zep/getanswers"),
                            {{"content", "candidate-essay-text"}}, this, outcome.callback());
    QVERIFY(waitForDone(outcome));
    Outcome second;
    ServiceClient::get(QUrl(server.baseUrl().toString() + "/zep/getanswers"),
                       {{"w", "looked-up-word"}, {"key", "dictionary-key"}}, this, second.callback());
    QVERIFY(waitForDone(second));
    QVERIFY(!outcome.reply.ok);
    // Shows that the capture works and a message was written; otherwise the check for absent texts
    // would pass on empty output. Those texts cover the form body, the server's reply and both
    // query values.
    QVERIFY(capture.contains("service request failed"));
    QVERIFY(!capture.containsAny(
        {"candidate-essay-text", "server-secret-reply", "looked-up-word", "dictionary-key"}));
}

// Supplies main() with the application object that the event loops above rely on. The class is
// declared in a source file, so its moc output has to be included after it.
QTEST_MAIN(tst_serviceclient)
#include "tst_serviceclient.moc"
