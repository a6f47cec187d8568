/*
 * Checks, without a screen, how a practice section's name leads to its tables and how a set's
 * question rows become progress, rate and buttons. A section name goes through practiceTablesFor;
 * the rows of one set go through addPracticeRows into a PaperTally, whose counts give progress and
 * rate. The buttons are chosen from the progress, so that has to be worked out first. A last test
 * pins which set ids and row counts enter the tally.
 */
#include <QtTest>

#include "store/practicefigures.h"
#include "store/practicesection.h"

class tst_practice_logic : public QObject
{
    Q_OBJECT
private slots:
    void sectionTables_data();
    void sectionTables();
    void setFigures_data();
    void setFigures();
    void tallyIgnoresNonSets();
};

// Names are matched exactly: "reading" in lower case and "Math " with a trailing blank are
// unknown. Both longer math names share the tables of "Math". The values of a row must follow the
// order of the columns.
void tst_practice_logic::sectionTables_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("setTable");
    QTest::addColumn<QString>("questionTable");
    QTest::addColumn<QString>("uploadType");
    QTest::addColumn<bool>("math");
    QTest::newRow("reading") << "Reading" << true << "Practice_R"
                             << "TestContext_R"
                             << "reading" << false;
    QTest::newRow("writing") << "Writing and Language" << true << "Practice_W"
                             << "TestContext_W"
                             << "reading" << false;
    QTest::newRow("math") << "Math" << true << "Practice_M"
                          << "TestContext_M"
                          << "math" << true;
    QTest::newRow("no calculator") << "Math _NoCalculator" << true << "Practice_M"
                                   << "TestContext_M"
                                   << "math" << true;
    QTest::newRow("calculator") << "Math _Calculator" << true << "Practice_M"
                                << "TestContext_M"
                                << "math" << true;
    QTest::newRow("lower case") << "reading" << false << ""
                                << ""
                                << "" << false;
    QTest::newRow("trailing blank") << "Math " << false << ""
                                    << ""
                                    << "" << false;
    QTest::newRow("mock section") << "IR" << false << ""
                                  << ""
                                  << "" << false;
    QTest::newRow("empty") << "" << false << ""
                           << ""
                           << "" << false;
    QTest::newRow("injection") << "Reading; drop table Test" << false << ""
                               << ""
                               << "" << false;
}

void tst_practice_logic::sectionTables()
{
    QFETCH(QString, section);
    QFETCH(bool, known);
    QFETCH(QString, setTable);
    QFETCH(QString, questionTable);
    QFETCH(QString, uploadType);
    QFETCH(bool, math);

    const std::optional<PracticeTables> tables = practiceTablesFor(section);
    QCOMPARE(tables.has_value(), known);
    QCOMPARE(isMathSection(section), math);
    // An unknown name gives an empty optional, so nothing may be read through tables after this
    // point.
    if (!known)
        return;
    QCOMPARE(tables->setTable, setTable);
    QCOMPARE(questionTableName(tables->questionTable), questionTable);
    QCOMPARE(tables->uploadType, uploadType);
    // The value a tab writes chooses the same tables again.
    const std::optional<PracticeTables> again = practiceTablesFor(practiceSectionName(tables->section));
    QVERIFY(again.has_value());
    QCOMPARE(again->setTable, setTable);
}

// Rows of one set: "shown|personal|true" each.
void tst_practice_logic::setFigures_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("status");
    QTest::addColumn<double>("progress");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<int>("buttons");

    // Four rows are shown, three of them right. Progress is 4 / 12 = 33.3. The rate also divides
    // by all twelve rows, 3 / 12 = 25.0, not by the four shown, which would give 75.0.
    const QString twelve = QStringLiteral("1|B|B,1|C|C,1|D|D,1|A|B,0||A,0||A,0||A,0||A,0||A,0||A,0||A,0||A");
    QTest::newRow("4 of 12 shown, 3 right")
        << twelve.split(',') << "" << 33.3 << "25.0" << int(PaperButtons::ContinueAndRedo);
    QTest::newRow("none shown") << QStringList{"0||A", "0||B"} << "" << 0.0 << "0.0"
                                << int(PaperButtons::StartOnly);
    QTest::newRow("all shown") << QStringList{"1|A|A", "1|B|A"} << "" << 100.0 << "50.0"
                               << int(PaperButtons::BrowseRedoReport);
    // The status "完成" (finished) puts progress at 100 although one row was not shown. The rate
    // still comes from the rows: 1 right of 2 is 50.0.
    QTest::newRow("finished, half shown")
        << QStringList{"1|A|A", "0||A"} << "完成" << 100.0 << "50.0" << int(PaperButtons::BrowseRedoReport);
    QTest::newRow("other status") << QStringList{"0||A"} << "done" << 0.0 << "0.0"
                                  << int(PaperButtons::StartOnly);
    QTest::newRow("alternative accepted")
        << QStringList{"1|1/4|0.25@1/4"} << "" << 100.0 << "100.0" << int(PaperButtons::BrowseRedoReport);
    QTest::newRow("part of an answer") << QStringList{"1|1|10", "1|Y;N|Y;N;Y"} << "" << 100.0 << "0.0"
                                       << int(PaperButtons::BrowseRedoReport);
    // "1||" splits into "1" and two empty parts: a shown row whose answers are equal but empty,
    // which must not count as right.
    QTest::newRow("empty against empty")
        << QStringList{"1||", "1||"} << "" << 100.0 << "0.0" << int(PaperButtons::BrowseRedoReport);
    QTest::newRow("case counts") << QStringList{"1|a|A"} << "" << 100.0 << "0.0"
                                 << int(PaperButtons::BrowseRedoReport);
    QTest::newRow("no rows") << QStringList{} << "" << 0.0 << "0.0" << int(PaperButtons::StartOnly);
    QTest::newRow("no rows, finished")
        << QStringList{} << "完成" << 100.0 << "0.0" << int(PaperButtons::BrowseRedoReport);
    // 1999 of 2000 is 99.95, which rounds to 100.0 at one decimal. The buttons follow the rounded
    // figure, so one unshown row no longer holds them back.
    QStringList almost;
    for (int i = 0; i < 2000; ++i)
        almost << (i == 0 ? QStringLiteral("0||A") : QStringLiteral("1||A"));
    QTest::newRow("1999 of 2000 rounds to done")
        << almost << "" << 100.0 << "0.0" << int(PaperButtons::BrowseRedoReport);
}

void tst_practice_logic::setFigures()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, status);
    QFETCH(double, progress);
    QFETCH(QString, rate);
    QFETCH(int, buttons);

    // With no rows, set 7 never enters the tally; value(7) must then give zero counts, and the
    // rate 0.0 without a division by zero.
    PaperTally tally;
    for (const QString &row : rows) {
        const QStringList parts = row.split(QLatin1Char('|'));
        addPracticeRows(tally, 7, parts.value(0) == QLatin1String("1"), parts.value(1), parts.value(2), 1);
    }
    const PaperCounts counts = tally.value(7);
    QCOMPARE(counts.total, rows.size());
    QCOMPARE(practiceProgress(counts, status), progress);
    QCOMPARE(practiceRateText(counts), rate);
    QCOMPARE(int(paperButtonsFor(practiceProgress(counts, status))), buttons);
}

void tst_practice_logic::tallyIgnoresNonSets()
{
    // Ids 0 and -5 name no set and a count of 0 adds no entry, so set 12000 alone remains. The
    // last argument is how many equal rows one call stands for: 4 raises total, correct and
    // answered by 4 each.
    PaperTally tally;
    addPracticeRows(tally, 0, true, QStringLiteral("A"), QStringLiteral("A"), 3);
    addPracticeRows(tally, -5, true, QStringLiteral("A"), QStringLiteral("A"), 3);
    addPracticeRows(tally, 12000, true, QStringLiteral("A"), QStringLiteral("A"), 4);
    addPracticeRows(tally, 3, false, QString(), QStringLiteral("A"), 0);
    QCOMPARE(tally.size(), 1);
    QCOMPARE(tally.value(12000).total, 4);
    QCOMPARE(tally.value(12000).correct, 4);
    QCOMPARE(tally.value(12000).answered, 4);
}

QTEST_GUILESS_MAIN(tst_practice_logic)
#include "tst_practice_logic.moc"
