#include <QtTest>

#include "platform/formencoding.h"
#include "platform/servicesettings.h"

#include "support/testenvironment.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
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

private:
    QByteArray post(const QString &path, const QByteArray &body, int *status);
    bool start(QProcess &process, const QStringList &arguments, QString *base);

    std::unique_ptr<TestEnvironment> m_env;
    QProcess m_process;
    QString m_base;
};

bool tst_standin::start(QProcess &process, const QStringList &arguments, QString *base)
{
    const QString program = qEnvironmentVariable("ZELK_BINARY_DIR") + "/zelk-standin";
    if (!QFileInfo(program).isExecutable())
        return false;
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return false;
    QByteArray out;
    for (int i = 0; i < 100 && !out.contains('\n'); ++i) {
        process.waitForReadyRead(100);
        out += process.readAllStandardOutput();
    }
    const QByteArray line = out.left(out.indexOf('\n')).trimmed();
    if (!line.startsWith("listening on "))
        return false;
    *base = QString::fromUtf8(line.mid(13));
    return true;
}

void tst_standin::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    QVERIFY(m_env->isValid());
    if (!QFileInfo(qEnvironmentVariable("ZELK_BINARY_DIR") + "/zelk-standin").isExecutable())
        QSKIP("zelk-standin was not built");
    QVERIFY(start(m_process, {"--latest", "1.0.4", "--report-code", "102", "--announcement", QString::fromUtf8("公告")},
                  &m_base));
    QVERIFY(m_base.startsWith("http://127.0.0.1:"));
}

void tst_standin::cleanupTestCase()
{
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

    QTest::newRow("check") << "/zep/softcheck" << "check" << 200
                           << QStringList({"<versionNo>1.0.4", "<ptip><![CDATA[公告]]></ptip>", "<![CDATA[[windows]http://127.0.0.1:",
                                           "[mac]", "]]></versionUrl>", "<tip><![CDATA["});
    QTest::newRow("answers") << "/zep/getanswers" << "getanswers" << 200 << QStringList({"ok"});
    QTest::newRow("report") << "/zep/submitmessage" << "submitmessage" << 200 << QStringList({"102"});
    QTest::newRow("unknown") << "/zep/other" << "x" << 404 << QStringList();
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
    post("/zep/getanswers", FormEncoding::encode({{"method", "getanswers"}, {"content", "secret-essay-text"}}), &status);
    QCOMPARE(status, 200);
    QByteArray out;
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
    refused.start(qEnvironmentVariable("ZELK_BINARY_DIR") + "/zelk-standin", {"--report-code", "999"});
    QVERIFY(refused.waitForFinished(10000));
    QCOMPARE(refused.exitCode(), 2);
}

QTEST_MAIN(tst_standin)
#include "tst_standin.moc"
