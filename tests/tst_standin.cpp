/*
 * Starts the zelk-standin program as a separate process and checks its HTTP replies, its printed
 * output and the address it stores. One process is shared: initTestCase starts it through start,
 * which reads the address from its first output line into m_base, and post sends requests there.
 * The tests of --configure and of the report form start processes of their own, because they need
 * other arguments. The private environment must exist before any of that. When the program was not
 * built, initTestCase skips the run.
 */
#include <QtTest>

#include "feedback/errorreportform.h"
#include "platform/formencoding.h"
#include "platform/servicesettings.h"
#include "ui/uistate.h"

#include "support/dialogdriver.h"
#include "support/testenvironment.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTextEdit>
#include <memory>

// The command-line stand-in for the maker's service, run as its own process.
class tst_standin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void answersTheServicePaths_data();
    void answersTheServicePaths();
    void neverPrintsRequestBodies();
    void configureStoresTheAddress();
    void reportFromTheFormIsAnswered_data();
    void reportFromTheFormIsAnswered();

private:
    QByteArray post(const QString &path, const QByteArray &body, int *status);
    bool start(QProcess &process, const QStringList &arguments, QString *base);

    std::unique_ptr<TestEnvironment> env;
    QProcess m_process;
    QString m_base;
};

// Gives the address through base on success and leaves it untouched on each false return: program
// not executable, not started within ten seconds, or an unexpected first line.
bool tst_standin::start(QProcess &process, const QStringList &arguments, QString *base)
{
    const QString program = qEnvironmentVariable("ZELK_BINARY_DIR") + "/zelk-standin";
    if (!QFileInfo(program).isExecutable())
        return false;
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return false;
    QByteArray out;
    // The line may arrive in pieces, so output is gathered until a newline appears, for at most
    // 100 rounds of 100 ms, about ten seconds.
    for (int i = 0; i < 100 && !out.contains('\n'); ++i) {
        process.waitForReadyRead(100);
        out += process.readAllStandardOutput();
    }
    const QByteArray line = out.left(out.indexOf('\n')).trimmed();
    // The prefix is 13 characters long with its trailing space, so mid(13) leaves just the
    // address.
    if (!line.startsWith("listening on "))
        return false;
    *base = QString::fromUtf8(line.mid(13));
    return true;
}

void tst_standin::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    UiState::screenWidth = 1366;
    UiState::screenHeight = 728;
    env = std::make_unique<TestEnvironment>();
    QVERIFY(env->isValid());
    // Asked before start, which also returns false for a missing program and would turn this skip
    // into a failure.
    if (!QFileInfo(qEnvironmentVariable("ZELK_BINARY_DIR") + "/zelk-standin").isExecutable())
        QSKIP("zelk-standin was not built");
    QVERIFY(start(m_process,
                  {"--latest", "1.0.4", "--report-code", "102", "--announcement", QString::fromUtf8("公告")},
                  &m_base));
    QVERIFY(m_base.startsWith("http://127.0.0.1:"));
}

void tst_standin::cleanupTestCase()
{
    // After a skip nothing is running and there is nothing to kill. Otherwise the wait lets the
    // process end before its QProcess is destroyed.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QByteArray tst_standin::post(const QString &path, const QByteArray &body, int *status)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(ServiceSettings::join(m_base, path));
    request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
    // Declared after the manager, so the reply is deleted first and the manager, its parent, does
    // not delete it again. Without an HTTP answer status becomes 0.
    std::unique_ptr<QNetworkReply> reply(manager.post(request, body));
    QSignalSpy done(reply.get(), &QNetworkReply::finished);
    if (!reply->isFinished())
        done.wait(10000);
    *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return reply->readAll();
}

void tst_standin::answersTheServicePaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("contains");

    // The version and the announcement expected here are the arguments initTestCase passed, as is
    // the code 102 in the report row.
    QTest::newRow("check") << "/zep/softcheck"
                           << "check" << 200
                           << QStringList({"<versionNo>1.0.4", "<ptip><![CDATA[公告]]></ptip>",
                                           "<![CDATA[[windows]http://127.0.0.1:", "[mac]", "]]></versionUrl>",
                                           "<tip><![CDATA["});
    QTest::newRow("answers") << "/zep/getanswers"
                             << "getanswers" << 200 << QStringList({"ok"});
    QTest::newRow("report") << "/zep/submitmessage"
                            << "submitmessage" << 200 << QStringList({"<statusCode>102</statusCode>"});
    // An unknown path is judged by its status alone, since the list of expected parts is empty.
    QTest::newRow("unknown") << "/zep/other"
                             << "x" << 404 << QStringList();
}

void tst_standin::answersTheServicePaths()
{
    QFETCH(QString, path);
    QFETCH(QString, method);
    QFETCH(int, status);
    QFETCH(QStringList, contains);

    int got = 0;
    const QString reply = QString::fromUtf8(post(path, FormEncoding::encode({{"method", method}}), &got));
    QCOMPARE(got, status);
    for (const QString &part : contains)
        QVERIFY2(reply.contains(part), qPrintable(reply));
}

void tst_standin::neverPrintsRequestBodies()
{
    int status = 0;
    post("/zep/getanswers",
         FormEncoding::encode({{"method", "getanswers"}, {"content", "secret-essay-text"}}), &status);
    QCOMPARE(status, 200);
    QByteArray out;
    // Each read empties the process's output buffer, so the pieces are added up in out across the
    // retries.
    QTRY_VERIFY((out += m_process.readAllStandardOutput()).contains("/zep/getanswers"));
    QVERIFY(!out.contains("secret-essay-text"));
}

void tst_standin::configureStoresTheAddress()
{
    QProcess second;
    QString base;
    QVERIFY(start(second, {"--configure"}, &base));
    QCOMPARE(ServiceSettings::makerServiceBase(), base);
    second.kill();
    second.waitForFinished(5000);

    QProcess refused;
    // Started directly, not through start: a refused report code must end the program with exit
    // code 2 before it listens.
    refused.start(qEnvironmentVariable("ZELK_BINARY_DIR") + "/zelk-standin", {"--report-code", "999"});
    QVERIFY(refused.waitForFinished(10000));
    QCOMPARE(refused.exitCode(), 2);
}

void tst_standin::reportFromTheFormIsAnswered_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("box");
    QTest::newRow("accepted") << "100" << QStringLiteral("提示\n提交成功，感谢您的意见和建议！");
    QTest::newRow("sent before") << "101" << QStringLiteral("错误\n您反馈的内容已经提交过，无需重复提交");
}

// The README's way to try error reports: the stand-in stores its own
// address, and a report from the program's form gets the stand-in's code.
void tst_standin::reportFromTheFormIsAnswered()
{
    QFETCH(QString, code);
    QFETCH(QString, box);
    // An earlier test or row leaves its address stored. Clearing it makes the later comparison
    // prove that this process stored its own.
    QVERIFY(ServiceSettings::setMakerServiceBase(QString()));
    QProcess service;
    QString base;
    QVERIFY(start(service, {"--configure", "--report-code", code}, &base));
    // A failed check returns from the test at once, and the guard still stops the process then.
    const auto stop = qScopeGuard([&service] {
        service.kill();
        service.waitForFinished(5000);
    });
    QCOMPARE(ServiceSettings::makerServiceBase(), base);

    QWidget host;
    host.show();
    QPointer<ErrorReportForm> form;
    ErrorReportForm::open(&host, ErrorReport::Host::PracticeRunner, form);
    QVERIFY(form && form->isVisible());
    form->feedbackTextEdit->setPlainText(QStringLiteral("答案有误"));
    DialogDriver driver;
    // The step is armed before the click, so it is waiting when the answer brings up the box.
    driver.clickButton(QStringLiteral("btnOk"));
    form->findChild<QPushButton *>(QStringLiteral("sendButton"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(driver.hasHandled(), 10000);
    QVERIFY2(!driver.hasFailed(), qPrintable(driver.failure()));
    QCOMPARE(driver.dialogText(), box);
    QTRY_VERIFY(form.isNull());
}

QTEST_MAIN(tst_standin)
#include "tst_standin.moc"
