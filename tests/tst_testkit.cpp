/*
 * Tests the test kit itself: the private environment, the local HTTP server, the dialog driver,
 * the watch for unanswered boxes, the debug capture, the event loop helpers and the encrypted
 * fixture databases. The tests share env, made in initTestCase, and build the rest for themselves,
 * with database files in folders under it. Calls such as exec() block, so a test arms its driver
 * step, expected message or timer first and checks the results after the call returns. One test
 * runs this same program again as a child process, to see a failure from outside.
 */
#include <QtTest>

#include "platform/formencoding.h"
#include "platform/passphrase.h"
#include "platform/recordlocation.h"

#include "store/appconfig.h"
#include "store/recordschema.h"
#include "support/debugcapture.h"
#include "support/dialogdriver.h"
#include "support/fixturebuilder.h"
#include "support/fixturetemplate.h"
#include "support/localhttpserver.h"
#include "support/screentesthelpers.h"
#include "support/testenvironment.h"
#include "support/unansweredboxes.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <cstdio>
#include <memory>

namespace {

// The fields keep these defaults when the wait runs out, so NoError with status 0 means nothing
// until finished is true.
struct Outcome
{
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    bool finished = false;
};

// Sends one request and waits for its end (or `waitMs`).
Outcome send(const QByteArray &method, const QUrl &url, const QByteArray &body = QByteArray(),
             int waitMs = 10000)
{
    // The manager is declared before the reply and so outlives it: the unique_ptr deletes the
    // reply first, and the manager, its parent, has nothing left to delete.
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    // A request without a body gets no content type. serverRecordsFormBodyAndQuery checks the
    // value set here on the server's side.
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    // A marker header on each request. serverAnswersCannedReplies looks it up as "x-probe" to show
    // that the server finds headers whatever their case.
    request.setRawHeader("X-Probe", "zelk");
    // Any method other than "POST" is sent as a GET, and a body given with it is dropped.
    std::unique_ptr<QNetworkReply> reply(method == "POST" ? manager.post(request, body)
                                                          : manager.get(request));
    QSignalSpy done(reply.get(), &QNetworkReply::finished);
    // Waiting for a signal that has already been sent would use up the whole of waitMs, so a
    // finished reply is not waited for.
    if (!reply->isFinished())
        done.wait(waitMs);
    Outcome outcome;
    outcome.finished = reply->isFinished();
    // An HTTP error also counts as finished: a 404 gives status 404 together with
    // ContentNotFoundError, and its body can still be read.
    if (outcome.finished) {
        outcome.error = reply->error();
        outcome.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        outcome.body = reply->readAll();
        outcome.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    } else {
        // Aborting finishes the reply too, which is why outcome.finished was stored before this
        // point. A stalled request therefore still comes back as not finished.
        reply->abort();
    }
    return outcome;
}

// Set in this program run again by strayBoxFailsTheTest: there the row's
// box opens with no step waiting and no scope of the kit's expecting it.
const char kStrayBoxChildVariable[] = "ZELK_TESTKIT_STRAY_BOX";

// Flushes at once, because output to a pipe is otherwise held back in a buffer.
// strayBoxFailsTheTest compares the position of these words with that of the failure line in the
// child's output.
void say(const char *words)
{
    std::printf("%s\n", words);
    std::fflush(stdout);
}

// The child's part of strayBoxFailsTheTest: a box with `text` opens inside
// a QTRY_* (`opensIn` "QTRY"), inside a qWait ("qWait") or straight from
// the test's own code ("plain"). Says "stray box closed" once its exec()
// has returned, and "stray box left open" if the watch left it open.
void openStrayBox(const QString &opensIn, const QString &text)
{
    QWidget screen; // the box's close is not the last window's
    screen.show();
    QObject scope; // the openers go with the test
    bool closed = false;
    // The lambda works on this function's locals by reference, so it may run only while the
    // function does. Queued calls are tied to scope for that reason and are dropped with it.
    auto openBox = [&] {
        QMessageBox box(QMessageBox::Warning, "kit", text, QMessageBox::Ok);
        box.exec();
        closed = true;
        say("stray box closed");
    };
    // A box the watch missed is closed in the end, far past any wait here,
    // so that the child ends and tells it.
    QTimer::singleShot(60000, &scope, [] {
        // With no modal box open there is nothing to report, and the child's output stays without
        // the words the parent looks for. The 60 seconds end before the 120 second wait below, so
        // a forgotten box is told before that wait gives up.
        if (QWidget *box = QApplication::activeModalWidget()) {
            say("stray box left open");
            box->close();
        }
    });
    // The opener is queued rather than called, so the box opens while QTRY is handling events and
    // not before the wait has begun.
    if (opensIn == "QTRY") {
        QMetaObject::invokeMethod(&scope, openBox, Qt::QueuedConnection);
        QTRY_VERIFY_WITH_TIMEOUT(closed, 120000);
    } else if (opensIn == "qWait") {
        QMetaObject::invokeMethod(&scope, openBox, Qt::QueuedConnection);
        // One millisecond is enough: the queued box opens in the wait's event handling, and its
        // exec() keeps qWait from returning until the box has closed.
        QTest::qWait(1);
    } else {
        openBox();
    }
    QVERIFY(closed);
}

} // namespace

class tst_testkit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void environmentIsPrivate();

    void serverAnswersCannedReplies();
    void serverRecordsFormBodyAndQuery();
    void serverFailureModes_data();
    void serverFailureModes();
    void serverStallsUntilClientGivesUp();
    void closedServerRefusesConnections();
    void answerOutlivesTheServer();

    void driverClicksMessageBoxButtons_data();
    void driverClicksMessageBoxButtons();
    void driverAnswersCustomDialog();
    void driverAnswersNestedDialogs();
    void driverReportsMissingButtonWithoutHanging();
    void driverWaitsForItsBoxHoweverLate();
    void unansweredBoxClosedAtOnce_data();
    void unansweredBoxClosedAtOnce();
    void strayBoxFailsTheTest_data();
    void strayBoxFailsTheTest();

    void captureCollectsAndRestores();

    void boxInsideTheLoopIsAnsweredOrReported_data();
    void boxInsideTheLoopIsAnsweredOrReported();
    void lateProgramEndIsSeen_data();
    void lateProgramEndIsSeen();

    void schemaHasEveryTableAndColumn();
    void schemaCreatesLookupIndexes();
    void schemaCreationIsAllOrNothing();
    void fixtureIsEncryptedWithThePassPhrase();
    void fixturePaperHasEightyQuestions();
    void fixturePaperOverridesAndMore();
    void fixturePracticeSetsAndWordLists();
    void fixtureTemplateGivesFreshCopies();

private:
    // Tests that need a database of their own ask it for a folder by a name no other test uses, so
    // their bank.db files do not meet. fixtureIsEncryptedWithThePassPhrase works on the
    // environment's own record database instead.
    std::unique_ptr<TestEnvironment> env;
};

void tst_testkit::initTestCase()
{
    env = std::make_unique<TestEnvironment>();
    QVERIFY(env->isValid());
}

void tst_testkit::environmentIsPrivate()
{
    // The environment variable, Qt's idea of the home folder and the program's own lookup are
    // compared separately, since each could still point to the real user's files while the others
    // are redirected.
    QCOMPARE(qEnvironmentVariable("APPDATA"), env->appDataFolder());
    QCOMPARE(QDir::homePath(), env->homeFolder());
    QCOMPARE(RecordLocation::recordDatabasePath(), env->recordDatabasePath());
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), env->configFolder());
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation), env->runtimeFolder());
    // A runtime folder has to belong to its owner alone, with read, write and enter rights, as the
    // desktop rules for such folders demand.
    const QFileDevice::Permissions runtime = QFileInfo(env->runtimeFolder()).permissions();
    QCOMPARE(runtime & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Qt keeps one hex digit for each class of user: 0x7000 owner, 0x0700 current user, 0x0070
    // group and 0x0007 others. The mask 0x0077 therefore picks group and others, who must have no
    // rights at all.
    QCOMPARE(int(runtime & 0x0077), 0);
    for (const QString &folder : {env->resourceFolder(), env->imageFolder(), env->dateFolder()})
        QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));
    QVERIFY(env->root().startsWith(QDir::tempPath()));
    QSettings settings("zelk", "zelk");
    QVERIFY(settings.fileName().startsWith(env->root()));
    QCOMPARE(PassPhrase::read(), env->passPhrase());
    QVERIFY(qEnvironmentVariableIsEmpty("http_proxy"));
    // A proxy taken from the machine's settings could catch requests meant for the local server,
    // so both the variable and Qt's own setting have to be empty of one.
    QCOMPARE(QNetworkProxy::applicationProxy().type(), QNetworkProxy::NoProxy);

    // The work folder can become the current folder and is left again.
    const QString before = QDir::currentPath();
    {
        // Environments nest. The inner one takes over the current folder and APPDATA while it
        // lives, and its destructor at the closing brace puts the outer one's values back. The
        // four checks after the block depend on that order.
        TestEnvironment::Options options;
        options.enterWorkFolder = true;
        TestEnvironment inner(options);
        QVERIFY(inner.isValid());
        QCOMPARE(QDir::currentPath(), inner.workFolder());
        QCOMPARE(qEnvironmentVariable("APPDATA"), inner.appDataFolder());
    }
    QCOMPARE(QDir::currentPath(), before);
    QCOMPARE(qEnvironmentVariable("APPDATA"), env->appDataFolder());
    // The file name shows that the settings path went back as well: on Unix, QSettings joins the
    // organisation and application names as zelk/zelk.conf below the config folder.
    QCOMPARE(QSettings("zelk", "zelk").fileName(), env->configFolder() + "/zelk/zelk.conf");
    QCOMPARE(PassPhrase::read(), env->passPhrase());
}

void tst_testkit::serverAnswersCannedReplies()
{
    // The server listens as soon as it is built, on a port it reports itself. Addresses are
    // therefore made from baseUrl() and not written down in the tests.
    LocalHttpServer server;
    QVERIFY(server.isListening());
    QVERIFY(server.port() > 0);
    server.setReply("/zep/softcheck", 200, QString::fromUtf8("公告#1.0.4").toUtf8(),
                    "text/html; charset=utf-8");

    Outcome ok = send("GET", QUrl(server.baseUrl().toString() + "/zep/softcheck"));
    QCOMPARE(ok.error, QNetworkReply::NoError);
    QCOMPARE(ok.status, 200);
    QCOMPARE(QString::fromUtf8(ok.body), QString::fromUtf8("公告#1.0.4"));
    QCOMPARE(ok.contentType, QByteArray("text/html; charset=utf-8"));

    // A path with no reply of its own gets 404 until a default reply is set. After that the same
    // path gives the default, here 500.
    Outcome missing = send("GET", QUrl(server.baseUrl().toString() + "/elsewhere"));
    QCOMPARE(missing.status, 404);
    QCOMPARE(missing.error, QNetworkReply::ContentNotFoundError);

    server.setDefaultReply(500, "boom");
    Outcome failing = send("GET", QUrl(server.baseUrl().toString() + "/elsewhere"));
    QCOMPARE(failing.status, 500);
    QVERIFY(failing.error != QNetworkReply::NoError);

    // Requests are recorded in order of arrival whether or not a reply was set for them: one
    // answered, one 404 and one 500 make three.
    QCOMPARE(server.requestCount(), 3);
    QCOMPARE(server.requests().at(0).method, QByteArray("GET"));
    QCOMPARE(server.requests().at(0).path(), QString("/zep/softcheck"));
    QCOMPARE(server.requests().at(0).header("x-probe"), QByteArray("zelk"));
    server.clearRequests();
    QCOMPARE(server.requestCount(), 0);
}

void tst_testkit::serverRecordsFormBodyAndQuery()
{
    LocalHttpServer server;
    // The spy must exist before the request is sent, since it counts only signals sent after it
    // was made.
    QSignalSpy received(&server, &LocalHttpServer::requestReceived);
    server.setReply("/zep/getanswers", 200, "ok");
    // The value holds each character that could break a form body: a bare & would start a new
    // field, = would split name from value, + would be read as a space, and the last two letters
    // need UTF-8 escapes. Getting it back unchanged proves both encoder and decoder.
    const FormEncoding::Fields fields = {{"method", "getanswers"},
                                         {"content", QString::fromUtf8("A&B=C+D #作文")}};
    const QByteArray body = FormEncoding::encode(fields);

    Outcome posted = send("POST", QUrl(server.baseUrl().toString() + "/zep/getanswers"), body);
    QCOMPARE(posted.error, QNetworkReply::NoError);
    QCOMPARE(received.count(), 1);
    const RecordedRequest request = server.lastRequest();
    QCOMPARE(request.method, QByteArray("POST"));
    // The recorded body is the raw one, byte for byte as sent. Decoding happens in formFields()
    // and formValue(), which are checked separately below.
    QCOMPARE(request.body, body);
    QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(request.header("content-length"), QByteArray::number(body.size()));
    QCOMPARE(request.formFields(), fields);
    QCOMPARE(request.formValue("content"), QString::fromUtf8("A&B=C+D #作文"));

    // The & inside the value has to be escaped: rock&roll travels as rock%26roll. Left bare, it
    // would end the value of w at "rock". The target keeps the escaped form, path() leaves the
    // query off, and queryValue() decodes it.
    const QUrl url = FormEncoding::withQuery(QUrl(server.baseUrl().toString() + "/api/dictionary.php"),
                                             {{"w", "rock&roll"}, {"key", "ABC"}});
    send("GET", url);
    QCOMPARE(server.lastRequest().target, QByteArray("/api/dictionary.php?w=rock%26roll&key=ABC"));
    QCOMPARE(server.lastRequest().path(), QString("/api/dictionary.php"));
    QCOMPARE(server.lastRequest().queryValue("w"), QString("rock&roll"));
    QCOMPARE(server.lastRequest().queryValue("key"), QString("ABC"));
}

void tst_testkit::serverFailureModes_data()
{
    QTest::addColumn<bool>("asDefault");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("recorded");

    // Refusal as the default happens at the connection, before a request is read, so nothing is
    // recorded. A mode set for one path can act only once the request has named that path, so
    // there the request is recorded. Garbage is sent after reading in both cases.
    QTest::newRow("refuse at connect") << true << int(LocalHttpServer::Mode::Refuse) << false;
    QTest::newRow("refuse after request") << false << int(LocalHttpServer::Mode::Refuse) << true;
    QTest::newRow("garbage") << false << int(LocalHttpServer::Mode::Garbage) << true;
    QTest::newRow("garbage by default") << true << int(LocalHttpServer::Mode::Garbage) << true;
}

void tst_testkit::serverFailureModes()
{
    QFETCH(bool, asDefault);
    QFETCH(int, mode);
    QFETCH(bool, recorded);

    LocalHttpServer server;
    // A good reply is set for the same path on purpose: the failure mode has to win over it,
    // whether set for the path or as the default.
    server.setReply("/zep/softcheck", 200, "never seen");
    if (asDefault)
        server.setDefaultMode(LocalHttpServer::Mode(mode));
    else
        server.setMode("/zep/softcheck", LocalHttpServer::Mode(mode));

    Outcome outcome = send("POST", QUrl(server.baseUrl().toString() + "/zep/softcheck"), "method=check");
    QVERIFY(outcome.finished);
    QVERIFY(outcome.error != QNetworkReply::NoError);
    QVERIFY(!outcome.body.contains("never seen"));
    // A lower bound, because the client may connect again after a broken connection. The check on
    // requests below likewise asks whether any arrived and not how many.
    QVERIFY(server.connectionCount() >= 1);
    QCOMPARE(server.requestCount() > 0, recorded);
}

void tst_testkit::serverStallsUntilClientGivesUp()
{
    LocalHttpServer server;
    server.setMode("/zep/submitmessage", LocalHttpServer::Mode::Stall);
    // The client waits 300 ms and then gives up. The server reads the request without answering
    // it, so the outcome has to be unfinished and not an error.
    Outcome outcome =
        send("POST", QUrl(server.baseUrl().toString() + "/zep/submitmessage"), "method=submitmessage", 300);
    QVERIFY(!outcome.finished);
    QVERIFY(server.waitForRequests(1));
    // The second wait has to run out after 50 ms. It shows that waitForRequests returns false when
    // the number is not reached, and that giving up did not cause a second request.
    QVERIFY(!server.waitForRequests(2, 50));
    QCOMPARE(server.requestCount(), 1);
    QCOMPARE(server.lastRequest().formValue("method"), QString("submitmessage"));
}

void tst_testkit::closedServerRefusesConnections()
{
    LocalHttpServer server;
    // The address is taken while the server still listens. After close() nobody answers on that
    // port, so the connection is refused at once and the client does not have to wait for a
    // timeout.
    const QUrl url(server.baseUrl().toString() + "/zep/softcheck");
    server.close();
    Outcome outcome = send("GET", url);
    QCOMPARE(outcome.error, QNetworkReply::ConnectionRefusedError);
}

// The server is gone as soon as the request has arrived (a test ending
// there): the answer it gave still reaches the client whole.
void tst_testkit::answerOutlivesTheServer()
{
    // Held by pointer so that the test can destroy it halfway, while the manager and the reply
    // live on.
    auto server = std::make_unique<LocalHttpServer>();
    server->setReply("/zep/submitmessage", 200, "<statusCode>100</statusCode>");
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(QUrl(server->baseUrl().toString() + "/zep/submitmessage"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    QNetworkReply *reply = manager.post(request, QByteArray("method=submitmessage"));
    // Leave the event loop the moment the request is in, before the socket
    // has had a turn to send the answer.
    QEventLoop arrival;
    connect(server.get(), &LocalHttpServer::requestReceived, &arrival, &QEventLoop::quit);
    // Bounds the wait in case no request arrives. The loop then ends after five seconds and the
    // count below fails, so the test cannot hang.
    QTimer::singleShot(5000, &arrival, &QEventLoop::quit);
    arrival.exec();
    QCOMPARE(server->requestCount(), 1);
    server.reset();
    // The retries run the event loop, in which the answer is sent and received although the server
    // object is already gone. An answer tied to the server's life would be cut off here.
    QTRY_VERIFY(reply->isFinished());
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->readAll(), QByteArray("<statusCode>100</statusCode>"));
    delete reply;
}

void tst_testkit::driverClicksMessageBoxButtons_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("expected");

    QTest::newRow("by text") << "Yes" << int(QMessageBox::Yes);
    QTest::newRow("by text with mnemonic") << "&No" << int(QMessageBox::No);
    QTest::newRow("by object name") << "noButton" << int(QMessageBox::No);
    // Escape and closing the window both end a QMessageBox through its escape button. With Yes, No
    // and Cancel present, that is Cancel, so both rows expect its value.
    QTest::newRow("escape") << "<escape>" << int(QMessageBox::Cancel);
    QTest::newRow("close") << "<close>" << int(QMessageBox::Cancel);
}

void tst_testkit::driverClicksMessageBoxButtons()
{
    QFETCH(QString, action);
    QFETCH(int, expected);

    QMessageBox box(QMessageBox::Question, "标题", QString::fromUtf8("确定要重做吗？"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // Standard buttons have no agreed object name, so the test gives one for the row that finds
    // its button by name.
    box.button(QMessageBox::No)->setObjectName("noButton");
    // The step is armed before exec(), which does not return until something closes the box. Armed
    // after it, the step would come too late.
    DialogDriver driver;
    if (action == "<escape>")
        driver.pressEscape();
    else if (action == "<close>")
        driver.closeWindow();
    else
        driver.clickButton(action);
    const int result = box.exec();
    QCOMPARE(result, expected);
    // Idle means that no armed step is left over. A step that stayed behind would answer the next
    // box instead.
    QVERIFY(driver.isIdle());
    QVERIFY(!driver.hasFailed());
    QCOMPARE(driver.handledCount(), 1);
    // The box is hidden by now. The driver noted its text, title and class while handling it, so
    // they can be read after exec() has returned.
    QCOMPARE(driver.dialogText(), QString::fromUtf8("确定要重做吗？"));
    QCOMPARE(driver.dialogTitle(), QString::fromUtf8("标题"));
    QCOMPARE(driver.dialogClass(), QString("QMessageBox"));
}

void tst_testkit::driverAnswersCustomDialog()
{
    // A frameless custom dialog with its own buttons and a field.
    QDialog dialog(nullptr, Qt::FramelessWindowHint | Qt::Tool);
    dialog.setObjectName("frmCustom");
    auto *layout = new QVBoxLayout(&dialog);
    auto *edit = new QLineEdit(&dialog);
    edit->setObjectName("noteEdit");
    auto *ok = new QPushButton(QString::fromUtf8("确定"), &dialog);
    ok->setObjectName("btnOk");
    auto *cancel = new QPushButton(QString::fromUtf8("取消"), &dialog);
    layout->addWidget(edit);
    layout->addWidget(ok);
    layout->addWidget(cancel);
    // The buttons are plain ones without a role, so exec() gets its result only through these two
    // connections.
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);

    DialogDriver driver;
    // run hands the open dialog to a function, for answers that take more than one click. Here the
    // field is filled before the button closes the dialog, so the text is still there to compare.
    driver.run([](QWidget *w) {
        w->findChild<QLineEdit *>("noteEdit")->setText("typed");
        DialogDriver::findButton(w, "btnOk")->click();
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(edit->text(), QString("typed"));
    QCOMPARE(driver.dialogObjectName(), QString("frmCustom"));

    // Ending exec() only hides the dialog, so the same object can be run again. Each round needs
    // one new step, and the driver's count grows to four over the rounds.
    driver.clickButton(QString::fromUtf8("取消"));
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    driver.pressEscape();
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    driver.closeWindow();
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QCOMPARE(driver.handledCount(), 4);
    QVERIFY(!driver.hasFailed());
}

void tst_testkit::driverAnswersNestedDialogs()
{
    // The first dialog's button opens a second one before it closes.
    QDialog outer;
    auto *open = new QPushButton("open", &outer);
    int innerResult = -1;
    // The click does not return until the inner box has closed, so the first step is still under
    // way when the second must be carried out. A driver that waited for each step to end before
    // looking for the next box would hang here.
    QObject::connect(open, &QPushButton::clicked, &outer, [&] {
        QMessageBox inner(QMessageBox::Information, "inner", "inner text", QMessageBox::Ok);
        innerResult = inner.exec();
        outer.accept();
    });
    DialogDriver driver;
    // Steps are used in the order they were armed: "open" goes to the outer dialog, "OK" to the
    // box it opens. The text kept at the end is that of the box met last.
    driver.clickButton("open");
    driver.clickButton("OK");
    QCOMPARE(outer.exec(), int(QDialog::Accepted));
    QCOMPARE(innerResult, int(QMessageBox::Ok));
    QCOMPARE(driver.handledCount(), 2);
    QCOMPARE(driver.dialogText(), QString("inner text"));
}

void tst_testkit::driverReportsMissingButtonWithoutHanging()
{
    QMessageBox box(QMessageBox::Information, "t", "x", QMessageBox::Ok);
    DialogDriver driver;
    driver.clickButton("no such button");
    // Announced before exec(), because the warning comes while the box is open. ignoreMessage also
    // demands the message: if it does not come, the test fails.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("DialogDriver: no button"));
    // That this returns is half of the test. The step finds no button to press, so the driver
    // itself has to end the box and keep the failure for later.
    box.exec();
    QVERIFY(driver.hasFailed());
    QVERIFY(driver.failure().contains("no such button"));
}

// A step waits for its box however late it comes, and its patience (here
// for the keys) starts when the box appears: the process may be held off
// the processor between the arming and the box, as a loaded machine holds
// a test.
void tst_testkit::driverWaitsForItsBoxHoweverLate()
{
    UnansweredBoxes::Expected watched;
    // The count runs on over the whole program, so tests compare it with its value at their start
    // and not with zero.
    const int unansweredBefore = UnansweredBoxes::count();
    QObject scope; // the box's opener goes with the test
    bool closed = false;
    int result = -1;
    DialogDriver driver;
    driver.pressKeys({Qt::Key_Return}, 50);
    // Sleeps without handling events, six times as long as the 50 ms of patience. A limit counted
    // from the arming would be over before the box exists.
    QTest::qSleep(300);
    // The box comes after the driver has looked for it in vain.
    QTimer::singleShot(100, &scope, [&] {
        QMessageBox box(QMessageBox::Question, "kit", "Came late", QMessageBox::Ok | QMessageBox::Cancel);
        // Return presses the default button. Naming it fixes which of the two results the key must
        // give.
        box.setDefaultButton(QMessageBox::Ok);
        result = box.exec();
        closed = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(closed, 30000);
    // A step was waiting for this box, late as it was, so the watch must not count it as
    // unanswered.
    QCOMPARE(UnansweredBoxes::count(), unansweredBefore);
    QVERIFY2(!driver.hasFailed(), qPrintable(driver.failure()));
    QCOMPARE(driver.handledCount(), 1);
    QCOMPARE(driver.dialogText(), QString("Came late"));
    QCOMPARE(result, int(QMessageBox::Ok));
}

void tst_testkit::unansweredBoxClosedAtOnce_data()
{
    QTest::addColumn<QString>("waitBy");
    QTest::newRow("QTRY") << "QTRY";
    QTest::newRow("qWait") << "qWait";
    QTest::newRow("the kit's loop") << "loop";
    QTest::newRow("a box a step answers") << "box";
}

// A box that opens while no step waits for one is closed as it opens and
// counted, with its text, wherever the test waits (outside such a scope as
// the one here, it fails the test); left open, it would hold the wait until
// the test program's own bound. A box a step answers is not counted.
void tst_testkit::unansweredBoxClosedAtOnce()
{
    QFETCH(QString, waitBy);
    UnansweredBoxes::Expected watched;
    const int unansweredBefore = UnansweredBoxes::count();
    QWidget screen; // the box's close is not the last window's
    screen.show();
    QObject scope; // the openers go with the test
    bool closed = false;
    bool outerAnswered = false;
    auto openBox = [&] {
        QMessageBox box(QMessageBox::Warning, "kit", "Nobody answers", QMessageBox::Ok);
        box.exec();
        closed = true;
    };
    DialogDriver driver;
    // This step is already taken when it opens the second box, so no step waits for that one. The
    // watch has to close it, or openBox() would not return and the outer box would stay
    // unanswered.
    if (waitBy == "box") {
        // The step answers the outer box after the inner one has opened
        // and closed.
        driver.run([&](QWidget *outer) {
            openBox();
            outerAnswered = true;
            DialogDriver::findButton(outer, "OK")->click();
        });
    }
    // A box the watch missed is closed in the end, far past any wait here.
    bool leftOpen = false;
    // Ends before the 120 second waits below. A missed box is thus closed and remembered in
    // leftOpen, and the test fails by its own checks.
    QTimer::singleShot(60000, &scope, [&] {
        if (QWidget *box = QApplication::activeModalWidget()) {
            leftOpen = true;
            box->close();
        }
    });
    // Queues the opener in place of calling it, so that the box appears inside whichever wait the
    // row is about. In the "box" row it is the outer box that is queued, and the driver's step
    // opens the inner one.
    auto post = [&] {
        if (waitBy == "box")
            QMetaObject::invokeMethod(
                &scope,
                [] {
                    QMessageBox outer(QMessageBox::Question, "kit", "Answered by a step", QMessageBox::Ok);
                    outer.exec();
                },
                Qt::QueuedConnection);
        else
            QMetaObject::invokeMethod(&scope, openBox, Qt::QueuedConnection);
    };
    if (waitBy == "QTRY") {
        post();
        QTRY_VERIFY_WITH_TIMEOUT(closed, 120000);
    } else if (waitBy == "qWait") {
        post();
        // The box opens in the wait's first turn, and must end inside it.
        QTest::qWait(1);
    } else if (waitBy == "loop") {
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(
                                 "runInEventLoop: left unanswered: QMessageBox .*Nobody answers"));
        // The condition does become true, since the watch closes the box and exec() returns. The
        // result must be false all the same: an unanswered box rules out survival even when the
        // awaited state is reached.
        QVERIFY(!survivesInEventLoop(
            post, [&] { return closed; }, 120000));
    } else {
        post();
        // outerAnswered is set just before the click on OK, so it does not yet mean that the outer
        // box has gone. The next line waits for that.
        QTRY_VERIFY_WITH_TIMEOUT(outerAnswered, 120000);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(driver.handledCount(), 1);
        QCOMPARE(driver.dialogText(), QString("Answered by a step"));
    }
    QVERIFY(closed);
    QVERIFY(!leftOpen);
    // Exactly one more in each row. In the "box" row two boxes opened, but the outer one was
    // answered by its step and does not count.
    QCOMPARE(UnansweredBoxes::count(), unansweredBefore + 1);
    QCOMPARE(UnansweredBoxes::lastDescription(), QString("QMessageBox \"kit\" (Nobody answers)"));
}

void tst_testkit::strayBoxFailsTheTest_data()
{
    // Where the box opens in the child's test.
    QTest::addColumn<QString>("opensIn");
    QTest::newRow("inside QTRY") << "QTRY";
    QTest::newRow("inside qWait") << "qWait";
    QTest::newRow("at a plain moment") << "plain";
}

// Outside the kit's own scopes a box nobody answers fails the running test
// as it opens, with its text, and is closed, so that the test runs on to
// its end: seen in this program run again, whose test fails once, before
// the box's exec() returns.
void tst_testkit::strayBoxFailsTheTest()
{
    QFETCH(QString, opensIn);
    // The row's own word goes into the text, so the failure line found later belongs to this row's
    // box, for example "Stray, QTRY".
    const QString text = QStringLiteral("Stray, ") + opensIn;
    // The same function plays both parts, and the variable tells them apart. Without this early
    // return the child would start a child of its own, and so on without end.
    if (qEnvironmentVariableIsSet(kStrayBoxChildVariable)) {
        openStrayBox(opensIn, text);
        return;
    }
    const QByteArray tag = QTest::currentDataTag();
    QProcess child;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert(QString::fromLatin1(kStrayBoxChildVariable), QStringLiteral("1"));
    child.setProcessEnvironment(variables);
    // Both channels go into one stream, so everything the child says is in output, whichever
    // channel it used. The checks below print that text when they fail.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The argument has QtTest's form function:row, so the child runs this one row. The row names
    // contain spaces, which is harmless because the list passes each argument whole.
    child.start(QCoreApplication::applicationFilePath(),
                {"strayBoxFailsTheTest:" + QString::fromLatin1(tag)});
    // Far past the child's own bound for a box left open.
    const bool ended = child.waitForFinished(300000);
    if (!ended) {
        child.kill();
        child.waitForFinished(30000);
    }
    const QByteArray output = child.readAll();
    QVERIFY2(ended, output.constData());
    // A crash also ends the process and would pass the check on ended. It is told apart here,
    // before the output is searched.
    QVERIFY2(child.exitStatus() == QProcess::NormalExit, output.constData());
    // The whole line is built, with function, row, box class, title and text. A failure from
    // another check in the child does not match it.
    const QByteArray failure = "FAIL!  : tst_testkit::strayBoxFailsTheTest(" + tag
                               + ") a box nobody answers opened: QMessageBox \"kit\" (" + text.toUtf8() + ")";
    const int failedAt = output.indexOf(failure);
    QVERIFY2(failedAt >= 0, output.constData());
    // The order proves the moment: the failure is reported while the box is still open, and the
    // words about closing follow after its exec() has returned. If those words are missing the
    // position is -1, and the check fails too.
    QVERIFY2(output.indexOf("stray box closed") > failedAt, output.constData());
    QVERIFY2(!output.contains("stray box left open"), output.constData());
    // A QtTest program exits with the number of failed tests, so one failing row gives 1. A second
    // FAIL! line would mean that the child did not simply run on to its end.
    QVERIFY2(output.count("FAIL!") == 1 && child.exitCode() == 1, output.constData());
}

void tst_testkit::captureCollectsAndRestores()
{
    {
        // Captures nest like scopes. Each takes over the message handling when built and gives it
        // back when destroyed, so they have to end in the reverse order, as the blocks ensure.
        DebugCapture outer(false);
        qDebug() << "connect failed";
        {
            DebugCapture inner(true);
            qDebug("sql_query.lastError");
            qWarning("second");
            QCOMPARE(inner.lines(), QStringList({"sql_query.lastError", "second"}));
            QCOMPARE(inner.entries().at(1).type, QtWarningMsg);
        }
        // Comes after the inner capture has ended and must reach the outer one again. It stands
        // last in the outer list, behind the two lines passed on.
        qDebug("after inner");
        // The inner capture passed its lines outwards.
        QCOMPARE(outer.lines(),
                 QStringList({"connect failed", "sql_query.lastError", "second", "after inner"}));
        QVERIFY(outer.contains("lastError"));
        // Counts lines, not occurrences: all four lines contain an "e", and "connect failed" alone
        // has two of them, so counting letters would give more than 4.
        QCOMPARE(outer.count("e"), 4);
        QVERIFY(!outer.containsAny({"246810", QString()}));
        outer.clear();
        QVERIFY(outer.lines().isEmpty());
    }
    // The test framework's handler is back: ignoreMessage works again.
    QTest::ignoreMessage(QtDebugMsg, "restored");
    qDebug("restored");
}

namespace {

// Gives the names in the table's own order, which the schema tests compare as well. For a table
// that does not exist the record is empty, and so is the list.
QStringList columnsOf(QSqlDatabase db, const QString &table)
{
    QStringList names;
    const QSqlRecord record = db.record(table);
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    return names;
}

// Runs one statement with its values bound to the question marks in order and copies the result
// into lists. A statement that fails gives a warning and an empty list. Callers take rows with
// value(0), which yields an empty row then, so the comparison fails without a crash.
QList<QVariantList> rows(QSqlDatabase db, const QString &sql, const QVariantList &values = {})
{
    QList<QVariantList> result;
    QSqlQuery query(db);
    if (!query.prepare(sql)) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        return result;
    }
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        return result;
    }
    while (query.next()) {
        QVariantList row;
        for (int i = 0; i < query.record().count(); ++i)
            row << query.value(i);
        result << row;
    }
    return result;
}

} // namespace

void tst_testkit::boxInsideTheLoopIsAnsweredOrReported_data()
{
    QTest::addColumn<int>("openAfterMs");   // -1: from the queue, as a deferred call opens one
    QTest::addColumn<int>("answerAfterMs"); // how long the box stays before its answer; -1: never
    // The rows combine three ways of opening with three ways of ending: at once, after a delay, or
    // by nobody. The first number is -1 for a queued box and otherwise a timer's delay, so 0 still
    // means a timer.
    QTest::newRow("queued, answered at once") << -1 << 0;
    QTest::newRow("queued, answered after 150 ms") << -1 << 150;
    QTest::newRow("queued, unanswered") << -1 << -1;
    QTest::newRow("at 0 ms, answered after 95 ms") << 0 << 95;
    QTest::newRow("at 50 ms, answered after 50 ms") << 50 << 50;
    QTest::newRow("at 95 ms, answered at once") << 95 << 0;
    QTest::newRow("at 150 ms, answered after 150 ms") << 150 << 150;
    QTest::newRow("at 50 ms, unanswered") << 50 << -1;
    QTest::newRow("at 95 ms, unanswered") << 95 << -1;
    QTest::newRow("at 150 ms, unanswered") << 150 << -1;
}

// A box whose own loop runs inside the test's loop ends with the test's
// answer; one nobody answers is reported with its text, never closed unseen
// behind a success.
void tst_testkit::boxInsideTheLoopIsAnsweredOrReported()
{
    QFETCH(int, openAfterMs);
    QFETCH(int, answerAfterMs);
    const QString text = QStringLiteral("Asked inside the loop");
    // A screen under the box: the box's close is not the last one's.
    QWidget screen;
    screen.show();
    DialogDriver driver;
    // With an answer at once the driver clicks. With a delay its step only starts a timer and
    // returns, leaving the box open meanwhile. With -1 no step is armed, which makes the box an
    // unanswered one.
    if (answerAfterMs == 0)
        driver.clickButton(QStringLiteral("OK"));
    else if (answerAfterMs > 0)
        driver.run([answerAfterMs](QWidget *box) {
            // The timer belongs to the box. If the box goes first, the timer goes with it and no
            // click reaches a deleted widget.
            QTimer::singleShot(answerAfterMs, box, [box] { DialogDriver::findButton(box, "OK")->click(); });
        });
    QObject opener; // the box's timer goes with the test
    int result = -1;
    bool closed = false;
    auto openBox = [&] {
        QMessageBox box(QMessageBox::Information, QStringLiteral("kit"), text, QMessageBox::Ok);
        result = box.exec();
        closed = true;
    };
    // Called by survivesInEventLoop and only schedules the box. Were the box opened directly, its
    // exec() would hold up the call before the loop could watch anything.
    auto action = [&] {
        if (openAfterMs < 0)
            QMetaObject::invokeMethod(&opener, openBox, Qt::QueuedConnection);
        else
            QTimer::singleShot(openAfterMs, &opener, openBox);
    };
    // A box nobody answers is the watch's to close (it would fail a test).
    UnansweredBoxes::Expected watched;
    const int unansweredBefore = UnansweredBoxes::count();
    // What comes from the queue is waited for anyway; a timer's box is
    // waited for as the test's condition.
    std::function<bool()> boxOver;
    // Left empty for a queued box, which tells the helper that there is no state to wait for.
    if (openAfterMs >= 0)
        boxOver = [&] { return closed; };
    if (answerAfterMs < 0)
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(
                                 QStringLiteral("runInEventLoop: left unanswered: QMessageBox .*") + text));
    const bool survived = survivesInEventLoop(action, boxOver, 3000);
    // Survival and answer go together. In "at 50 ms, answered after 50 ms" the result is true, the
    // driver handled one box and the watch counted none. In "at 95 ms, unanswered" it is false,
    // the driver handled none and the count rises by one.
    QCOMPARE(survived, answerAfterMs >= 0);
    QVERIFY(closed); // never left open behind the loop
    QCOMPARE(UnansweredBoxes::count(), unansweredBefore + (answerAfterMs < 0 ? 1 : 0));
    QCOMPARE(driver.handledCount(), answerAfterMs >= 0 ? 1 : 0);
    if (answerAfterMs >= 0) {
        QCOMPARE(result, int(QMessageBox::Ok));
        QCOMPARE(driver.dialogText(), text);
    }
}

void tst_testkit::lateProgramEndIsSeen_data()
{
    QTest::addColumn<int>("afterMs");
    QTest::addColumn<bool>("byLastWindow");
    // The delays go from none to one and a half seconds, so that an end is seen both in the first
    // turn of the loop and long after it started. The last row ends the program by closing its
    // window instead of calling quit().
    QTest::newRow("quit at once") << 0 << false;
    QTest::newRow("quit after 95 ms") << 95 << false;
    QTest::newRow("quit after 300 ms") << 300 << false;
    QTest::newRow("quit after 1500 ms") << 1500 << false;
    QTest::newRow("last window closed after 300 ms") << 300 << true;
}

// "The program ended its loop" is told from its quit, however late it comes;
// a state awaited that the quit cuts short is no survival either.
void tst_testkit::lateProgramEndIsSeen()
{
    QFETCH(int, afterMs);
    QFETCH(bool, byLastWindow);
    QObject scope; // the program's timer goes with the test
    QWidget window;
    if (byLastWindow) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    // The end is put on a timer because quit() does nothing before a loop runs. Even with 0 ms it
    // comes from inside the loop that is being watched.
    auto end = [&] {
        QTimer::singleShot(afterMs, &scope, [&] {
            if (byLastWindow)
                window.close();
            else
                QCoreApplication::quit();
        });
    };
    QVERIFY(endsEventLoop(end));

    bool reached = false;
    auto endBeforeTheState = [&] {
        end();
        // The state would come two seconds after the end: with 300 ms, the quit is at 300 and the
        // state at 2300. A helper that kept waiting past the quit would see reached become true
        // and wrongly report survival.
        QTimer::singleShot(afterMs + 2000, &scope, [&] { reached = true; });
    };
    // The first half of the test closed the window. It has to be visible again, or closing it a
    // second time would end nothing.
    if (byLastWindow) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    QVERIFY(!survivesInEventLoop(endBeforeTheState, [&] { return reached; }));
}

void tst_testkit::schemaHasEveryTableAndColumn()
{
    FixtureBuilder bank(env->makeFolder("schema") + "/bank.db");
    QVERIFY2(bank.ok(), qPrintable(bank.error()));
    QVERIFY(bank.createdNew());
    QSqlDatabase db = bank.database();

    const QStringList tables = {"Test",          "TestContext",   "TestContextIR", "PassageContext",
                                "Practice_R",    "Practice_W",    "Practice_M",    "TestContext_R",
                                "TestContext_W", "TestContext_M", "Dictionary",    "Dictionary_Us",
                                "Juziben"};
    // Both lists are sorted before the comparison, since the order in which the database names its
    // tables is no part of the schema.
    QStringList present = db.tables();
    present.sort();
    // The bank's tables, and those of the candidate's own records that a
    // bank need not hold.
    QStringList expected = tables;
    expected << "EssayDraft"
             << "EssayDraftClock";
    expected.sort();
    QCOMPARE(present, expected);
    QCOMPARE(RecordSchema::recordTableNames(), QStringList({"EssayDraft", "EssayDraftClock"}));
    QCOMPARE(columnsOf(db, "EssayDraft"), QStringList({"TestId", "Essay", "SecondsLeft"}));
    QCOMPARE(columnsOf(db, "EssayDraftClock"), QStringList({"TestId", "SecondsLeft"}));

    // The four question tables must have the same columns in the same order, so one list serves
    // for all of them.
    const QStringList question = {"AnswerId",     "TestId",        "Q_number",       "Question",
                                  "Answer_A",     "Answer_B",      "Answer_C",       "Answer_D",
                                  "Answer_E",     "Solution",      "TrueAnswer",     "QuestionKind",
                                  "QuestionType", "QuestionRefId", "PersonalAnswer", "Answered",
                                  "Collect",      "Note",          "Wrong",          "Time",
                                  "CostTime"};
    for (const char *table : {"TestContext", "TestContext_R", "TestContext_W", "TestContext_M"})
        QCOMPARE(columnsOf(db, table), question);
    QCOMPARE(columnsOf(db, "Test"),
             QStringList({"TestId", "TestName", "TestKind", "Score", "TestDate", "Choice"}));
    for (const char *table : {"Practice_R", "Practice_W", "Practice_M"})
        QCOMPARE(columnsOf(db, table), QStringList({"TestId", "TestName", "Status"}));
    QCOMPARE(columnsOf(db, "TestContextIR"), QStringList({"AnswerId", "Colum1", "Colum2", "Colum3", "Colum4",
                                                          "Colum5", "Colum6", "Colum7", "Colum8", "Colum9"}));
    QCOMPARE(columnsOf(db, "PassageContext"), QStringList({"QuestionRefId", "RefPassageContext"}));
    QCOMPARE(columnsOf(db, "Dictionary"), QStringList({"Name", "Paraphrasing", "Biaoji", "Shanchu"}));
    // The books are filled by position.
    QCOMPARE(columnsOf(db, "Dictionary_Us"),
             QStringList({"Id", "Name", "Phonetic", "Paraphrasing", "Fenlei", "Biaoji", "Shanchu"}));
    QCOMPARE(columnsOf(db, "Juziben"), QStringList({"Id", "Name", "Phonetic", "Paraphrasing", "Fenlei"}));
    // Compares the column names the program's code gives with those of the real file. Code that
    // relies on the first would go wrong silently if the two drifted apart.
    for (const QString &table : tables)
        QCOMPARE(RecordSchema::columnNames(table), columnsOf(db, table));

    // Id is a plain number: the same value may occur twice.
    QVERIFY(bank.exec("INSERT INTO Dictionary_Us VALUES (?, ?, ?, ?, ?, ?, ?)",
                      {1, "a", "", "x", "自定义", "", ""}));
    QVERIFY(bank.exec("INSERT INTO Dictionary_Us VALUES (?, ?, ?, ?, ?, ?, ?)",
                      {1, "b", "", "y", "自定义", "", ""}));
    QVERIFY(bank.exec("INSERT INTO Juziben VALUES (?, ?, ?, ?, ?)", {3, "s", "", "t", "自定义"}));
    QVERIFY(bank.exec("INSERT INTO Juziben VALUES (?, ?, ?, ?, ?)", {3, "s", "", "t", "自定义"}));
    // Two rows with Id 1 prove that the column is neither a key nor unique. The inserts would also
    // fail if the number of values did not fit the columns.
    QCOMPARE(bank.scalar("SELECT COUNT(*) FROM Dictionary_Us WHERE Id = 1").toInt(), 2);
}

void tst_testkit::schemaCreatesLookupIndexes()
{
    FixtureBuilder bank(env->makeFolder("indexes") + "/bank.db");
    QVERIFY(bank.ok());
    QSet<QString> indexed;
    for (const QVariantList &row :
         rows(bank.database(), "SELECT tbl_name, sql FROM sqlite_master WHERE type = 'index'")) {
        const QString sql = row.at(1).toString();
        // Joins the table name with the part of the statement from its first bracket on, such as
        // "Test(TestId)". Index names thus do not matter, but the column order and the space after
        // the comma do.
        indexed.insert(row.at(0).toString() + sql.mid(sql.indexOf('(')));
    }
    // The question tables are looked up in two ways: by test and question number, and by answer
    // id. Each of the four needs both indexes.
    for (const char *table : {"TestContext", "TestContext_R", "TestContext_W", "TestContext_M"}) {
        QVERIFY2(indexed.contains(QString(table) + "(TestId, Q_number)"), table);
        QVERIFY2(indexed.contains(QString(table) + "(AnswerId)"), table);
    }
    QVERIFY(indexed.contains("PassageContext(QuestionRefId)"));
    QVERIFY(indexed.contains("TestContextIR(AnswerId)"));
    QVERIFY(indexed.contains("Test(TestId)"));
}

void tst_testkit::schemaCreationIsAllOrNothing()
{
    const QString path = env->makeFolder("partial") + "/bank.db";
    {
        FixtureBuilder plain(path); // creates the full schema
        QVERIFY(plain.ok());
        QString error;
        // A second creation meets existing tables: it fails and adds nothing.
        QVERIFY(!RecordSchema::create(plain.database(), &error));
        QVERIFY(!error.isEmpty());
        // Thirteen bank tables and two of the candidate's own make 15, the same as before the
        // failed second creation.
        QCOMPARE(plain.database().tables().size(),
                 RecordSchema::tableNames().size() + RecordSchema::recordTableNames().size());
    }
    // A default-built QSqlDatabase has no driver and is not open. Creation has to return false for
    // it.
    QSqlDatabase closed;
    QString error;
    QVERIFY(!RecordSchema::create(closed, &error));
}

void tst_testkit::fixtureIsEncryptedWithThePassPhrase()
{
    const QString path = env->recordDatabasePath();
    {
        // The block ends the builder before the file is read as raw bytes below, so that what it
        // wrote is in the file by then.
        FixtureBuilder bank(path);
        QVERIFY2(bank.ok(), qPrintable(bank.error()));
        QCOMPARE(bank.passPhrase(), env->passPhrase());
        QVERIFY(bank.addPaper("P").testId > 0);
    }
    QVERIFY(FixtureBuilder::writeVersionMarker(env->recordFolder()));
    QFile marker(env->recordFolder() + "/Version.txt");
    QVERIFY(marker.open(QIODevice::ReadOnly));
    QCOMPARE(marker.readAll(), QByteArray("103"));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // An unencrypted SQLite file begins with these words in its first 16 bytes. Their absence
    // shows that even the header was encrypted.
    QVERIFY(!file.read(16).startsWith("SQLite format 3"));
    QVERIFY(FixtureBuilder::canOpen(path, env->passPhrase()));
    QVERIFY(!FixtureBuilder::canOpen(path, "135791"));
    QVERIFY(!FixtureBuilder::canOpen(path, QString()));
    QVERIFY(!FixtureBuilder::canOpen(env->root() + "/missing.db", env->passPhrase()));
    // SQLite creates a missing file when it opens one for writing. Merely asking whether a file
    // can be opened must not leave an empty one behind.
    QVERIFY(!QFile::exists(env->root() + "/missing.db"));

    // Reopening adds to the same file.
    FixtureBuilder again(path);
    QVERIFY(again.ok());
    QVERIFY(!again.createdNew());
    // Numbering goes on from what the file holds: the first paper had id 1, so this one gets 2.
    // With 80 questions each, the table then holds 160.
    QCOMPARE(again.addPaper("Q").testId, 2);
    QCOMPARE(again.scalar("SELECT COUNT(*) FROM TestContext").toInt(), 160);
}

void tst_testkit::fixturePaperHasEightyQuestions()
{
    FixtureBuilder bank(env->makeFolder("paper") + "/bank.db");
    const FixtureBuilder::Paper paper = bank.addPaper(QString::fromUtf8("模考一"));
    QVERIFY2(bank.ok(), qPrintable(bank.error()));
    QCOMPARE(paper.testId, 1);
    QSqlDatabase db = bank.database();

    QCOMPARE(rows(db, "SELECT TestName, TestKind, Score, TestDate, Choice FROM Test").value(0),
             QVariantList({QString::fromUtf8("模考一"), "1", "", "", "1"}));
    const auto questions =
        rows(db,
             "SELECT Q_number, QuestionKind, QuestionType, QuestionRefId, AnswerId, TrueAnswer, "
             "PersonalAnswer FROM TestContext WHERE TestId = ? ORDER BY rowid",
             {paper.testId});
    QCOMPARE(questions.size(), 80);
    QSet<QString> irTypes;
    for (const QVariantList &q : questions) {
        const int n = q.at(0).toInt();
        const QString kind = q.at(1).toString();
        const QString type = q.at(2).toString();
        // answerIds and refIds are indexed by question number, counted from 1, so n can be used as
        // it is. The ids the builder returned must be those in the file.
        QCOMPARE(q.at(4).toInt(), paper.answerIds[n]);
        QCOMPARE(q.at(3).toInt(), paper.refIds[n]);
        QVERIFY(q.at(6).toString().isEmpty());
        // The paper is split by number: question 1 is the essay, 2 to 13 are IR, 14 to 44 Math and
        // 45 to 80 Reading. That makes 1 + 12 + 31 + 36 = 80.
        if (n == 1) {
            QCOMPARE(kind, QString("Writing"));
            QCOMPARE(type, QString("WR"));
        } else if (n <= 13) {
            QCOMPARE(kind, QString("IR"));
            irTypes.insert(type);
        } else if (n <= 44) {
            QCOMPARE(kind, QString("Math"));
            QVERIFY2(type == "PS" || type == "DS", qPrintable(type));
        } else {
            QCOMPARE(kind, QString("Reading"));
            QVERIFY2(type == "SC" || type == "CR" || type == "RC", qPrintable(type));
            // Holds in both directions: an RC question must have a passage, and an SC or CR
            // question must have none.
            QCOMPARE(q.at(3).toInt() != 0, type == "RC");
        }
        // The essay has no solution to compare with, so question 1 is left out.
        if (n > 1)
            QVERIFY(!q.at(5).toString().isEmpty());
    }
    QCOMPARE(irTypes, QSet<QString>({"IR-03", "IR-04", "IR-05", "IR-06", "IR-RC-01", "IR-RC-02"}));

    // Q2 is a table question with a heading row and three rows.
    QCOMPARE(rows(db, "SELECT QuestionType FROM TestContext WHERE AnswerId = ?", {paper.answerIds[2]})
                 .value(0)
                 .value(0)
                 .toString(),
             QString("IR-04"));
    const auto ir =
        rows(db, "SELECT Colum1, Colum2, Colum3, Colum4 FROM TestContextIR WHERE AnswerId = ? ORDER BY rowid",
             {paper.answerIds[2]});
    // Row order carries meaning here, which is why the query sorts by rowid: the heading row comes
    // first. Its first column packs several parts with '#', and part 2 is the heading "Name".
    QCOMPARE(ir.size(), 4);
    QCOMPARE(ir.at(0).at(0).toString().split('#').value(2), QString("Name"));
    QCOMPARE(ir.at(1).at(3).toString(), QString());
    // Q3 (IR-RC-01) and Q7 (IR-RC-02) share two captioned sources.
    QVERIFY(paper.refIds[3] != 0);
    QCOMPARE(paper.refIds[7], paper.refIds[3]);
    const QString sources =
        rows(db, "SELECT RefPassageContext FROM PassageContext WHERE QuestionRefId = ?", {paper.refIds[3]})
            .value(0)
            .value(0)
            .toString();
    // Both sources lie in one passage text, separated by '#'. It splits into five pieces, and
    // piece 1 is the caption "Email".
    QCOMPARE(sources.split('#').size(), 5);
    QCOMPARE(sources.split('#').value(1), QString("Email"));
    // Reading passages are shared by their RC questions only.
    QCOMPARE(paper.refIds[51], paper.refIds[52]);
    QVERIFY(paper.refIds[51] != paper.refIds[60]);
    QVERIFY(paper.refIds[51] != paper.refIds[3]);
}

void tst_testkit::fixturePaperOverridesAndMore()
{
    FixtureBuilder bank(env->makeFolder("override") + "/bank.db");
    FixtureBuilder::PaperOptions options;
    options.testKind = "2";
    options.score = "650";
    // Overrides are given by question number and column name. Columns not named keep the builder's
    // values, so question 14 is still "Math" when it is read back below.
    options.questions[14] = {{"TrueAnswer", "0.25@1/4"}, {"PersonalAnswer", "1/4"}, {"Wrong", "2"}};
    options.questions[80] = {{"QuestionRefId", 0}, {"Note", QString::fromUtf8("笔记")}};
    const auto first = bank.addPaper("A", options);
    const auto second = bank.addPaper("B");
    QVERIFY2(bank.ok(), qPrintable(bank.error()));
    QCOMPARE(second.testId, first.testId + 1);
    // Answer ids run on without a gap from one paper to the next, and passages are made anew for
    // each paper, so two papers share neither.
    QCOMPARE(second.answerIds[1], first.answerIds[80] + 1);
    QVERIFY(second.refIds[3] != first.refIds[3]);

    QSqlDatabase db = bank.database();
    QCOMPARE(rows(db, "SELECT TestKind, Score FROM Test WHERE TestId = ?", {first.testId}).value(0),
             QVariantList({"2", "650"}));
    QCOMPARE(
        rows(db, "SELECT TrueAnswer, PersonalAnswer, Wrong, QuestionKind FROM TestContext WHERE AnswerId = ?",
             {first.answerIds[14]})
            .value(0),
        QVariantList({"0.25@1/4", "1/4", "2", "Math"}));
    // The override set this reference to 0, and the returned paper has to report what was written
    // and not what the builder would have chosen.
    QCOMPARE(first.refIds[80], 0);
    // Changes a question that already exists, found by its answer id. Overrides in the options act
    // only while a paper is being added.
    QVERIFY(bank.setQuestion(second.answerIds[45], {{"Collect", QString::fromUtf8("收藏")}, {"Time", "37"}}));
    QCOMPARE(rows(db, "SELECT Collect, Time FROM TestContext WHERE AnswerId = ?", {second.answerIds[45]})
                 .value(0),
             QVariantList({QString::fromUtf8("收藏"), "37"}));

    // Mistakes are reported, not silently ignored.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("FixtureBuilder: .*no column Bogus"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("FixtureBuilder: cannot add a paper"));
    FixtureBuilder::PaperOptions bad;
    // The fault sits in question 5, after earlier questions may have been written. The paper must
    // still be dropped whole: id 0 is returned, and the table Test keeps its two papers.
    bad.questions[5] = {{"Bogus", 1}};
    QCOMPARE(bank.addPaper("C", bad).testId, 0);
    QVERIFY(!bank.ok());
    QCOMPARE(bank.scalar("SELECT COUNT(*) FROM Test").toInt(), 2);
}

void tst_testkit::fixturePracticeSetsAndWordLists()
{
    FixtureBuilder bank(env->makeFolder("practice") + "/bank.db");
    FixtureBuilder::PracticeOptions options;
    options.questionCount = 4;
    options.status = QString::fromUtf8("完成");
    options.questions[2] = {{"PersonalAnswer", "C"}};
    const auto math = bank.addPracticeSet(FixtureBuilder::Practice::Math, "M1", options);
    const auto reading = bank.addPracticeSet(FixtureBuilder::Practice::Reading);
    const auto writing = bank.addPracticeSet(FixtureBuilder::Practice::Writing);
    QVERIFY2(bank.ok(), qPrintable(bank.error()));
    // Each kind of practice has tables of its own, so numbering starts at 1 in each and the same
    // id occurs in both. An id means nothing without its kind.
    QCOMPARE(math.testId, 1);
    QCOMPARE(reading.testId, 1);
    QCOMPARE(writing.answerIds.size(), 6);
    QSqlDatabase db = bank.database();

    QCOMPARE(rows(db, "SELECT TestName, Status FROM Practice_M").value(0),
             QVariantList({"M1", QString::fromUtf8("完成")}));
    QCOMPARE(bank.scalar("SELECT COUNT(*) FROM TestContext_M WHERE TestId = ?", {math.testId}).toInt(), 4);
    // Question 4 of a math set has no choices: its first option is empty, and the solution lists
    // accepted forms separated by '@', here 0.25 and 1/4.
    QCOMPARE(rows(db, "SELECT Answer_A, TrueAnswer FROM TestContext_M WHERE AnswerId = ?",
                  {math.answerIds[4]})
                 .value(0),
             QVariantList({"", "0.25@1/4"}));
    QCOMPARE(bank.scalar("SELECT PersonalAnswer FROM TestContext_M WHERE AnswerId = ?", {math.answerIds[2]})
                 .toString(),
             QString("C"));
    QCOMPARE(bank.scalar("SELECT QuestionKind FROM TestContext_W WHERE AnswerId = ?", {writing.answerIds[1]})
                 .toString(),
             QString("Writing and Language"));
    QVERIFY(reading.refIds[1] != 0);
    // Questions 1 and 5 of the reading set share one passage.
    QCOMPARE(reading.refIds[5], reading.refIds[1]);
    QVERIFY(
        bank.setPracticeQuestion(FixtureBuilder::Practice::Reading, reading.answerIds[3], {{"Wrong", "1"}}));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("has no question 9999"));
    // An update that matches no row is not an SQL error. The builder therefore has to notice the
    // unknown id itself, give the warning and return false.
    QVERIFY(!bank.setPracticeQuestion(FixtureBuilder::Practice::Reading, 9999, {{"Wrong", "1"}}));

    QVERIFY(bank.addDrillWord("abandon", QString::fromUtf8("放弃")));
    QVERIFY(bank.addDrillWord("abate", QString::fromUtf8("减少"), QString::fromUtf8("已掌握")));
    // The return value is the new Id, counted separately for books and sentences: the words get 1
    // and 2, the first sentence gets 1 again.
    QCOMPARE(bank.addBookWord("don*t", "no", "[dont]"), 1);
    QCOMPARE(bank.addBookWord("go", QString::fromUtf8("去"), QString(), QString::fromUtf8("ZEP词汇")), 2);
    QCOMPARE(bank.addSentence("It*s fine.", QString::fromUtf8("没事。")), 1);
    // The arguments come as word, meaning, phonetic, but the table has the phonetic before the
    // meaning. Comparing the whole row shows that they were put in the right columns.
    QCOMPARE(rows(db, "SELECT * FROM Dictionary_Us ORDER BY rowid").value(0),
             QVariantList({1, "don*t", "[dont]", "no", QString::fromUtf8("自定义"), "", ""}));
    QCOMPARE(rows(db, "SELECT * FROM Juziben").value(0),
             QVariantList({1, "It*s fine.", "", QString::fromUtf8("没事。"), QString::fromUtf8("自定义")}));
    QCOMPARE(rows(db, "SELECT Name, Biaoji FROM Dictionary ORDER BY rowid").value(1),
             QVariantList({"abate", QString::fromUtf8("已掌握")}));
}

void tst_testkit::fixtureTemplateGivesFreshCopies()
{
    // restore() copies to this path. The folder "records" is not made here, so the fixture has to
    // create it.
    AppConfig::recordDbPath = env->makeFolder("template-case") + "/records/ZELK.db";
    FixtureTemplate fixture;
    QVERIFY(!fixture.restore()); // nothing built yet
    QVERIFY(!QFile::exists(AppConfig::recordDbPath));
    // A filling function that returns false makes the build fail. The same object can be built
    // again afterwards, as the next call shows.
    QVERIFY(!fixture.build(*env, [](const QString &) { return false; }));
    // The builder is local to the function, so the database is closed before build() goes on with
    // the file. Returning bank.ok() passes a failed insert on as a failed build.
    QVERIFY(fixture.build(*env, [](const QString &path) {
        FixtureBuilder bank(path);
        bank.addPaper("Template paper");
        return bank.ok();
    }));
    QVERIFY(QFileInfo(fixture.path()).isFile());

    QVERIFY(fixture.restore());
    // The copy must be readable and writable for its owner and for nobody else. A write-protected
    // copy would make the update below fail.
    QCOMPARE(QFile::permissions(AppConfig::recordDbPath) & 0x7777,
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    {
        // What one test writes...
        FixtureBuilder records(AppConfig::recordDbPath);
        // Two changes are made, one to an existing row and one new paper, so the check after the
        // next restore can catch either. The block closes the file before it is replaced.
        QVERIFY(records.exec("update Test set Score = '700'"));
        records.addPaper("Written by a test");
        QVERIFY(records.ok());
    }
    // ...the next one does not see.
    QVERIFY(fixture.restore());
    FixtureBuilder again(AppConfig::recordDbPath);
    // One text holds both facts: "1|" means one paper and no score. Had the test's writing stayed,
    // it would read "2|700".
    QCOMPARE(again.scalar("select count(*) || '|' || coalesce(max(Score), '') from Test").toString(),
             QString("1|"));
    again.close();
    // The template itself was never written.
    FixtureBuilder source(fixture.path());
    // Reads the template file directly, since a restored copy alone would not show whether opening
    // the copies had touched their source.
    QCOMPARE(source.scalar("select TestName from Test").toString(), QString("Template paper"));
}

QTEST_MAIN(tst_testkit)
#include "tst_testkit.moc"
