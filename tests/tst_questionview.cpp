/*
 * Checks a QuestionView widget by itself: what it shows in each mode, which input it takes, and
 * how it lays out long content. The usual path is that a FixtureBuilder writes rows to bankPath
 * and is closed, openView connects to the database and shows the view, load brings in a question
 * by test id and number, and the checks find child widgets by name. The environment in env lives
 * for the whole run, while bankPath and view are renewed for each test function and data row.
 * Writing and closing the fixture comes before openView, and cleanup deletes the view before
 * closing the database. The caption test needs no database and works on the button and combo box
 * classes directly.
 */
#include <QtTest>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextBrowser>

#include "question/questionview.h"
#include "store/appconfig.h"
#include "store/examsession.h"
#include "store/recorddatabase.h"
#include "support/fixturebuilder.h"
#include "support/lookchecks.h"
#include "support/screentesthelpers.h"
#include "support/testenvironment.h"
#include "ui/elidedbutton.h"
#include "ui/elidedcombobox.h"
#include "ui/uistate.h"

#include <algorithm>
#include <memory>

namespace {

// Renders at a fixed size so that two separately built icons can be compared by their pixels;
// their cache keys would differ even for the same picture.
QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(30, 30).toImage();
}

// A null button counts as not selected. The reference picture comes from the Qt resources, so
// initTestCase must have run first.
bool isSelected(QPushButton *button)
{
    return button && iconImage(button->icon()) == iconImage(QIcon(":/image/radio_selected.png"));
}

// Single-choice buttons are named by letter ("A"), yes/no buttons by letter and statement ("Y1",
// "N2"), and two-part buttons by letter and part ("C2").
QPushButton *button(QWidget *view, const QString &name)
{
    return part<QPushButton>(view, name);
}

} // namespace

// The question view on its own, as the analysis viewers and the practice
// runner use it; the mock runner's use of it is covered by tst_runner.
class tst_questionview : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase once before everything, but init and cleanup around every test
    // function and around every row of a data-driven one.
    void initTestCase();
    void init();
    void cleanup();

    // A slot ending in _data supplies the rows for the slot of the same name without the suffix,
    // so the two names must stay in step.
    void analysisMarksAndLocks_data();
    void analysisMarksAndLocks();
    void analysisDisablesDropDowns();
    void browsingShowsButLocks();
    void answeringReportsChoices();
    void practiceFillInQuestion();
    void missingRowShowsEmpty();
    void opensAtTheTop();
    void iconsBuiltOnce();
    void readingFontTargets();
    void dataTableShowsWholeCells_data();
    void dataTableShowsWholeCells();
    void cutCaptionsShowWholeOnHover_data();
    void cutCaptionsShowWholeOnHover();

private:
    QuestionView *openView(QuestionTable table, QuestionView::Mode mode);

    std::unique_ptr<TestEnvironment> env;
    QString bankPath;
    // Numbers the bank folders, so it keeps counting across tests and is not reset.
    int bankCount = 0;
    // A QPointer turns null when the widget is destroyed, so it does not dangle between tests.
    QPointer<QuestionView> view;
};

void tst_questionview::initTestCase()
{
    // Registers the resources by hand, since a linker can drop them when they sit in a static
    // library.
    Q_INIT_RESOURCE(resources);
    env = std::make_unique<TestEnvironment>();
    QVERIFY(env->isValid());
    AppConfig::appDir = env->workFolder();
    // The fixtures are written with this same pass phrase, so the application side can open what
    // they wrote.
    AppConfig::dbPassPhrase = env->passPhrase();
}

void tst_questionview::init()
{
    // A new folder for each run of init (bank1, bank2 and so on) keeps rows written by one test or
    // data row out of the next.
    bankPath = env->makeFolder(QStringLiteral("bank%1").arg(++bankCount)) + QStringLiteral("/ZELK.db");
    AppConfig::recordDbPath = bankPath;
}

void tst_questionview::cleanup()
{
    // This is done here and not at the end of each test because a failed check returns from the
    // test at once. Deleting null is harmless when no view was opened. The view goes first, so it
    // does not outlive the connection.
    delete view.data();
    closeRecordDatabase();
}

// Call this after the fixture is closed. The view has no parent, so cleanup owns its deletion.
QuestionView *tst_questionview::openView(QuestionTable table, QuestionView::Mode mode)
{
    connectRecordDatabase();
    view = new QuestionView(table, mode);
    view->resize(1000, 600);
    // Without this, isVisible would be false for every child, because it also depends on the
    // ancestors being shown.
    view->show();
    return view;
}

void tst_questionview::analysisMarksAndLocks_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("trueAnswer");
    QTest::addColumn<bool>("correct");
    QTest::newRow("right") << "C"
                           << "C" << true;
    QTest::newRow("wrong") << "B"
                           << "C" << false;
    QTest::newRow("unanswered") << ""
                                << "C" << false;
    QTest::newRow("lower case is wrong") << "c"
                                         << "C" << false;
    // An "@" separates accepted answers, so "1/4" matches the second part of "0.25@1/4". The last
    // row guards against a plain substring search, which would find "1" in "10".
    QTest::newRow("accepted alternative") << "1/4"
                                          << "0.25@1/4" << true;
    QTest::newRow("not a part of the answer") << "1"
                                              << "10" << false;
}

void tst_questionview::analysisMarksAndLocks()
{
    QFETCH(QString, stored);
    QFETCH(QString, trueAnswer);
    QFETCH(bool, correct);
    FixtureBuilder bank(bankPath, env->passPhrase());
    FixtureBuilder::PaperOptions options;
    options.questions[20] = {{"PersonalAnswer", stored}, {"TrueAnswer", trueAnswer}};
    const FixtureBuilder::Paper paper = bank.addPaper("Paper A", options);
    bank.close();

    QuestionView *v = openView(QuestionTable::Mock, QuestionView::Mode::Analysis);
    // Set up before load, so a signal sent while a stored answer is being restored would be
    // counted too.
    QSignalSpy chosen(v, &QuestionView::optionChosen);
    QVERIFY(v->load(paper.testId, 20));
    QCOMPARE(v->answeredCorrectly(), correct);
    for (const QString letter : {"A", "B", "C", "D", "E"}) {
        // For stored "B" and true answer "C", button B is selected and label C is red. Typed
        // answers such as "1/4" equal no letter, so those rows expect no selected button and no
        // red label; stored "c" likewise selects nothing.
        QCOMPARE(isSelected(button(v, letter)), letter == stored);
        const QString style = part<QLabel>(v, "optionLabel" + letter)->styleSheet();
        QCOMPARE(style.contains("rgb(255, 0, 0)"), letter == trueAnswer);
    }
    // Read-only: a click changes neither the mark nor the answer.
    button(v, "E")->click();
    QCOMPARE(chosen.count(), 0);
    QVERIFY(!isSelected(button(v, "E")));
    QCOMPARE(v->question().personalAnswer, stored);
}

// Question 4 is answered with drop-downs and question 2 with yes/no statements. Answers with
// several parts are joined by semicolons in order.
void tst_questionview::analysisDisablesDropDowns()
{
    FixtureBuilder bank(bankPath, env->passPhrase());
    FixtureBuilder::PaperOptions options;
    options.questions[4] = {{"PersonalAnswer", "raise;lower"}};
    options.questions[2] = {{"PersonalAnswer", "Y;N;N"}};
    const FixtureBuilder::Paper paper = bank.addPaper("Paper A", options);
    bank.close();

    QuestionView *v = openView(QuestionTable::Mock, QuestionView::Mode::Analysis);
    QVERIFY(v->load(paper.testId, 4));
    QCOMPARE(v->answerForm(), QuestionView::AnswerForm::DropDowns);
    auto *first = part<QComboBox>(v, "dropDown1");
    QVERIFY(first->isVisible());
    QVERIFY(!first->isEnabled());
    QVERIFY(!part<QComboBox>(v, "dropDown2")->isEnabled());
    QCOMPARE(v->answer(), QString("raise;lower"));

    // The stored yes/no answer is shown and stays as stored.
    QVERIFY(v->load(paper.testId, 2));
    QVERIFY(isSelected(button(v, "Y1")));
    QVERIFY(isSelected(button(v, "N2")));
    button(v, "Y2")->click();
    QCOMPARE(v->answer(), QString("Y;N;N"));

    // Back to answering, the same controls work again.
    v->setMode(QuestionView::Mode::Answering);
    QSignalSpy changed(v, &QuestionView::choicesChanged);
    // The mode change must take effect on the loaded question without a reload: the same click
    // that was ignored above now turns "Y;N;N" into "Y;Y;N".
    button(v, "Y2")->click();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(v->answer(), QString("Y;Y;N"));
    QVERIFY(v->load(paper.testId, 4));
    QVERIFY(part<QComboBox>(v, "dropDown1")->isEnabled());
}

void tst_questionview::browsingShowsButLocks()
{
    FixtureBuilder bank(bankPath, env->passPhrase());
    FixtureBuilder::PaperOptions options;
    // The stored and true answers differ, so the user's mark on B can be told apart from a
    // giveaway on C.
    options.questions[14] = {{"PersonalAnswer", "B"}, {"TrueAnswer", "C"}};
    const FixtureBuilder::Paper paper = bank.addPaper("Paper A", options);
    bank.close();

    QuestionView *v = openView(QuestionTable::Mock, QuestionView::Mode::Browsing);
    QVERIFY(v->load(paper.testId, 14));
    QVERIFY(isSelected(button(v, "B")));
    // Browsing does not give the answer away.
    QVERIFY(part<QLabel>(v, "optionLabelC")->styleSheet().isEmpty());
    button(v, "D")->click();
    QVERIFY(isSelected(button(v, "B")));
    QVERIFY(!isSelected(button(v, "D")));
}

void tst_questionview::answeringReportsChoices()
{
    FixtureBuilder bank(bankPath, env->passPhrase());
    const FixtureBuilder::Paper paper = bank.addPaper("Paper A");
    bank.close();

    QuestionView *v = openView(QuestionTable::Mock, QuestionView::Mode::Answering);
    QSignalSpy chosen(v, &QuestionView::optionChosen);
    QSignalSpy changed(v, &QuestionView::choicesChanged);
    QVERIFY(v->load(paper.testId, 14));
    QVERIFY(!v->answerComplete());
    button(v, "D")->click();
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.last().at(0).toString(), QString("D"));
    QCOMPARE(v->answer(), QString("D"));
    QVERIFY(v->answerComplete());

    QVERIFY(v->load(paper.testId, 5)); // two-part
    QCOMPARE(v->answerForm(), QuestionView::AnswerForm::TwoPart);
    // Answering the second part first leaves the first slot empty but in place, giving ";C", and
    // the answer stays incomplete until A1 fills it.
    button(v, "C2")->click();
    // A count of one also shows that the earlier click on D did not send choicesChanged.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(v->answer(), QString(";C"));
    QVERIFY(!v->answerComplete());
    button(v, "A1")->click();
    QCOMPARE(v->answer(), QString("A;C"));
    QVERIFY(v->answerComplete());
    // Still the one signal from D: clicks in a two-part question are not reported through
    // optionChosen.
    QCOMPARE(chosen.count(), 1);
}

void tst_questionview::practiceFillInQuestion()
{
    FixtureBuilder bank(bankPath, env->passPhrase());
    FixtureBuilder::PracticeOptions options;
    // With its first two options blank, this row is expected to load as a fill-in question, with
    // "1/4" as the typed answer.
    options.questions[2] = {{"Answer_A", ""}, {"Answer_B", ""}, {"PersonalAnswer", "1/4"}};
    options.questions[3] = {{"PersonalAnswer", "C"}};
    const FixtureBuilder::PracticeSet set =
        bank.addPracticeSet(FixtureBuilder::Practice::Math, "Set", options);
    bank.close();

    QuestionView *v = openView(QuestionTable::PracticeMath, QuestionView::Mode::Answering);
    QVERIFY(v->load(set.testId, 2));
    QCOMPARE(v->answerForm(), QuestionView::AnswerForm::FillIn);
    auto *edit = part<QLineEdit>(v, "fillInEdit");
    QVERIFY(edit->isVisible());
    QVERIFY(part<QLabel>(v, "fillInHint")->isVisible());
    QVERIFY(part<QLabel>(v, "questionLabel")->isVisible());
    QVERIFY(!button(v, "A")->isVisible());
    QCOMPARE(edit->text(), QString("1/4"));
    QCOMPARE(v->answer(), QString("1/4"));
    QSignalSpy edited(v, &QuestionView::fillInEdited);
    // Emptied first, or the typed keys would be added to "1/4".
    edit->clear();
    QTest::keyClicks(edit, "0.25");
    // The number of signals per keystroke is left open; at least one must arrive.
    QVERIFY(edited.count() > 0);
    QCOMPARE(v->answer(), QString("0.25"));

    // An options question of the same table: no typed answer left over.
    QVERIFY(v->load(set.testId, 3));
    QVERIFY(!edit->isVisible());
    QVERIFY(button(v, "A")->isVisible());
    QVERIFY(isSelected(button(v, "C")));
    QCOMPARE(v->answer(), QString("C"));

    // The typed answer is read-only in an analysis.
    v->setMode(QuestionView::Mode::Analysis);
    QVERIFY(v->load(set.testId, 2));
    QVERIFY(edit->isReadOnly());

    // The mock table has no typed-answer field.
    QuestionView mock(QuestionTable::Mock);
    // This is the fill-in record loaded just above. Shown in a view for the mock table it must
    // take another form, so the form depends on the table as well as on the row.
    QuestionRecord row = v->question();
    mock.showQuestion(row);
    QVERIFY(mock.answerForm() != QuestionView::AnswerForm::FillIn);
}

void tst_questionview::missingRowShowsEmpty()
{
    FixtureBuilder bank(bankPath, env->passPhrase());
    const FixtureBuilder::Paper paper = bank.addPaper("Paper A");
    bank.close();

    QuestionView *v = openView(QuestionTable::Mock, QuestionView::Mode::Answering);
    // A full question is loaded first, so the checks after the failed load prove that its passage,
    // options and text were cleared.
    QVERIFY(v->load(paper.testId, 51));
    QVERIFY(part<QWidget>(v, "passageArea")->isVisible());
    QVERIFY(!v->load(paper.testId, 99));
    QCOMPARE(v->question().answerId, 0);
    QCOMPARE(v->answerForm(), QuestionView::AnswerForm::None);
    QVERIFY(!part<QWidget>(v, "passageArea")->isVisible());
    QVERIFY(!button(v, "A")->isVisible());
    QVERIFY(part<QLabel>(v, "questionLabel")->text().isEmpty());
}

void tst_questionview::opensAtTheTop()
{
    FixtureBuilder bank(bankPath, env->passPhrase());
    QString longText;
    for (int i = 0; i < 300; ++i)
        longText += QStringLiteral("<p>Line %1 of a long passage</p>").arg(i);
    const int passage = bank.addPassage(longText);
    FixtureBuilder::PaperOptions options;
    // Both questions use the same passage and text, so the return to the top cannot rest on the
    // content having changed.
    options.questions[50] = {{"QuestionRefId", passage}, {"Question", longText}};
    options.questions[51] = {{"QuestionRefId", passage}, {"Question", longText}};
    const FixtureBuilder::Paper paper = bank.addPaper("Paper A", options);
    bank.close();

    QuestionView *v = openView(QuestionTable::Mock, QuestionView::Mode::Answering);
    QVERIFY(v->load(paper.testId, 50));
    // Lets the pending layout run, as the scroll ranges are not settled before that.
    QApplication::processEvents();
    QScrollBar *passageBar = v->passageBrowser()->verticalScrollBar();
    QScrollBar *questionBar = part<QScrollArea>(v, "questionArea")->verticalScrollBar();
    // Without something to scroll, the final checks for zero would pass without proving anything.
    QVERIFY(passageBar->maximum() > 0);
    QVERIFY(questionBar->maximum() > 0);
    passageBar->setValue(passageBar->maximum());
    questionBar->setValue(questionBar->maximum());

    QVERIFY(v->load(paper.testId, 51));
    QApplication::processEvents();
    QCOMPARE(passageBar->value(), 0);
    QCOMPARE(questionBar->value(), 0);
}

void tst_questionview::iconsBuiltOnce()
{
    FixtureBuilder bank(bankPath, env->passPhrase());
    FixtureBuilder::PaperOptions options;
    options.questions[15] = {{"PersonalAnswer", "A"}};
    const FixtureBuilder::Paper paper = bank.addPaper("Paper A", options);
    bank.close();

    QuestionView *v = openView(QuestionTable::Mock, QuestionView::Mode::Answering);
    QVERIFY(v->load(paper.testId, 14));
    // Copies of one QIcon share a cache key, while an icon built anew gets another. Equal keys
    // therefore show that the icon was reused and not merely drawn alike.
    const qint64 normalKey = button(v, "A")->icon().cacheKey();
    QVERIFY(v->load(paper.testId, 15));
    const qint64 selectedKey = button(v, "A")->icon().cacheKey();
    QCOMPARE(button(v, "B")->icon().cacheKey(), normalKey);
    // Changes the selection on five more questions; both keys must stay those taken from questions
    // 14 and 15.
    for (int n = 16; n <= 20; ++n) {
        QVERIFY(v->load(paper.testId, n));
        button(v, "C")->click();
        QCOMPARE(button(v, "C")->icon().cacheKey(), selectedKey);
        QCOMPARE(button(v, "A")->icon().cacheKey(), normalKey);
    }
}

// Nothing is loaded here, so the widgets must already exist and be listed once the view is built.
void tst_questionview::readingFontTargets()
{
    QuestionView *v = openView(QuestionTable::Mock, QuestionView::Mode::Answering);
    const QList<QWidget *> targets = v->readingFontWidgets();
    for (const char *name : {"passageView", "questionLabel", "optionLabelA", "optionLabelE", "dropDown1",
                             "statementLabel3", "twoPartOptionLabelF", "tableTextAbove", "sortBox"})
        QVERIFY2(targets.contains(part<QWidget>(v, name)), name);
    // The round option buttons are left out of the reading font, though their labels take it.
    QVERIFY(!targets.contains(part<QWidget>(v, "A")));

    QFont font(QStringLiteral("Tahoma"), 23);
    v->setReadingFont(font);
    QCOMPARE(part<QWidget>(v, "questionLabel")->font().pointSize(), 23);
    QCOMPARE(v->passageBrowser()->font().pointSize(), 23);
}

void tst_questionview::cutCaptionsShowWholeOnHover_data()
{
    QTest::addColumn<bool>("dropDown");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("cut");
    QTest::newRow("source tab with room") << false << 500 << false;
    QTest::newRow("narrow source tab") << false << 90 << true;
    QTest::newRow("drop-down with room") << true << 500 << false;
    QTest::newRow("narrow drop-down") << true << 110 << true;
}

// The Integrated Reasoning panes' captions: a source tab's or a drop-down's
// caption that does not fit ends with "…" and shows whole on hover; one that
// fits shows whole with no tip; the tip follows the width.
void tst_questionview::cutCaptionsShowWholeOnHover()
{
    QFETCH(bool, dropDown);
    QFETCH(int, width);
    QFETCH(bool, cut);
    const QString whole = QStringLiteral("Recruiter's notes on the three candidates");
    std::unique_ptr<QWidget> widget;
    if (dropDown) {
        auto *box = new ElidedComboBox;
        box->addItems({QStringLiteral("Yes"), whole});
        box->setCurrentIndex(1);
        widget.reset(box);
    } else {
        auto *tab = new ElidedButton;
        tab->setCaption(whole);
        widget.reset(tab);
    }
    widget->setFixedWidth(width);
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget.get()));

    const QVector<DrawnText> drawn = drawnTexts(widget.get());
    // A caption cut at its end still starts the same way, so its first letters find it whether or
    // not it was shortened.
    auto caption = std::find_if(drawn.cbegin(), drawn.cend(), [](const DrawnText &text) {
        return text.text.startsWith(QLatin1String("Rec"));
    });
    QVERIFY(caption != drawn.cend());
    const QString fault = cutTextFault(whole, drawn, QRectF(widget->rect()));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(caption->text != whole, cut);
    QCOMPARE(widget->toolTip(), cut ? whole : QString());

    // Swaps room for no room. No events are processed in between, so the tip must be updated by
    // the resize itself: a row cut at 90 loses its tip at 500, and one that fitted at 500 gains it
    // at 90.
    widget->setFixedWidth(cut ? 500 : 90);
    QCOMPARE(widget->toolTip(), cut ? QString() : whole);
}

// Supplies main with a QApplication. The moc include after it is needed because the Q_OBJECT class
// is declared in a .cpp file.
QTEST_MAIN(tst_questionview)
#include "tst_questionview.moc"

void tst_questionview::dataTableShowsWholeCells_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("narrow pane: the table scrolls") << 700 << true;
    QTest::newRow("wide pane: the columns fill it") << 1800 << false;
}

// Cells longer than the pane has room for show whole: the table scrolls
// sideways beneath its rows, which all stay in view, while the pane itself
// does not scroll. Where everything fits, the columns fill the table.
void tst_questionview::dataTableShowsWholeCells()
{
    QFETCH(int, width);
    QFETCH(bool, scrolls);
    FixtureBuilder bank(bankPath, env->passPhrase());
    const FixtureBuilder::Paper paper = bank.addPaper("Paper A");
    // Removes the table rows the builder made for question 2, so the table holds just those added
    // next. answerIds is indexed by question number.
    QVERIFY(bank.exec(QStringLiteral("delete from TestContextIR where AnswerId = ?"), {paper.answerIds[2]}));
    QVERIFY(bank.addIrRows(paper.answerIds[2], {{"c#1#Site", "c#2#Region", "c#3#Manager", "c#4#Staff"},
                                                {"Northern distribution centre", "Lakes and northern valleys",
                                                 "Margarethe Oyelaran", "240"},
                                                {"Harbour warehouse", "Coast", "Li Wei", "85"},
                                                {"Airport freight terminal", "Capital region",
                                                 "Jonathan Abernethy-Smith", "130"}}));
    bank.close();

    QuestionView *v = openView(QuestionTable::Mock, QuestionView::Mode::Answering);
    // Replaces the width set by openView before loading, so the table is laid out for the pane
    // under test.
    v->resize(width, 600);
    QVERIFY(v->load(paper.testId, 2));
    QCoreApplication::processEvents();
    auto *table = part<QTableWidget>(v, "dataTable");
    QVERIFY(table && table->isVisible());
    QCOMPARE(table->columnCount(), 4);

    const QStringList cut = cellsNotWhole(table);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    QCOMPARE(table->horizontalScrollBar()->isVisible(), scrolls);
    int rows = 0;
    for (int r = 0; r < table->rowCount(); ++r)
        rows += table->rowHeight(r);
    // The viewport excludes the horizontal scroll bar, so this fails if the bar takes its height
    // from the rows.
    QVERIFY2(table->viewport()->height() >= rows,
             qPrintable(QStringLiteral("%1 < %2").arg(table->viewport()->height()).arg(rows)));
    QVERIFY(!part<QScrollArea>(v, "passageArea")->horizontalScrollBar()->isVisible());
    if (!scrolls) {
        int columns = 0;
        for (int c = 0; c < table->columnCount(); ++c)
            columns += table->horizontalHeader()->sectionSize(c);
        // The column widths must add up to the viewport exactly, with neither a gap at the right
        // nor an overflow.
        QCOMPARE(columns, table->viewport()->width());
    }
}
