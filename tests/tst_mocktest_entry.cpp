#include "app/uistate.h"
#include "mocktest/examdialog.h"
#include "mocktest/instructionpages.h"
#include "mocktest/paperfigures.h"
#include "mocktest/redoorder.h"

#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSet>
#include <QtTest>

Q_DECLARE_METATYPE(PaperButtons)
Q_DECLARE_METATYPE(RedoRow)

namespace {

// The 80 rows of a complete paper; `passages` lists the questions that
// belong to a reading passage.
QVector<RedoRow> paperRows(const QSet<int> &passages)
{
    QVector<RedoRow> rows;
    for (int q = 1; q <= 80; ++q)
        rows.append({q, passages.contains(q) ? 1000 + q / 5 : 0});
    return rows;
}

QVector<int> numbers(const QString &text)
{
    QVector<int> values;
    for (const QString &part : text.split(QLatin1Char(',')))
        values.append(part.toInt());
    return values;
}

bool isPermutationOf(QVector<int> values, int first, int last)
{
    std::sort(values.begin(), values.end());
    if (values.size() != last - first + 1)
        return false;
    for (int i = 0; i < values.size(); ++i) {
        if (values[i] != first + i)
            return false;
    }
    return true;
}

} // namespace

class tst_mocktest_entry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void paperFigures_data();
    void paperFigures();
    void answerCheckInTally_data();
    void answerCheckInTally();
    void tallyKeepsAnyTestId();
    void scoreText_data();
    void scoreText();

    void redoOrderProperties_data();
    void redoOrderProperties();
    void redoOrderOfIncompletePaper_data();
    void redoOrderOfIncompletePaper();

    void examDialogSize_data();
    void examDialogSize();
    void endDialogLayout();

    void sectionPages_data();
    void sectionPages();
    void generalPages();
};

void tst_mocktest_entry::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    UiState::screenWidth = 1366;
    UiState::screenHeight = 728;
}

void tst_mocktest_entry::paperFigures_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("answered");
    QTest::addColumn<int>("correct");
    QTest::addColumn<QString>("score");
    QTest::addColumn<double>("progress");
    QTest::addColumn<int>("barValue");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<PaperButtons>("buttons");

    QTest::newRow("untouched") << 80 << 0 << 0 << "" << 0.0 << 0 << "0.0" << PaperButtons::StartOnly;
    QTest::newRow("79 of 80 shown") << 80 << 79 << 40 << "" << 98.8 << 98 << "50.6"
                                    << PaperButtons::ContinueAndRedo;
    QTest::newRow("all shown, no score") << 80 << 80 << 79 << "0" << 100.0 << 100 << "100.0"
                                         << PaperButtons::BrowseRedoReport;
    QTest::newRow("scored, few shown") << 80 << 3 << 2 << "650" << 100.0 << 100 << "2.5"
                                       << PaperButtons::BrowseRedoReport;
    QTest::newRow("rounds up to done") << 2000 << 1999 << 0 << "" << 100.0 << 100 << "0.0"
                                       << PaperButtons::BrowseRedoReport;
    QTest::newRow("no rows") << 0 << 0 << 0 << "" << 0.0 << 0 << "0.0" << PaperButtons::StartOnly;
    QTest::newRow("essay only") << 1 << 1 << 0 << "" << 100.0 << 100 << "0.0"
                                << PaperButtons::BrowseRedoReport;
    QTest::newRow("one shown of 80") << 80 << 1 << 0 << "abc" << 1.3 << 1 << "0.0"
                                     << PaperButtons::ContinueAndRedo;
}

void tst_mocktest_entry::paperFigures()
{
    QFETCH(int, total);
    QFETCH(int, answered);
    QFETCH(int, correct);
    QFETCH(QString, score);
    QFETCH(double, progress);
    QFETCH(int, barValue);
    QFETCH(QString, rate);
    QFETCH(PaperButtons, buttons);

    PaperCounts counts;
    counts.total = total;
    counts.answered = answered;
    counts.correct = correct;
    const double shown = paperProgress(counts, paperScore(score));
    QCOMPARE(shown, progress);
    QCOMPARE(int(shown), barValue);
    QCOMPARE(correctRateText(counts), rate);
    QCOMPARE(paperButtonsFor(shown), buttons);
}

void tst_mocktest_entry::answerCheckInTally_data()
{
    QTest::addColumn<QString>("personal");
    QTest::addColumn<QString>("truth");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("counted");

    QTest::newRow("same letter") << "B" << "B" << "PS" << true;
    QTest::newRow("other letter") << "A" << "B" << "PS" << false;
    QTest::newRow("essay, both empty") << "" << "" << "WR" << false;
    QTest::newRow("essay with equal text") << "x" << "x" << "WR" << false;
    QTest::newRow("empty answer, empty truth") << "" << "" << "PS" << false;
    QTest::newRow("accepted alternative") << "1/4" << "0.25@1/4" << "PS" << true;
    QTest::newRow("whole field with separator") << "0.25@1/4" << "0.25@1/4" << "PS" << false;
    QTest::newRow("part of a number") << "1" << "10" << "PS" << false;
    QTest::newRow("partial composite") << "Y;N" << "Y;N;Y" << "IR-04" << false;
}

void tst_mocktest_entry::answerCheckInTally()
{
    QFETCH(QString, personal);
    QFETCH(QString, truth);
    QFETCH(QString, type);
    QFETCH(bool, counted);

    PaperTally tally;
    addQuestionRow(tally, 7, QStringLiteral("已做"), personal, truth, type);
    QCOMPARE(tally.value(7).correct, counted ? 1 : 0);
    QCOMPARE(tally.value(7).total, 1);
    QCOMPARE(tally.value(7).answered, 1);
}

void tst_mocktest_entry::tallyKeepsAnyTestId()
{
    PaperTally tally;
    const int ids[] = {0, 9999, 10000, 123456789, -4};
    for (int id : ids) {
        addQuestionRow(tally, id, QStringLiteral("已做"), QStringLiteral("A"), QStringLiteral("A"),
                       QStringLiteral("PS"));
        addQuestionRow(tally, id, QString(), QString(), QStringLiteral("A"), QStringLiteral("PS"));
    }
    QCOMPARE(tally.size(), 5);
    for (int id : ids) {
        QCOMPARE(tally.value(id).total, 2);
        QCOMPARE(tally.value(id).answered, 1);
        QCOMPARE(tally.value(id).correct, 1);
    }
    QCOMPARE(tally.value(42).total, 0);
}

void tst_mocktest_entry::scoreText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("score");
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("number") << "650" << 650;
    QTest::newRow("spaces") << " 700 " << 700;
    QTest::newRow("words") << "n/a" << 0;
    QTest::newRow("decimal") << "650.5" << 0;
}

void tst_mocktest_entry::scoreText()
{
    QFETCH(QString, text);
    QFETCH(int, score);
    QCOMPARE(paperScore(text), score);
}

void tst_mocktest_entry::redoOrderProperties_data()
{
    QTest::addColumn<QSet<int>>("passages");
    QTest::addColumn<quint32>("seed");

    const QSet<int> none;
    const QSet<int> some = {14, 20, 45, 46, 47, 60, 61, 62, 63, 80};
    QSet<int> allVerbal;
    for (int q = 45; q <= 80; ++q)
        allVerbal.insert(q);
    for (quint32 seed : {1u, 2u, 77u, 4096u}) {
        QTest::addRow("no passages, seed %u", seed) << none << seed;
        QTest::addRow("some passages, seed %u", seed) << some << seed;
    }
    QTest::addRow("all verbal in passages") << allVerbal << 5u;
}

void tst_mocktest_entry::redoOrderProperties()
{
    QFETCH(QSet<int>, passages);
    QFETCH(quint32, seed);

    QRandomGenerator random(seed);
    const QVector<int> all = numbers(buildRedoOrderText(paperRows(passages), random));
    QCOMPARE(all.size(), 243);

    const QVector<int> one = all.mid(0, 81);
    const QVector<int> two = all.mid(81, 81);
    const QVector<int> three = all.mid(162, 81);
    for (int i = 0; i <= 13; ++i)
        QCOMPARE(one[i], i);
    const QVector<int> quant = one.mid(14, 31);
    const QVector<int> verbal = one.mid(45, 36);
    QVERIFY(isPermutationOf(quant, 14, 44));
    QVERIFY(isPermutationOf(verbal, 45, 80));
    for (int q = 45; q <= 80; ++q) {
        if (passages.contains(q))
            QCOMPARE(verbal[q - 45], q);
    }

    QCOMPARE(two[0], 0);
    QCOMPARE(two.mid(1, 36), verbal);
    QCOMPARE(two.mid(37, 31), quant);
    QCOMPARE(two[80], 1);
    QCOMPARE(three[0], 0);
    QCOMPARE(three.mid(1, 31), quant);
    QCOMPARE(three.mid(32, 36), verbal);
    QCOMPARE(three[80], 1);
    for (int q = 2; q <= 13; ++q) {
        QCOMPARE(two[66 + q], q);
        QCOMPARE(three[66 + q], q);
    }

    // A paper of passages only keeps its Verbal order.
    if (passages.size() > 30) {
        for (int q = 45; q <= 80; ++q)
            QCOMPARE(verbal[q - 45], q);
    }
}

void tst_mocktest_entry::redoOrderOfIncompletePaper_data()
{
    QTest::addColumn<QVector<RedoRow>>("rows");

    QVector<RedoRow> missing = paperRows({});
    missing.removeAt(30);
    QVector<RedoRow> doubled = paperRows({});
    doubled[40].qNumber = 40;
    QVector<RedoRow> outOfRange = paperRows({});
    outOfRange.append({81, 0});
    QVector<RedoRow> shuffled = paperRows({});
    std::swap(shuffled[3], shuffled[70]);

    QTest::newRow("no rows") << QVector<RedoRow>();
    QTest::newRow("79 rows") << missing;
    QTest::newRow("a number twice") << doubled;
    QTest::newRow("question 81") << outOfRange;
    QTest::newRow("stored out of order but complete") << shuffled;
}

void tst_mocktest_entry::redoOrderOfIncompletePaper()
{
    QFETCH(QVector<RedoRow>, rows);
    QRandomGenerator random(3);
    const QString text = buildRedoOrderText(rows, random);
    const bool complete = QString::fromLatin1(QTest::currentDataTag()).startsWith(QLatin1String("stored"));
    if (complete)
        QCOMPARE(text.count(QLatin1Char(',')), 242);
    else
        QCOMPARE(text, QStringLiteral("1"));
}

void tst_mocktest_entry::examDialogSize_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<QSize>("size");
    QTest::newRow("1920x1040") << 1920 << 1040 << QSize(619, 346);
    QTest::newRow("1366x728") << 1366 << 728 << QSize(440, 242);
    QTest::newRow("800x600") << 800 << 600 << QSize(258, 200);
    QTest::newRow("nothing known") << 0 << 0 << QSize(0, 0);
}

void tst_mocktest_entry::examDialogSize()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(QSize, size);
    QCOMPARE(ExamDialog::sizeFor(w, h), size);
}

void tst_mocktest_entry::endDialogLayout()
{
    QPointer<ExamDialog> end = ExamDialog::createEndDialog();
    QCOMPARE(end->size(), QSize(440, 242));
    QVERIFY(end->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(end->yesButton()->text(), QStringLiteral("YES"));
    QCOMPARE(end->noButton()->text(), QStringLiteral("NO"));
    QVERIFY(!end->closeButton());
    bool asked = false;
    for (QLabel *label : end->findChildren<QLabel *>())
        asked |= label->text() == QStringLiteral("Are you sure you want to end the quiz?");
    QVERIFY(asked);
    // YES sits left of NO.
    end->show();
    QVERIFY(end->yesButton()->x() < end->noButton()->x());
    end->close();
    QTRY_VERIFY(end.isNull());

    QPointer<ExamDialog> help = ExamDialog::createHelpDialog();
    QCOMPARE(help->closeButton()->text(), QStringLiteral("Close"));
    QVERIFY(!help->yesButton());
    QVERIFY(ExamDialog::helpText().count(QStringLiteral("•")) == 4);
    delete help;
}

void tst_mocktest_entry::sectionPages_data()
{
    QTest::addColumn<int>("question");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("clock");
    QTest::addColumn<QString>("heading");

    QTest::newRow("essay") << 1 << true << "AWA题目说明" << 1799
                           << "Analytical Writing Assessment Instructions";
    QTest::newRow("IR first") << 2 << true << "IR题目说明" << 1799 << "12 Questions";
    QTest::newRow("IR last") << 13 << true << "IR题目说明" << 1799 << "Time-30 minutes";
    QTest::newRow("Quant first") << 14 << true << "Quantitative题目说明" << 3719 << "31 Questions";
    QTest::newRow("Quant last") << 44 << true << "Quantitative题目说明" << 3719 << "Time-62 minutes";
    QTest::newRow("Verbal first") << 45 << true << "Verbal题目说明" << 3899
                                  << "Verbal Section Instruction";
    QTest::newRow("Verbal last") << 80 << true << "Verbal题目说明" << 3899 << "Time-65 minutes";
    QTest::newRow("zero") << 0 << false << "" << 0 << "";
    QTest::newRow("81") << 81 << false << "" << 0 << "";
}

void tst_mocktest_entry::sectionPages()
{
    QFETCH(int, question);
    QFETCH(bool, exists);
    QFETCH(QString, title);
    QFETCH(int, clock);
    QFETCH(QString, heading);

    InstructionPages::SectionPage page;
    QCOMPARE(InstructionPages::sectionPageFor(question, &page), exists);
    if (!exists)
        return;
    QCOMPARE(page.title, title);
    QCOMPARE(page.clockSeconds, clock);
    QVERIFY(page.text.contains(heading));
    QVERIFY(page.text.endsWith(
        QStringLiteral("<p>Click<img src=':/image/next.png' align='absmiddle'/>to continue.</p>")));
}

void tst_mocktest_entry::generalPages()
{
    const char *const headings[13] = {
        "Welcome to Velora Test System",
        "ZELK Nondisclosure Agreement and General Terms of Use.",
        "School Selection",
        "Differences between Velora Test System and the ZELK Exam",
        "Tutorial",
        "Navigation",
        "Analytical Writing Assessment Question",
        "Multiple-Choice Questions",
        "Multiple-Choice Questions with Passages",
        "Timing and Breaks",
        "Scoring Information",
        "Test Center Rules",
        "If You Need Assistance",
    };
    for (int page = 1; page <= 13; ++page) {
        QCOMPARE(InstructionPages::generalTitle(page), QStringLiteral("ZELK考试说明(%1)").arg(page));
        const QString text = InstructionPages::generalText(page);
        QVERIFY2(text.contains(QStringLiteral("<p align='center'><strong>")
                               + QString::fromUtf8(headings[page - 1])),
                 qPrintable(QString::number(page)));
        QVERIFY(text.endsWith(QStringLiteral("to continue.</p>")));
        QVERIFY(!text.contains(QLatin1String("@@")));
    }
    QVERIFY(InstructionPages::generalText(1).startsWith(QStringLiteral("<p><strong>请先阅读：")));
    QVERIFY(InstructionPages::generalText(0).isEmpty());
    QVERIFY(InstructionPages::generalTitle(14).isEmpty());
}

QTEST_MAIN(tst_mocktest_entry)
#include "tst_mocktest_entry.moc"
