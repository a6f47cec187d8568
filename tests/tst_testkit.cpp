#include <QtTest>

#include "platform/formencoding.h"
#include "platform/passphrase.h"
#include "platform/recordlocation.h"

#include "support/debugcapture.h"
#include "support/dialogdriver.h"
#include "support/localhttpserver.h"
#include "support/testenvironment.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <memory>

namespace {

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
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    request.setRawHeader("X-Probe", "zelk");
    std::unique_ptr<QNetworkReply> reply(method == "POST" ? manager.post(request, body)
                                                          : manager.get(request));
    QSignalSpy done(reply.get(), &QNetworkReply::finished);
    if (!reply->isFinished())
        done.wait(waitMs);
    Outcome outcome;
    outcome.finished = reply->isFinished();
    if (outcome.finished) {
        outcome.error = reply->error();
        outcome.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        outcome.body = reply->readAll();
        outcome.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    } else {
        reply->abort();
    }
    return outcome;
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

    void driverClicksMessageBoxButtons_data();
    void driverClicksMessageBoxButtons();
    void driverAnswersCustomDialog();
    void driverAnswersNestedDialogs();
    void driverReportsMissingButtonWithoutHanging();

    void captureCollectsAndRestores();

private:
    std::unique_ptr<TestEnvironment> m_env;
};

void tst_testkit::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    QVERIFY(m_env->isValid());
}

void tst_testkit::environmentIsPrivate()
{
    QCOMPARE(qEnvironmentVariable("APPDATA"), m_env->appDataFolder());
    QCOMPARE(QDir::homePath(), m_env->homeFolder());
    QCOMPARE(RecordLocation::recordDatabasePath(), m_env->recordDatabasePath());
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), m_env->configFolder());
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation), m_env->runtimeFolder());
    const QFileDevice::Permissions runtime = QFileInfo(m_env->runtimeFolder()).permissions();
    QCOMPARE(runtime & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(int(runtime & 0x0077), 0);
    for (const QString &folder : {m_env->resourceFolder(), m_env->imageFolder(), m_env->dateFolder()})
        QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));
    QVERIFY(m_env->root().startsWith(QDir::tempPath()));
    QSettings settings("zelk", "zelk");
    QVERIFY(settings.fileName().startsWith(m_env->root()));
    QCOMPARE(PassPhrase::read(), m_env->passPhrase());
    QVERIFY(qEnvironmentVariableIsEmpty("http_proxy"));
    QCOMPARE(QNetworkProxy::applicationProxy().type(), QNetworkProxy::NoProxy);

    // The work folder can become the current folder and is left again.
    const QString before = QDir::currentPath();
    {
        TestEnvironment::Options options;
        options.enterWorkFolder = true;
        TestEnvironment inner(options);
        QVERIFY(inner.isValid());
        QCOMPARE(QDir::currentPath(), inner.workFolder());
        QCOMPARE(qEnvironmentVariable("APPDATA"), inner.appDataFolder());
    }
    QCOMPARE(QDir::currentPath(), before);
    QCOMPARE(qEnvironmentVariable("APPDATA"), m_env->appDataFolder());
}

void tst_testkit::serverAnswersCannedReplies()
{
    LocalHttpServer server;
    QVERIFY(server.isListening());
    QVERIFY(server.port() > 0);
    server.setReply("/zep/softcheck", 200, QString::fromUtf8("公告#1.0.4").toUtf8(), "text/html; charset=utf-8");

    Outcome ok = send("GET", QUrl(server.baseUrl().toString() + "/zep/softcheck"));
    QCOMPARE(ok.error, QNetworkReply::NoError);
    QCOMPARE(ok.status, 200);
    QCOMPARE(QString::fromUtf8(ok.body), QString::fromUtf8("公告#1.0.4"));
    QCOMPARE(ok.contentType, QByteArray("text/html; charset=utf-8"));

    Outcome missing = send("GET", QUrl(server.baseUrl().toString() + "/elsewhere"));
    QCOMPARE(missing.status, 404);
    QCOMPARE(missing.error, QNetworkReply::ContentNotFoundError);

    server.setDefaultReply(500, "boom");
    Outcome failing = send("GET", QUrl(server.baseUrl().toString() + "/elsewhere"));
    QCOMPARE(failing.status, 500);
    QVERIFY(failing.error != QNetworkReply::NoError);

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
    QSignalSpy received(&server, &LocalHttpServer::requestReceived);
    server.setReply("/zep/getanswers", 200, "ok");
    const FormEncoding::Fields fields = {{"method", "getanswers"}, {"content", QString::fromUtf8("A&B=C+D #作文")}};
    const QByteArray body = FormEncoding::encode(fields);

    Outcome posted = send("POST", QUrl(server.baseUrl().toString() + "/zep/getanswers"), body);
    QCOMPARE(posted.error, QNetworkReply::NoError);
    QCOMPARE(received.count(), 1);
    const RecordedRequest request = server.lastRequest();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.body, body);
    QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(request.header("content-length"), QByteArray::number(body.size()));
    QCOMPARE(request.formFields(), fields);
    QCOMPARE(request.formValue("content"), QString::fromUtf8("A&B=C+D #作文"));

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
    server.setReply("/zep/softcheck", 200, "never seen");
    if (asDefault)
        server.setDefaultMode(LocalHttpServer::Mode(mode));
    else
        server.setMode("/zep/softcheck", LocalHttpServer::Mode(mode));

    Outcome outcome = send("POST", QUrl(server.baseUrl().toString() + "/zep/softcheck"), "method=check");
    QVERIFY(outcome.finished);
    QVERIFY(outcome.error != QNetworkReply::NoError);
    QVERIFY(!outcome.body.contains("never seen"));
    QVERIFY(server.connectionCount() >= 1);
    QCOMPARE(server.requestCount() > 0, recorded);
}

void tst_testkit::serverStallsUntilClientGivesUp()
{
    LocalHttpServer server;
    server.setMode("/zep/submitmessage", LocalHttpServer::Mode::Stall);
    Outcome outcome = send("POST", QUrl(server.baseUrl().toString() + "/zep/submitmessage"), "method=submitmessage",
                           300);
    QVERIFY(!outcome.finished);
    QCOMPARE(server.requestCount(), 1);
    QCOMPARE(server.lastRequest().formValue("method"), QString("submitmessage"));
}

void tst_testkit::closedServerRefusesConnections()
{
    LocalHttpServer server;
    const QUrl url(server.baseUrl().toString() + "/zep/softcheck");
    server.close();
    Outcome outcome = send("GET", url);
    QCOMPARE(outcome.error, QNetworkReply::ConnectionRefusedError);
}

void tst_testkit::driverClicksMessageBoxButtons_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("expected");

    QTest::newRow("by text") << "Yes" << int(QMessageBox::Yes);
    QTest::newRow("by text with mnemonic") << "&No" << int(QMessageBox::No);
    QTest::newRow("by object name") << "noButton" << int(QMessageBox::No);
    QTest::newRow("escape") << "<escape>" << int(QMessageBox::Cancel);
    QTest::newRow("close") << "<close>" << int(QMessageBox::Cancel);
}

void tst_testkit::driverClicksMessageBoxButtons()
{
    QFETCH(QString, action);
    QFETCH(int, expected);

    QMessageBox box(QMessageBox::Question, "标题", QString::fromUtf8("确定要重做吗？"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    box.button(QMessageBox::No)->setObjectName("noButton");
    DialogDriver driver;
    if (action == "<escape>")
        driver.pressEscape();
    else if (action == "<close>")
        driver.closeWindow();
    else
        driver.clickButton(action);
    const int result = box.exec();
    QCOMPARE(result, expected);
    QVERIFY(driver.isIdle());
    QVERIFY(!driver.hasFailed());
    QCOMPARE(driver.handledCount(), 1);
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
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);

    DialogDriver driver;
    driver.run([](QWidget *w) {
        w->findChild<QLineEdit *>("noteEdit")->setText("typed");
        DialogDriver::findButton(w, "btnOk")->click();
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(edit->text(), QString("typed"));
    QCOMPARE(driver.dialogObjectName(), QString("frmCustom"));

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
    QObject::connect(open, &QPushButton::clicked, &outer, [&] {
        QMessageBox inner(QMessageBox::Information, "inner", "inner text", QMessageBox::Ok);
        innerResult = inner.exec();
        outer.accept();
    });
    DialogDriver driver;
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
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("DialogDriver: no button"));
    box.exec();
    QVERIFY(driver.hasFailed());
    QVERIFY(driver.failure().contains("no such button"));

    // No dialog at all: the step times out.
    DialogDriver idle;
    QSignalSpy timedOut(&idle, &DialogDriver::stepTimedOut);
    QTest::ignoreMessage(QtWarningMsg, "DialogDriver: no dialog appeared in time");
    idle.pressEscape(50);
    QVERIFY(timedOut.wait(2000));
    QVERIFY(idle.hasFailed());
    QVERIFY(idle.isIdle());
}

void tst_testkit::captureCollectsAndRestores()
{
    {
        DebugCapture outer(false);
        qDebug() << "connect failed";
        {
            DebugCapture inner(true);
            qDebug("sql_query.lastError");
            qWarning("second");
            QCOMPARE(inner.lines(), QStringList({"sql_query.lastError", "second"}));
            QCOMPARE(inner.entries().at(1).type, QtWarningMsg);
        }
        qDebug("after inner");
        // The inner capture passed its lines outwards.
        QCOMPARE(outer.lines(), QStringList({"connect failed", "sql_query.lastError", "second", "after inner"}));
        QVERIFY(outer.contains("lastError"));
        QCOMPARE(outer.count("e"), 4);
        QVERIFY(!outer.containsAny({"246810", QString()}));
        outer.clear();
        QVERIFY(outer.lines().isEmpty());
    }
    // The test framework's handler is back: ignoreMessage works again.
    QTest::ignoreMessage(QtDebugMsg, "restored");
    qDebug("restored");
}

QTEST_MAIN(tst_testkit)
#include "tst_testkit.moc"
