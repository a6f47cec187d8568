// Scoring of a mock-test paper and the cell texts of the score reports and
// review lists, without widgets.

#include "rules/paperscoring.h"
#include "rules/reporttexts.h"
#include "rules/scoretally.h"
#include "store/answercheck.h"
#include "store/appconfig.h"
#include "store/bookstore.h"
#include "store/paperstore.h"
#include "store/questionrecord.h"
#include "store/questionstore.h"
#include "store/recorddatabase.h"
#include "support/fixturebuilder.h"
#include "support/testenvironment.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <array>
#include <memory>

namespace {

using Slots = std::array<int, typeSlotCount>;

// A paper laid out as the bank stores it: 1 essay, 2-13 IR, 14-44 Quant
// (PS on even, DS on odd numbers), 45-80 Verbal (SC, CR, RC in blocks of
// nine); every true answer "A", nothing answered.
QVector<QuestionRecord> standardPaper(int testId)
{
    // The row for question n ends up at index n - 1, which later checks rely on. The layout gives
    // 16 PS and 15 DS from 31 Quant numbers, and each of the four Verbal blocks adds 4 SC, 2 CR
    // and 3 RC, which makes 16, 8 and 12. standardTotals holds these sums, so a change to the
    // layout must be carried over to it.
    QVector<QuestionRecord> rows;
    for (int n = 1; n <= 80; ++n) {
        QuestionRecord q;
        q.rowTestId = testId;
        q.rowQNumber = n;
        q.trueAnswer = QStringLiteral("A");
        if (n == 1) {
            q.questionKind = QStringLiteral("Writing");
            q.questionType = QStringLiteral("WR");
        } else if (n <= 13) {
            q.questionKind = QStringLiteral("IR");
            // The type cycles through six names: question 2 becomes IR-03 and question 13 IR-02.
            // All of them must land in the one IR slot.
            q.questionType = QStringLiteral("IR-0%1").arg(n % 6 + 1);
        } else if (n <= 44) {
            q.questionKind = QStringLiteral("Math");
            q.questionType = n % 2 ? QStringLiteral("DS") : QStringLiteral("PS");
        } else {
            q.questionKind = QStringLiteral("Reading");
            // Question 45 has place 0 and is SC, 49 has place 4 and is CR, 51 has place 6 and is
            // RC, and 54 starts again at 0.
            const int place = (n - 45) % 9;
            q.questionType = place < 4   ? QStringLiteral("SC")
                             : place < 6 ? QStringLiteral("CR")
                                         : QStringLiteral("RC");
        }
        rows << q;
    }
    return rows;
}

void answerAll(QVector<QuestionRecord> &rows, const QString &answer, int from, int to)
{
    // Both ends of the range are included and an earlier answer is overwritten. As the true answer
    // in a standard paper is "A", passing "A" makes the range right and passing another letter
    // makes it wrong.
    for (QuestionRecord &q : rows) {
        if (q.rowQNumber >= from && q.rowQNumber <= to)
            q.personalAnswer = answer;
    }
}

QVector<QuestionRecord> withAnswers(const QHash<int, QPair<QString, QString>> &answers)
{
    // The hash maps a question number to the given answer and the true answer, in that order.
    // Questions not named stay unanswered with "A" as their true answer.
    QVector<QuestionRecord> rows = standardPaper(1);
    for (QuestionRecord &q : rows) {
        if (answers.contains(q.rowQNumber)) {
            q.personalAnswer = answers.value(q.rowQNumber).first;
            q.trueAnswer = answers.value(q.rowQNumber).second;
        }
    }
    return rows;
}

// Slot order RC, CR, SC, DS, PS, IR.
const Slots standardTotals = {12, 8, 16, 15, 16, 12};

} // namespace

// These must stand outside the unnamed namespace, because the macro specialises a Qt template at
// global scope. The alias Slots also keeps the comma of std::array<int, typeSlotCount> from
// splitting the macro's argument.
Q_DECLARE_METATYPE(QVector<QuestionRecord>)
Q_DECLARE_METATYPE(Slots)

class tst_scoring : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> environment;

private slots:
    // QtTest runs this slot once before the others. If it fails, none of the tests run.
    void initTestCase();
    void scoreStoredByScoring_data();
    void scoreStoredByScoring();
    void paperScores_data();
    void paperScores();
    void scoreFormula_data();
    void scoreFormula();
    void answerOutcomes_data();
    void answerOutcomes();
    void storedAnswerKinds_data();
    void storedAnswerKinds();
    void rates_data();
    void rates();
    void unscoredQuestions();
    void independentSlots();

    void timeTexts_data();
    void timeTexts();
    void trueAnswerTexts();
    void reviewCells_data();
    void reviewCells();
    void reportSections_data();
    void reportSections();
    void tabOrders_data();
    void tabOrders();
};

void tst_scoring::initTestCase()
{
    environment = std::make_unique<TestEnvironment>();
    QVERIFY(environment->isValid());
    // The path is global state that both database tests use: they delete and rebuild the file
    // there for each of their rows. The environment is a member so that it lives as long as the
    // tests do.
    AppConfig::recordDbPath = environment->recordDatabasePath();
}

void tst_scoring::scoreStoredByScoring_data()
{
    QTest::addColumn<QString>("access");  // how the records can be reached
    QTest::addColumn<bool>("answered");   // question 14 answered right
    QTest::addColumn<bool>("otherPaper"); // score a paper that has no row
    QTest::addColumn<bool>("rowsRead");
    QTest::addColumn<QString>("total");  // the score the tally shows
    QTest::addColumn<QString>("stored"); // Test.Score of the paper afterwards
    QTest::addColumn<int>("failure");    // RecordFailure of the score's write

    const int none = int(RecordFailure::None);
    // Question 14 is a scored Quant question, so one right answer lifts Quant from 23 to 24 and
    // the total from 200 to 210.
    QTest::newRow("answered paper stored") << "writable" << true << false << true << "210"
                                           << "210" << none;
    QTest::newRow("nothing answered stores the base score") << "writable" << false << false << true << "200"
                                                            << "200" << none;
    // Scoring only needs to read, so the tally is complete and shows 210. Only the write fails,
    // and the stored 650 stays.
    QTest::newRow("read-only records: the old score stays and the failure comes back")
        << "read-only" << true << false << true << "210"
        << "650" << int(RecordFailure::ReadOnly);
    // Without rows there is no score at all, hence the empty total. No write is reported as failed
    // either, so a caller must look at rowsRead and not take the missing failure as proof of a
    // stored score.
    QTest::newRow("unreadable records: nothing written over a real score")
        << "wrong pass phrase" << true << false << false << ""
        << "650" << none;
    // Reading succeeds here and finds nothing, which differs from unreadable records: the base
    // score 200 is shown, but no stored score changes.
    QTest::newRow("unknown paper leaves every stored score") << "writable" << true << true << true << "200"
                                                             << "650" << none;
}

void tst_scoring::scoreStoredByScoring()
{
    QFETCH(QString, access);
    QFETCH(bool, answered);
    QFETCH(bool, otherPaper);
    QFETCH(int, failure);

    // The connection is closed before its file is removed, so that each row starts from a new
    // database and not from the score the row before left behind.
    closeRecordDatabase();
    QFile::remove(AppConfig::recordDbPath);
    FixtureBuilder::Paper paper;
    {
        // The builder lives only in this block, so it is gone before the code under test connects
        // to the same file.
        FixtureBuilder bank(AppConfig::recordDbPath, environment->passPhrase());
        FixtureBuilder::PaperOptions options;
        // 650 cannot come out of scoring the papers built here, so finding it afterwards proves
        // that nothing was written.
        options.score = QStringLiteral("650");
        if (answered)
            options.questions.insert(14, {{"PersonalAnswer", "B"}, {"TrueAnswer", "B@D"}});
        paper = bank.addPaper(QStringLiteral("Paper A"), options);
        QVERIFY2(bank.ok(), qPrintable(bank.error()));
    }

    // The file was encrypted with the environment's phrase above. Only the phrase used for the
    // connection is changed, so the records exist but cannot be read.
    AppConfig::dbPassPhrase = access == QLatin1String("wrong pass phrase")
                                  ? QStringLiteral("not the pass phrase")
                                  : environment->passPhrase();
    connectRecordDatabase();
    // Qt reads connect options when a connection is opened, so they have to be set before scoring
    // runs its first query.
    if (access == QLatin1String("read-only"))
        AppConfig::database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    const PaperScoring scoring = scoreAndStorePaper(otherPaper ? paper.testId + 100 : paper.testId);
    closeRecordDatabase();
    // The phrase is global, so it is put back before the first check: a failing check leaves the
    // function at once.
    AppConfig::dbPassPhrase = environment->passPhrase();

    // QTEST compares with the current row's column of that name, which is why these columns are
    // not fetched above.
    QTEST(scoring.rowsRead, "rowsRead");
    // All 80 rows come back, essay and unscored questions included. An unknown paper is read
    // without error and has none.
    QCOMPARE(scoring.rows.size(), scoring.rowsRead && !otherPaper ? 80 : 0);
    QTEST(scoring.tally.totalScoreText, "total");
    // As a bool the write result is true when there is no failure, and this includes the row where
    // no write took place.
    QCOMPARE(bool(scoring.scoreWrite), failure == int(RecordFailure::None));
    QCOMPARE(int(scoring.scoreWrite.failure), failure);
    // The score is read back through a fresh builder with the right phrase, so the check does not
    // depend on the connection or the options the scoring used.
    FixtureBuilder stored(AppConfig::recordDbPath, environment->passPhrase());
    QTEST(stored.scalar(QStringLiteral("select Score from Test where TestId = ?"), {paper.testId}).toString(),
          "stored");
}

void tst_scoring::paperScores_data()
{
    // The three slot columns must add up to the type totals for each slot. The score texts follow
    // from the scored questions only, so the two groups of columns can change independently.
    QTest::addColumn<QVector<QuestionRecord>>("rows");
    QTest::addColumn<Slots>("correct");
    QTest::addColumn<Slots>("wrong");
    QTest::addColumn<Slots>("notAnswered");
    QTest::addColumn<QString>("ir");
    QTest::addColumn<QString>("quant");
    QTest::addColumn<QString>("verbal");
    QTest::addColumn<QString>("total");

    const Slots none = {0, 0, 0, 0, 0, 0};
    QVector<QuestionRecord> rows = standardPaper(1);
    QTest::newRow("none answered") << rows << none << none << standardTotals << "0"
                                   << "23"
                                   << "19"
                                   << "200";
    // Of 12 IR, 31 Quant and 36 Verbal questions 4, 3 and 4 are unscored. That leaves 8, 28 and 32
    // right answers, which give "8", 23 + 28 = 51 and 19 + 32 = 51.
    answerAll(rows, QStringLiteral("A"), 1, 80);
    QTest::newRow("all right") << rows << standardTotals << none << none << "8"
                               << "51"
                               << "51"
                               << "800";
    // The same rows are used again, and "B" replaces each "A". Wrong answers cost nothing: the
    // scores equal those of an unanswered paper.
    answerAll(rows, QStringLiteral("B"), 1, 80);
    QTest::newRow("all wrong") << rows << none << standardTotals << none << "0"
                               << "23"
                               << "19"
                               << "200";

    // 10 scored Quant and 15 scored Verbal right, the rest wrong or open.
    rows = standardPaper(1);
    answerAll(rows, QStringLiteral("A"), 14, 24); // 21 is unscored: 10 scored
    answerAll(rows, QStringLiteral("C"), 25, 30);
    answerAll(rows, QStringLiteral("A"), 45, 60); // 52 and 59 unscored: 14 scored
    answerAll(rows, QStringLiteral("A"), 61, 61); // 15
    // The slots count the unscored questions too: 14-24 holds 6 PS and 5 DS, and 45-61 holds 8 SC,
    // 4 CR and 5 RC. The scores use 10 and 15 instead: 23 + 10 = 33, 19 + 15 = 34, and 200 + 10 *
    // (10 + 15) = 450.
    QTest::newRow("mixed") << rows << Slots{5, 4, 8, 5, 6, 0} << Slots{0, 0, 0, 3, 3, 0}
                           << Slots{7, 4, 8, 7, 7, 12} << "0"
                           << "33"
                           << "34"
                           << "450";

    // A right answer to a left-out question changes its type's figures only.
    for (int n : {4, 7, 10, 13, 21, 29, 37, 52, 59, 66, 73}) {
        // The paper is rebuilt for each number, so exactly one question is answered in each row.
        rows = standardPaper(1);
        answerAll(rows, QStringLiteral("A"), n, n);
        const QuestionRecord &q = rows.at(n - 1);
        Slots correct = none;
        Slots open = standardTotals;
        // IR is recognised by its kind because its types are IR-01 to IR-06. The other types are
        // compared by name, and what is left is RC.
        const int slot = q.questionKind == QLatin1String("IR")   ? int(TypeSlot::IR)
                         : q.questionType == QLatin1String("PS") ? int(TypeSlot::PS)
                         : q.questionType == QLatin1String("DS") ? int(TypeSlot::DS)
                         : q.questionType == QLatin1String("SC") ? int(TypeSlot::SC)
                         : q.questionType == QLatin1String("CR") ? int(TypeSlot::CR)
                                                                 : int(TypeSlot::RC);
        correct[slot] = 1;
        open[slot] -= 1;
        QTest::addRow("left-out %d right", n) << rows << correct << none << open << "0"
                                              << "23"
                                              << "19"
                                              << "200";
    }

    // Questions 14 and 3 are right, while 16, 2 and 45 are wrong. "1" is only the start of "10",
    // "Y;N" lacks its third part, and "a" differs from "A" in case. PS and IR therefore have one
    // right and one wrong each, SC has one wrong, and Quant becomes 24.
    rows = withAnswers({{14, {QStringLiteral("1/4"), QStringLiteral("0.25@1/4")}},
                        {16, {QStringLiteral("1"), QStringLiteral("10")}},
                        {2, {QStringLiteral("Y;N"), QStringLiteral("Y;N;Y")}},
                        {3, {QStringLiteral("Y;N;Y"), QStringLiteral("Y;N;Y")}},
                        {45, {QStringLiteral("a"), QStringLiteral("A")}}});
    QTest::newRow("alternative, substring, partial IR, letter case")
        << rows << Slots{0, 0, 0, 0, 1, 1} << Slots{0, 0, 1, 0, 1, 1} << Slots{12, 8, 15, 15, 14, 10} << "1"
        << "24"
        << "19"
        << "210";

    // The answer equals the true answer, so a comparison would call it right. The row must be left
    // out because of what it is, not because it is unanswered.
    rows = withAnswers({{1, {QStringLiteral("My essay"), QStringLiteral("My essay")}}});
    QTest::newRow("essay row counts nowhere") << rows << none << none << standardTotals << "0"
                                              << "23"
                                              << "19"
                                              << "200";

    rows = standardPaper(1);
    QVector<QuestionRecord> other = standardPaper(2);
    // The second paper is answered perfectly, so one of its rows slipping into paper 1 would raise
    // the figures.
    answerAll(other, QStringLiteral("A"), 1, 80);
    rows += other;
    QTest::newRow("rows of another paper") << rows << none << none << standardTotals << "0"
                                           << "23"
                                           << "19"
                                           << "200";

    // The base scores do not depend on rows being present. Only the slot counts fall to zero.
    QTest::newRow("no rows") << QVector<QuestionRecord>() << none << none << none << "0"
                             << "23"
                             << "19"
                             << "200";
}

void tst_scoring::paperScores()
{
    QFETCH(QVector<QuestionRecord>, rows);
    QFETCH(Slots, correct);
    QFETCH(Slots, wrong);
    QFETCH(Slots, notAnswered);

    // Paper 1 is asked for in each row, and the slots are compared one by one with the
    // hand-counted figures.
    const ScoreTally tally = scoreMockPaper(rows, 1);
    for (int s = 0; s < typeSlotCount; ++s) {
        QCOMPARE(tally.correctCount[s], correct[s]);
        QCOMPARE(tally.wrongCount[s], wrong[s]);
        QCOMPARE(tally.notAnswered[s], notAnswered[s]);
        // Each counted question falls into exactly one of the three outcomes, so the total must
        // equal their sum. The rate is taken over this total, with unanswered questions included.
        QCOMPARE(tally.totalCount[s], correct[s] + wrong[s] + notAnswered[s]);
        QCOMPARE(tally.rateText[s], correctRateText(correct[s], tally.totalCount[s]));
    }
    QTEST(tally.irScoreText, "ir");
    QTEST(tally.quantScoreText, "quant");
    QTEST(tally.verbalScoreText, "verbal");
    QTEST(tally.totalScoreText, "total");
}

void tst_scoring::scoreFormula_data()
{
    // The score rises by one for each right answer from 23 in Quant and 19 in Verbal, up to 51 in
    // both. The total is 200 plus ten for each right Quant or Verbal answer: 10 and 15 give 450,
    // and 28 and 0 give 480. IR does not enter the total.
    QTest::addColumn<int>("quantRight");
    QTest::addColumn<int>("verbalRight");
    QTest::addColumn<int>("irRight");
    QTest::addColumn<QString>("quant");
    QTest::addColumn<QString>("verbal");
    QTest::addColumn<QString>("total");

    QTest::newRow("0/0") << 0 << 0 << 0 << "23"
                         << "19"
                         << "200";
    QTest::newRow("10/15") << 10 << 15 << 3 << "33"
                           << "34"
                           << "450";
    QTest::newRow("28/0") << 28 << 0 << 8 << "51"
                          << "19"
                          << "480";
    QTest::newRow("0/32") << 0 << 32 << 0 << "23"
                          << "51"
                          << "520";
    QTest::newRow("28/32") << 28 << 32 << 8 << "51"
                           << "51"
                           << "800";
}

void tst_scoring::scoreFormula()
{
    QFETCH(int, quantRight);
    QFETCH(int, verbalRight);
    QFETCH(int, irRight);

    // The first scored questions of each section answered right.
    QVector<QuestionRecord> rows = standardPaper(1);
    int quant = 0, verbal = 0, ir = 0;
    for (QuestionRecord &q : rows) {
        // Answering an unscored question would use up one of the wanted answers without raising
        // the raw score. Of the first ten Quant questions, 14-23, number 21 would count for
        // nothing and leave 9.
        if (isUnscoredQuestion(q.rowQNumber))
            continue;
        // The pointer selects the counter of the question's section. It is null for the essay,
        // which is why count is tested before it is dereferenced below.
        int *count = q.questionKind == QLatin1String("Math")      ? &quant
                     : q.questionKind == QLatin1String("Reading") ? &verbal
                     : q.questionKind == QLatin1String("IR")      ? &ir
                                                                  : nullptr;
        const int wanted = count == &quant ? quantRight : count == &verbal ? verbalRight : irRight;
        if (count && *count < wanted) {
            q.personalAnswer = q.trueAnswer;
            ++*count;
        }
    }
    const ScoreTally tally = scoreMockPaper(rows, 1);
    // The raw counts are checked first, so that a wrong scaled score can be told from a wrong
    // count. IR is shown unscaled, and its text is the raw count itself.
    QCOMPARE(tally.rawQuant, quantRight);
    QCOMPARE(tally.rawVerbal, verbalRight);
    QCOMPARE(tally.rawIR, irRight);
    QCOMPARE(tally.irScoreText, QString::number(irRight));
    QTEST(tally.quantScoreText, "quant");
    QTEST(tally.verbalScoreText, "verbal");
    QTEST(tally.totalScoreText, "total");
}

void tst_scoring::answerOutcomes_data()
{
    // The answer must equal one of the alternatives between the '@' signs as a whole. "B" and "D"
    // both match "B@D", but "BD" matches neither. Case matters, and the beginning of an accepted
    // answer is not enough.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("trueAnswer");
    QTest::addColumn<int>("outcome");

    const int open = int(AnswerOutcome::Unanswered), right = int(AnswerOutcome::Right),
              wrong = int(AnswerOutcome::Wrong);
    QTest::newRow("B against B@D") << "B"
                                   << "B@D" << right;
    QTest::newRow("D against B@D") << "D"
                                   << "B@D" << right;
    QTest::newRow("BD against B@D") << "BD"
                                    << "B@D" << wrong;
    QTest::newRow("b against B") << "b"
                                 << "B" << wrong;
    QTest::newRow("1 against 10") << "1"
                                  << "10" << wrong;
    QTest::newRow("0.2 against 0.25") << "0.2"
                                      << "0.25" << wrong;
    QTest::newRow("partial IR") << "Y;N"
                                << "Y;N;Y" << wrong;
    QTest::newRow("whole IR") << "Y;N;Y"
                              << "Y;N;Y" << right;
    QTest::newRow("accepted alternative") << "1/4"
                                          << "0.25@1/4" << right;
    QTest::newRow("empty") << ""
                           << "B" << open;
    // An empty answer is open even when the true answer is empty too, so the emptiness test has to
    // come before the comparison.
    QTest::newRow("empty against empty") << ""
                                         << "" << open;
}

void tst_scoring::answerOutcomes()
{
    QFETCH(QString, answer);
    QFETCH(QString, trueAnswer);
    QTEST(int(answerOutcome(answer, trueAnswer)), "outcome");
}

void tst_scoring::storedAnswerKinds_data()
{
    // The type inside the QVariant decides how SQLite stores the bound value: a QByteArray becomes
    // a BLOB, a qint64 an INTEGER, a double a REAL and a string TEXT.
    QTest::addColumn<QVariant>("answer");
    QTest::addColumn<QVariant>("trueAnswer");
    QTest::addColumn<QString>("kinds"); // what SQLite holds for the two, unconverted
    QTest::addColumn<bool>("correct");

    QTest::newRow("answer as a BLOB") << QVariant(QByteArray("A")) << QVariant("A") << "blob text" << true;
    // "@A" has an empty first alternative, which an empty answer would match in a plain
    // comparison. It must still not count as right.
    QTest::newRow("empty BLOB against an empty alternative")
        << QVariant(QByteArray("")) << QVariant("@A") << "blob text" << false;
    QTest::newRow("true answer as a BLOB")
        << QVariant("B") << QVariant(QByteArray("A@B")) << "text blob" << true;
    // The length 3 is needed, since the constructor would otherwise stop at the NUL and hold only
    // "A". The full value then differs from "A", so a comparison that ends at the NUL would
    // wrongly call it right.
    QTest::newRow("BLOB holding a NUL")
        << QVariant(QByteArray("A\0B", 3)) << QVariant("A") << "blob text" << false;
    QTest::newRow("integer true answer") << QVariant("1") << QVariant(qint64(1)) << "text integer" << true;
    QTest::newRow("integer not a prefix") << QVariant("1") << QVariant(qint64(10)) << "text integer" << false;
    QTest::newRow("integer answer among alternatives")
        << QVariant(qint64(10)) << QVariant("1@10") << "integer text" << true;
    // The number is compared in SQLite's text form, where a real 1 reads "1.0" and not "1". In the
    // same way 1e20 in the last row reads "1.0e+20", and code that formats numbers its own way
    // would disagree.
    QTest::newRow("real true answer") << QVariant("1.0") << QVariant(1.0) << "text real" << true;
    QTest::newRow("real answer among alternatives")
        << QVariant(0.25) << QVariant("0.25@1/4") << "real text" << true;
    QTest::newRow("large real") << QVariant("1.0e+20") << QVariant(1e20) << "text real" << true;
}

// However a value is stored, the database's judgement (the lists' figures,
// the books) and the screens' (a question as the store reads it) agree.
void tst_scoring::storedAnswerKinds()
{
    QFETCH(QVariant, answer);
    QFETCH(QVariant, trueAnswer);
    QFETCH(QString, kinds);
    QFETCH(bool, correct);

    closeRecordDatabase();
    QFile::remove(AppConfig::recordDbPath);
    AppConfig::dbPassPhrase = environment->passPhrase();
    FixtureBuilder::Paper paper;
    {
        FixtureBuilder bank(AppConfig::recordDbPath, environment->passPhrase());
        // As values of a query, with no column type to convert them.
        const QString judged = answerCorrectSql(QStringLiteral("a"), QStringLiteral("t"));
        QSqlQuery query(bank.database());
        // Result column 0 shows the storage types, column 1 the database's verdict, and columns 2
        // and 3 return the raw values. The kinds are checked first, because a converted value
        // would make the row test something else.
        QVERIFY(query.prepare(
            QStringLiteral("select typeof(a) || ' ' || typeof(t), %1, a, t from (select ? as a, ? as t)")
                .arg(judged)));
        query.addBindValue(answer);
        query.addBindValue(trueAnswer);
        QVERIFY2(query.exec() && query.next(), qPrintable(query.lastError().text()));
        QCOMPARE(query.value(0).toString(), kinds);
        QCOMPARE(query.value(1).toInt(), correct ? 1 : 0);
        // The same two values now take the screens' way, converted to text first and then
        // compared, and must get the same verdict.
        QCOMPARE(isAnswerCorrect(storedAnswerText(query.value(2)), storedAnswerText(query.value(3))),
                 correct);
        // This ends the select before the same builder goes on to write a paper.
        query.finish();

        // In a paper's question row, answered and once answered wrong.
        FixtureBuilder::PaperOptions options;
        // No other question is answered, so the paper's counts below come from question 30 alone.
        // The earlier wrong attempt makes it a candidate for the wrong book.
        options.questions.insert(30, {{"PersonalAnswer", answer},
                                      {"TrueAnswer", trueAnswer},
                                      {"Answered", QStringLiteral("已做")},
                                      {"Wrong", QStringLiteral("1")}});
        paper = bank.addPaper(QStringLiteral("Paper A"), options);
        QVERIFY2(bank.ok(), qPrintable(bank.error()));
    }

    connectRecordDatabase();
    const RecordRead<QuestionRecord> question =
        QuestionStore::loadQuestion(QuestionTable::Mock, paper.testId, 30);
    const PaperCounts counts = *PaperStore::readPaperCounts(paper.testId);
    const QVector<BookEntry> wrongBook = BookStore::listBook(QuestionTable::Mock, BookKind::Wrong).value;
    // The results are already held in local objects, so the connection can be closed before the
    // checks, which may leave the function early.
    closeRecordDatabase();
    QVERIFY(question);
    QCOMPARE(isAnswerCorrect(question->personalAnswer, question->trueAnswer), correct);
    // The count follows the mark and not the answer text, since it is 1 even in the row with the
    // empty BLOB.
    QCOMPARE(counts.answered, 1);
    QCOMPARE(counts.correct, correct ? 1 : 0);
    const bool listed = std::any_of(wrongBook.begin(), wrongBook.end(), [&paper](const BookEntry &entry) {
        return entry.answerId == paper.answerIds.value(30);
    });
    // A right answer takes the question out of the wrong book although its Wrong value is still
    // "1".
    QCOMPARE(listed, !correct);
}

void tst_scoring::rates_data()
{
    // The percentage is cut to a whole number and not rounded, and ".0" is added as text: 2 of 3
    // is 66.67 and gives "66.0", 7 of 8 is 87.5 and gives "87.0". A total of 0 gives "0.0" without
    // a division.
    QTest::addColumn<int>("correct");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("text");

    QTest::newRow("no questions") << 0 << 0 << "0.0";
    QTest::newRow("none right") << 0 << 5 << "0.0";
    QTest::newRow("1 of 3") << 1 << 3 << "33.0";
    QTest::newRow("2 of 3") << 2 << 3 << "66.0";
    QTest::newRow("3 of 3") << 3 << 3 << "100.0";
    QTest::newRow("7 of 8") << 7 << 8 << "87.0";
}

void tst_scoring::rates()
{
    QFETCH(int, correct);
    QFETCH(int, total);
    QTEST(correctRateText(correct, total), "text");
}

void tst_scoring::unscoredQuestions()
{
    QList<int> unscored;
    // The range goes past both ends of the 80-question paper, to show that numbers outside it are
    // not reported as unscored. The eleven hits are what reduces the sections to 8, 28 and 32
    // scored questions.
    for (int n = -1; n <= 90; ++n) {
        if (isUnscoredQuestion(n))
            unscored << n;
    }
    QCOMPARE(unscored, (QList<int>{4, 7, 10, 13, 21, 29, 37, 52, 59, 66, 73}));
}

void tst_scoring::independentSlots()
{
    // A practice row of kind IR and type PS counts in both rows; a row of
    // no known type counts nowhere.
    QuestionRecord both;
    both.rowTestId = 3;
    both.questionKind = QStringLiteral("IR");
    both.questionType = QStringLiteral("PS");
    both.personalAnswer = QStringLiteral("C");
    both.trueAnswer = QStringLiteral("A@C");
    QuestionRecord unknown = both;
    unknown.questionKind = QStringLiteral("Reading");
    unknown.questionType = QStringLiteral("XX");
    // The two rows make three possible matches but fill only the last two slots, PS and IR, with
    // "C" accepted as the second alternative of "A@C".
    const ScoreTally tally = tallyQuestionTypes({both, unknown}, 3);
    QCOMPARE(tally.totalCount, (Slots{0, 0, 0, 0, 1, 1}));
    QCOMPARE(tally.correctCount, (Slots{0, 0, 0, 0, 1, 1}));
    QCOMPARE(tally.rateText[int(TypeSlot::PS)], QStringLiteral("100.0"));
    QCOMPARE(tally.rateText[int(TypeSlot::RC)], QStringLiteral("0.0"));
    // Tallying types computes no scores, so the total text stays empty and does not show the base
    // score 200.
    QCOMPARE(tally.totalScoreText, QString());
}

void tst_scoring::timeTexts_data()
{
    // A part that is zero is written "00" and other values are not padded: 65 gives "1:5" and 60
    // gives "1:00". Minutes do not roll over into hours, and a negative time reads like zero. The
    // running clock writes zero differently, as "0:0".
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");

    QTest::newRow("0") << 0 << "00:00";
    QTest::newRow("5") << 5 << "00:5";
    QTest::newRow("60") << 60 << "1:00";
    QTest::newRow("65") << 65 << "1:5";
    QTest::newRow("125") << 125 << "2:5";
    QTest::newRow("600") << 600 << "10:00";
    QTest::newRow("3600") << 3600 << "60:00";
    QTest::newRow("negative") << -7 << "00:00";
}

void tst_scoring::timeTexts()
{
    QFETCH(int, seconds);
    QTEST(ReportTexts::timeText(seconds), "text");
}

void tst_scoring::trueAnswerTexts()
{
    // Each '@' becomes " or ", also with more than two alternatives. The ';' joins the parts of
    // one single answer and is left alone.
    QCOMPARE(ReportTexts::trueAnswerText(QStringLiteral("B@D")), QStringLiteral("B or D"));
    QCOMPARE(ReportTexts::trueAnswerText(QStringLiteral("0.25@1/4@.25")),
             QStringLiteral("0.25 or 1/4 or .25"));
    QCOMPARE(ReportTexts::trueAnswerText(QStringLiteral("Y;N")), QStringLiteral("Y;N"));
}

void tst_scoring::reviewCells_data()
{
    // An empty mark becomes "Not Seen", the usual mark becomes an empty status, and another mark
    // is shown as it is. The correct answer appears only when the status is empty and an answer
    // was given, so a question left open does not reveal it. It comes back in its stored form,
    // "B@D".
    QTest::addColumn<QString>("answered");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("correct");

    QTest::newRow("never shown") << ""
                                 << "B"
                                 << "Not Seen"
                                 << "";
    QTest::newRow("shown, no answer") << "已做"
                                      << ""
                                      << ""
                                      << "";
    QTest::newRow("shown, answered") << "已做"
                                     << "B"
                                     << ""
                                     << "B@D";
    QTest::newRow("other mark kept") << "x"
                                     << "B"
                                     << "x"
                                     << "";
}

void tst_scoring::reviewCells()
{
    QFETCH(QString, answered);
    QFETCH(QString, answer);
    // The second function takes the status text made by the first, not the stored mark, so the two
    // have to be called in this order.
    const QString status = ReportTexts::reviewStatus(answered);
    QTEST(status, "status");
    QTEST(ReportTexts::reviewCorrectAnswer(status, answer, QStringLiteral("B@D")), "correct");
}

void tst_scoring::reportSections_data()
{
    // An IR type is recognised by its beginning: IR-RC-01 belongs to IR although it contains RC.
    // Case matters, so "ps" belongs to no section, and neither does an empty type.
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("section");

    using S = ReportTexts::ReportSection;
    QTest::newRow("WR") << "WR" << int(S::Writing);
    QTest::newRow("IR-04") << "IR-04" << int(S::IR);
    QTest::newRow("IR-RC-01") << "IR-RC-01" << int(S::IR);
    QTest::newRow("PS") << "PS" << int(S::Quant);
    QTest::newRow("DS") << "DS" << int(S::Quant);
    QTest::newRow("SC") << "SC" << int(S::Verbal);
    QTest::newRow("CR") << "CR" << int(S::Verbal);
    QTest::newRow("RC") << "RC" << int(S::Verbal);
    QTest::newRow("ps") << "ps" << int(S::None);
    QTest::newRow("empty") << "" << int(S::None);
}

void tst_scoring::reportSections()
{
    QFETCH(QString, type);
    QTEST(int(ReportTexts::reportSectionOf(type)), "section");
}

void tst_scoring::tabOrders_data()
{
    // The numbers are the ReportSection values in tab order, so reordering that enum changes what
    // is expected here. Order 2 is order 1 reversed, and a kind other than the three gives no
    // tabs.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<int>>("tabs");

    QTest::newRow("1") << "1" << QList<int>{0, 1, 2, 3};
    QTest::newRow("2") << "2" << QList<int>{3, 2, 1, 0};
    QTest::newRow("3") << "3" << QList<int>{2, 3, 1, 0};
    QTest::newRow("other") << "4" << QList<int>{};
    QTest::newRow("empty") << "" << QList<int>{};
}

void tst_scoring::tabOrders()
{
    QFETCH(QString, kind);
    QList<int> tabs;
    // The sections are turned into ints because the table stores the expected order as QList<int>.
    for (const ReportTexts::ReportSection section : ReportTexts::reportTabOrder(kind))
        tabs << int(section);
    QTEST(tabs, "tabs");
}

// Unlike a test of plain values, this one opens databases, and Qt's SQL drivers are plugins that
// need an application object.
QTEST_MAIN(tst_scoring)
#include "tst_scoring.moc"
