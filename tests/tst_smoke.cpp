#include <QtTest>

class tst_smoke : public QObject
{
    Q_OBJECT
private slots:
    void buildsAndRuns() { QVERIFY(QCoreApplication::instance() != nullptr); }
};

QTEST_MAIN(tst_smoke)
#include "tst_smoke.moc"
