// The practice score report, review list and analysis viewer as screens:
// figures and cells from fixture sets, the row buttons, Back, the review
// list's jumps, and the viewer's navigation, marks, notes and dialogs.

#include "support/dialogdriver.h"
#include "support/fixturebuilder.h"
#include "support/screentesthelpers.h"
#include "support/testenvironment.h"

#include "app/appconfig.h"
#include "app/examsession.h"
#include "app/navigation.h"
#include "app/uistate.h"
#include "practice/practice.h"
#include "practice/practice_list.h"
#include "results/practice_jiexi.h"
#include "results/practice_pingfen.h"
#include "results/practice_review.h"
#include "results/scoretally.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <memory>

using Practice = FixtureBuilder::Practice;

namespace {

QString cell(QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

QStringList rowCells(QTableWidget *table, int row, int from, int to)
{
    QStringList cells;
    for (int c = from; c <= to; ++c)
        cells << cell(table, row, c);
    return cells;
}

QString markText(QTableWidget *table, int row)
{
    QWidget *holder = table->cellWidget(row, 6);
    const QLabel *label = holder ? holder->findChild<QLabel *>() : nullptr;
    return label ? label->text() : QString();
}

QStringList openScreenClassNames()
{
    QStringList names;
    for (QWidget *widget : openScreens())
        names << QString::fromLatin1(widget->metaObject()->className());
    names.sort();
    return names;
}

QVariantMap answered(const QString &type, const QString &answer, const QString &truth, int seconds)
{
    return {{QStringLiteral("QuestionType"), type},
            {QStringLiteral("PersonalAnswer"), answer},
            {QStringLiteral("TrueAnswer"), truth},
            {QStringLiteral("Time"), QString::number(seconds)},
            {QStringLiteral("Answered"), QStringLiteral("已做")}};
}

} // namespace

class tst_practice_results : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void reportFigures();
    void reportQuestionTable();
    void reportEmptySet_data();
    void reportEmptySet();
    void reportRowOpensItsQuestion_data();
    void reportRowOpensItsQuestion();
    void reportBack();

    void reviewTable();
    void reviewJumps_data();
    void reviewJumps();
    void reviewUnknownKindStays();
    void reviewBackOnEmptySet();

private:
    void point(int testId, const QString &section, const QString &name = QString());
    practice_pingfen *openReport(int testId, const QString &section);
    practice_review *openReview(int testId, const QString &section, const QString &screen, int qNumber);

    std::unique_ptr<TestEnvironment> environment;
    FixtureBuilder::PracticeSet reading;  // 12 questions, every type
    FixtureBuilder::PracticeSet math;     // 4 questions, two math kinds
    FixtureBuilder::PracticeSet empty;    // Writing, no rows
    FixtureBuilder::PracticeSet shuffled; // Writing, stored as 3, 1, 2
};

void tst_practice_results::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    environment = std::make_unique<TestEnvironment>();
    QVERIFY(environment->isValid());
    useScreenTestSettings(*environment);
}

void tst_practice_results::init()
{
    QFile::remove(AppConfig::recordDbPath);
    FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
    QVERIFY2(bank.ok(), qPrintable(bank.error()));

    FixtureBuilder::PracticeOptions twelve;
    twelve.questionCount = 12;
    twelve.questions = {
        {1, answered(QStringLiteral("RC"), QStringLiteral("B"), QStringLiteral("B"), 0)},
        {2, answered(QStringLiteral("CR"), QStringLiteral("C"), QStringLiteral("A@C"), 5)},
        // A part of the true answer is not the answer.
        {3, answered(QStringLiteral("SC"), QStringLiteral("0.2"), QStringLiteral("0.25"), 60)},
        {4, answered(QStringLiteral("DS"), QStringLiteral("b"), QStringLiteral("B"), 65)},
        {5, answered(QStringLiteral("PS"), QString(), QStringLiteral("A"), 3600)},
        {6, answered(QStringLiteral("PS"), QStringLiteral("D"), QStringLiteral("D"), 7)},
        {7, answered(QStringLiteral("XX"), QStringLiteral("A"), QStringLiteral("A"), 0)},
    };
    twelve.questions[6].insert(QStringLiteral("QuestionKind"), QStringLiteral("IR"));
    reading = bank.addPracticeSet(Practice::Reading, QStringLiteral("Reading twelve"), twelve);

    FixtureBuilder::PracticeOptions four;
    four.questionCount = 4;
    four.questions = {{4, {{QStringLiteral("PersonalAnswer"), QStringLiteral("1/4")},
                           {QStringLiteral("Answered"), QStringLiteral("已做")}}}};
    math = bank.addPracticeSet(Practice::Math, QStringLiteral("Math four"), four);

    FixtureBuilder::PracticeOptions none;
    none.questionCount = 0;
    empty = bank.addPracticeSet(Practice::Writing, QStringLiteral("Writing empty"), none);

    FixtureBuilder::PracticeOptions three;
    three.questionCount = 3;
    shuffled = bank.addPracticeSet(Practice::Writing, QStringLiteral("Writing shuffled"), three);
    // Stored order stays 1, 2, 3 by AnswerId; the numbers become 3, 1, 2.
    QVERIFY(bank.exec(QStringLiteral("update TestContext_W set Q_number = Q_number + 100 where TestId = ?"),
                      {shuffled.testId}));
    QVERIFY(bank.exec(QStringLiteral("update TestContext_W set Q_number = case Q_number "
                                     "when 101 then 3 when 102 then 1 else 2 end where TestId = ?"),
                      {shuffled.testId}));
    QVERIFY2(bank.ok(), qPrintable(bank.error()));
    bank.close();

    ExamSession::listOrigin = QStringLiteral("practice_List");
    ExamSession::currentScreen.clear();
    ExamSession::location.clear();
    ExamSession::locationTotal.clear();
    scoreTally = ScoreTally();
}

void tst_practice_results::cleanup()
{
    // A review list closed now must not reopen a question screen.
    ExamSession::currentScreen.clear();
    closeEveryScreen();
    AppConfig::dbPassPhrase = environment->passPhrase();
}

void tst_practice_results::point(int testId, const QString &section, const QString &name)
{
    ExamSession::testId = testId;
    ExamSession::section = section;
    ExamSession::testName = name.isEmpty() ? QStringLiteral("Set") : name;
}

practice_pingfen *tst_practice_results::openReport(int testId, const QString &section)
{
    point(testId, section);
    auto *report = new practice_pingfen(nullptr);
    report->show();
    return report;
}

practice_review *tst_practice_results::openReview(int testId, const QString &section, const QString &screen,
                                                  int qNumber)
{
    point(testId, section);
    ExamSession::currentScreen = screen;
    ExamSession::questionNumber = qNumber;
    auto *review = new practice_review(nullptr);
    review->show();
    return review;
}

// ------------------------------------------------------------ score report

void tst_practice_results::reportFigures()
{
    practice_pingfen *report = openReport(reading.testId, QStringLiteral("Reading"));
    QCOMPARE(ExamSession::listOrigin, QStringLiteral("practice_Pingfen"));
    QCOMPARE(UiState::menuMode, 0);

    auto *types = report->findChild<QTableWidget *>(QStringLiteral("typeTable"));
    QVERIFY(types);
    // Question 6 is of kind IR and type PS: it counts in both rows. Question
    // 7 ("XX") counts nowhere.
    QCOMPARE(rowCells(types, 0, 0, 5), (QStringList{"IR", "1", "1", "0", "0", "100.0%"}));
    QCOMPARE(rowCells(types, 1, 0, 5), (QStringList{"Q-Problem Solving", "2", "1", "0", "1", "50.0%"}));
    QCOMPARE(rowCells(types, 2, 0, 5), (QStringList{"Q-Data Sufficiency", "1", "0", "1", "0", "0.0%"}));
    QCOMPARE(rowCells(types, 3, 0, 5), (QStringList{"V-Sentence Correction", "1", "0", "1", "0", "0.0%"}));
    QCOMPARE(rowCells(types, 4, 0, 5), (QStringList{"V-Critical Reasoning", "1", "1", "0", "0", "100.0%"}));
    // 1 right of 6 is truncated to 16.0.
    QCOMPARE(rowCells(types, 5, 0, 5), (QStringList{"V-Reading Comprehension", "6", "1", "0", "5", "16.0%"}));
    // The practice report leaves the mock-test scores alone.
    QVERIFY(scoreTally.totalScoreText.isEmpty());
}

void tst_practice_results::reportQuestionTable()
{
    practice_pingfen *report = openReport(reading.testId, QStringLiteral("Reading"));
    QTableWidget *table = report->questionTable;
    QCOMPARE(table->rowCount(), 12);
    QCOMPARE(rowCells(table, 0, 0, 5),
             (QStringList{"1", "RC", QStringLiteral("Practice question 1 of set %1").arg(reading.testId), "B", "B",
                          "00:00"}));
    QVERIFY(markText(table, 0).endsWith(QStringLiteral(" True")));
    QCOMPARE(rowCells(table, 1, 3, 5), (QStringList{"A or C", "C", "00:5"}));
    QVERIFY(markText(table, 1).endsWith(QStringLiteral(" True")));
    QCOMPARE(rowCells(table, 2, 3, 5), (QStringList{"0.25", "0.2", "1:00"}));
    QVERIFY(markText(table, 2).endsWith(QStringLiteral(" False")));
    QCOMPARE(rowCells(table, 3, 4, 5), (QStringList{"b", "1:5"}));
    QVERIFY(markText(table, 3).endsWith(QStringLiteral(" False")));
    QCOMPARE(rowCells(table, 4, 4, 5), (QStringList{"", "60:00"}));
    QVERIFY(markText(table, 4).endsWith(QStringLiteral(" False")));
    // Listed although it counts in no summary row.
    QCOMPARE(cell(table, 6, 1), QStringLiteral("XX"));
    QVERIFY(markText(table, 6).endsWith(QStringLiteral(" True")));
    QVERIFY(table->cellWidget(11, 7)->findChild<QPushButton *>(QStringLiteral("12")));
}

void tst_practice_results::reportEmptySet_data()
{
    QTest::addColumn<int>("set");
    QTest::addColumn<QString>("section");

    QTest::newRow("set without rows") << 1 << "Writing and Language";
    QTest::newRow("unknown set") << 99 << "Reading";
    QTest::newRow("unknown section") << 1 << "Verbal";
}

void tst_practice_results::reportEmptySet()
{
    QFETCH(int, set);
    QFETCH(QString, section);

    practice_pingfen *report = openReport(set == 1 ? empty.testId : set, section);
    QCOMPARE(report->questionTable->rowCount(), 0);
    auto *types = report->findChild<QTableWidget *>(QStringLiteral("typeTable"));
    for (int r = 0; r < 6; ++r)
        QCOMPARE(rowCells(types, r, 1, 5), (QStringList{"0", "0", "0", "0", "0.0%"}));
    QTest::keyClick(report, Qt::Key_Escape);
    QVERIFY(report->isVisible());
}

void tst_practice_results::reportRowOpensItsQuestion_data()
{
    QTest::addColumn<int>("set");
    QTest::addColumn<QString>("section");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("question");
    QTest::addColumn<QString>("newSection");

    QTest::newRow("reading, third row") << 0 << "Reading" << 3 << 3 << "Reading";
    // The set's last row names the math section.
    QTest::newRow("math, first row") << 1 << "Math" << 1 << 1 << "Math _Calculator";
    // Rows are numbered in stored order; each opens its own question.
    QTest::newRow("shuffled, first row") << 2 << "Writing and Language" << 1 << 3 << "Writing and Language";
    QTest::newRow("shuffled, third row") << 2 << "Writing and Language" << 3 << 2 << "Writing and Language";
}

void tst_practice_results::reportRowOpensItsQuestion()
{
    QFETCH(int, set);
    QFETCH(QString, section);
    QFETCH(int, row);
    QFETCH(int, question);

    const int testId = set == 0 ? reading.testId : set == 1 ? math.testId : shuffled.testId;
    QPointer<practice_pingfen> report = openReport(testId, section);
    auto *button = report->questionTable->cellWidget(row - 1, 7)->findChild<QPushButton *>();
    QVERIFY(button);
    QCOMPARE(button->objectName(), QString::number(row));
    QVERIFY(survivesInEventLoop([&] { button->click(); }));
    QVERIFY(!report);
    QCOMPARE(ExamSession::questionNumber, question);
    QTEST(ExamSession::section, "newSection");
    QCOMPARE(ExamSession::listOrigin, QStringLiteral("practice_Pingfen"));
    QCOMPARE(openScreenClassNames(), QStringList{QStringLiteral("practice_jiexi")});
}

void tst_practice_results::reportBack()
{
    ExamSession::listOrigin = QStringLiteral("practice_Ctb");
    QPointer<practice_pingfen> report = openReport(math.testId, QStringLiteral("Math _NoCalculator"));
    QVERIFY(survivesInEventLoop([&] { namedButton(report, "backButton")->click(); }));
    QVERIFY(!report);
    // Back always leads to the practice list.
    QCOMPARE(openScreenClassNames(), QStringList{QStringLiteral("practice_list")});
}

// ------------------------------------------------------------ review list

void tst_practice_results::reviewTable()
{
    practice_review *review = openReview(reading.testId, QStringLiteral("Reading"), QStringLiteral("practice"), 1);
    auto *table = review->findChild<QTableWidget *>(QStringLiteral("table_review"));
    QCOMPARE(table->rowCount(), 12);
    QCOMPARE(table->columnCount(), 7);
    QCOMPARE(table->columnWidth(1), 1);
    const QString title = QStringLiteral("Practice question %1 of set %2");
    QCOMPARE(rowCells(table, 1, 0, 6),
             (QStringList{"2", "Reading", "CR", title.arg(2).arg(reading.testId), "C", "A@C", ""}));
    // Seen without an answer: no correct answer.
    QCOMPARE(rowCells(table, 4, 4, 6), (QStringList{"", "", ""}));
    // Never shown: "Not Seen".
    QCOMPARE(rowCells(table, 8, 0, 6),
             (QStringList{"9", "Reading", "RC", title.arg(9).arg(reading.testId), "", "", "Not Seen"}));
    QCOMPARE(cell(table, 5, 1), QStringLiteral("IR"));
}

void tst_practice_results::reviewJumps_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<int>("set");
    QTest::addColumn<QString>("section");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("opens");
    QTest::addColumn<int>("question");
    QTest::addColumn<QString>("newSection");

    QTest::newRow("runner, same section") << "practice" << 0 << "Reading" << 4 << "practice" << 4 << "Reading";
    QTest::newRow("viewer, same section") << "practice_Jiexi" << 0 << "Reading" << 4 << "practice_jiexi" << 4
                                          << "Reading";
    QTest::newRow("runner, other math section") << "practice" << 1 << "Math _NoCalculator" << 2 << "practice" << 2
                                                << "Math _Calculator";
    QTest::newRow("viewer, other math section") << "practice_Jiexi" << 1 << "Math _Calculator" << 3
                                                << "practice_jiexi" << 3 << "Math _NoCalculator";
    // Rows are numbered in stored order; each opens its own question.
    QTest::newRow("viewer, shuffled") << "practice_Jiexi" << 2 << "Writing and Language" << 1 << "practice_jiexi" << 3
                                      << "Writing and Language";
}

void tst_practice_results::reviewJumps()
{
    QFETCH(QString, screen);
    QFETCH(int, set);
    QFETCH(QString, section);
    QFETCH(int, row);
    QFETCH(QString, opens);

    const int testId = set == 0 ? reading.testId : set == 1 ? math.testId : shuffled.testId;
    QPointer<practice_review> review = openReview(testId, section, screen, 1);
    QVERIFY(survivesInEventLoop([&] {
        auto *table = review->findChild<QTableWidget *>(QStringLiteral("table_review"));
        emit table->cellDoubleClicked(row - 1, 3);
    }));
    QVERIFY(!review);
    QCOMPARE(openScreenClassNames(), QStringList{opens});
    QTEST(ExamSession::questionNumber, "question");
    QTEST(ExamSession::section, "newSection");
}

void tst_practice_results::reviewUnknownKindStays()
{
    {
        FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
        // A kind that names another section's table is not followed there.
        QVERIFY(bank.setPracticeQuestion(Practice::Math, math.answerIds[2], {{"QuestionKind", "Reading"}}));
        QVERIFY(bank.setPracticeQuestion(Practice::Math, math.answerIds[3], {{"QuestionKind", "Verbal"}}));
    }
    practice_review *review = openReview(math.testId, QStringLiteral("Math _NoCalculator"),
                                         QStringLiteral("practice"), 1);
    auto *table = review->findChild<QTableWidget *>(QStringLiteral("table_review"));
    emit table->cellDoubleClicked(1, 0);
    emit table->cellDoubleClicked(2, 0);
    QVERIFY(review->isVisible());
    QCOMPARE(ExamSession::section, QStringLiteral("Math _NoCalculator"));
    QCOMPARE(openScreenClassNames(), QStringList{QStringLiteral("practice_review")});
}

void tst_practice_results::reviewBackOnEmptySet()
{
    QPointer<practice_review> review =
        openReview(empty.testId, QStringLiteral("Writing and Language"), QStringLiteral("practice_Jiexi"), 1);
    QCOMPARE(review->findChild<QTableWidget *>(QStringLiteral("table_review"))->rowCount(), 0);
    QVERIFY(survivesInEventLoop([&] { namedButton(review, "backButton")->click(); }));
    QVERIFY(!review);
    QCOMPARE(openScreenClassNames(), QStringList{QStringLiteral("practice_jiexi")});
    QCOMPARE(ExamSession::questionNumber, 1);
}

QTEST_MAIN(tst_practice_results)
#include "tst_practice_results.moc"
