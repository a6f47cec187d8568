#include "platform/appsettings.h"
#include "platform/passphrase.h"
#include "platform/recordlocation.h"
#include "support/testenvironment.h"

#include <QtTest>

// The process-wide test environment is in place before the first test runs,
// so nothing a test does can reach the real user's records or settings.
ZELK_TEST_ENVIRONMENT_AT_STARTUP

class tst_smoke : public QObject
{
    Q_OBJECT
private slots:
    void environmentIsInPlaceAtStartup()
    {
        TestEnvironment *env = TestEnvironment::instance();
        QVERIFY(env);
        QVERIFY(env->isValid());
        QCOMPARE(RecordLocation::recordDatabasePath(), env->recordDatabasePath());
        QVERIFY(RecordLocation::recordDatabasePath().startsWith(env->root()));
        bool ok = false;
        QCOMPARE(PassPhrase::read(&ok), env->passPhrase());
        QVERIFY(ok);
        QVERIFY(AppSettings::fileName().startsWith(env->root()));
    }
};

QTEST_MAIN(tst_smoke)
#include "tst_smoke.moc"
