/*
 * Tests the parts of the program around its question screens: shared records, section orders,
 * answer judging, boxes and menus, hand-over between windows, provisioning and reading of the
 * record database, and the single-instance start. Much state lives in process-wide records
 * (AppConfig, UiState, ExamSession), which the tests write directly, so init() resets them before
 * each test function and data row. Start values are copied during static initialisation and
 * compared later. Tests that open a modal box arm a driver first, because the call that shows the
 * box blocks until it is closed. Database tests build an encrypted file, then connect, read or
 * write, and close again.
 */
#include "app/singleapplication.h"
#include "app/startup.h"
#include "platform/instancelock.h"
#include "platform/sqlitecipherdriver.h"
#include "question/questionscreen.h"
#include "store/answercheck.h"
#include "store/appconfig.h"
#include "store/examsession.h"
#include "store/paperstore.h"
#include "store/questionrecord.h"
#include "store/questionstore.h"
#include "store/recorddatabase.h"
#include "store/sectionorder.h"
#include "ui/aboutdialog.h"
#include "ui/messagebox.h"
#include "ui/screengeometry.h"
#include "ui/screenhandover.h"
#include "ui/settingmenu.h"
#include "ui/sharedicon.h"
#include "ui/uistate.h"
#include "vocabulary/dictionary.h"
#include "vocabulary/sentencebook.h"
#include "vocabulary/wordbook.h"

#include "support/debugcapture.h"
#include "support/fixturebuilder.h"
#include "support/processrecords.h"
#include "support/dialogdriver.h"
#include "support/screentesthelpers.h"
#include "support/testenvironment.h"

#include <QAction>
#include <QDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <numeric>

namespace {

// Read during static initialisation, before main: the shared records must
// already hold their start values then.
const QString titleSeenBeforeMain = UiState::windowTitle;
// Order 1 begins with the verbal section, whose first question has number 45. If the table were
// filled later than this file's statics, the copy taken here would not hold 45 and
// recordsStartValues() would fail.
const int firstVerbalSeenBeforeMain = ExamSession::sectionOrders[1][1];
// Also serves sessionResetGivesStartValues() as the value the clock must return to.
const int clockSeenBeforeMain = ExamSession::clockSeconds;

// The other records as they stood before main, so that their check does not
// depend on what the tests run before it changed.
struct StartRecords
{
    // The member initialisers below do the copying: they run when the one object of this type is
    // constructed, so each field holds what the shared record contained at that moment.
    int testId = ExamSession::testId;
    int position = ExamSession::position;
    int questionNumber = ExamSession::questionNumber;
    QString section = ExamSession::section;
    // The comparison itself is made before main and only its result is kept. Comparing later would
    // show what the tests had done to the table in the meantime.
    bool defaultOrders = ExamSession::sectionOrders == ::defaultSectionOrders;
    // No paper has been entered at start, so the order in use holds zeros in every slot.
    bool activeOrderEmpty = std::all_of(ExamSession::activeOrder.begin(), ExamSession::activeOrder.end(),
                                        [](int v) { return v == 0; });
    bool twoPartChoicesEmpty = ExamSession::twoPartChoices.isEmpty();
    // A default-constructed QSqlDatabase is invalid, so this stays false unless something connects
    // during static initialisation.
    bool databaseValid = AppConfig::database.isValid();
    int screenWidth = UiState::screenWidth;
    int menuMode = UiState::menuMode;
    bool wordBookWindowNull = UiState::wordBookWindow.isNull();
    // The current question is a global record of its own, outside ExamSession, and is captured
    // with the others.
    int answerId = currentQuestion.answerId;
    bool trueAnswerEmpty = currentQuestion.trueAnswer.isEmpty();
};
// A const object without an initialiser compiles here because every member has a default member
// initialiser; a field added without one would break this line.
const StartRecords recordsSeenBeforeMain;

// Runs `action` on the next modal dialog once it is shown.
void onNextModal(std::function<void(QWidget *)> action)
{
    // A driver of its own, gone once it has answered.
    auto *driver = new DialogDriver(qApp);
    // deleteLater() waits for control to return to an event loop, so the driver is not destroyed
    // while it is still emitting its own signal.
    QObject::connect(driver, &DialogDriver::dialogHandled, driver, &QObject::deleteLater);
    // Call this before the code that opens the box. Opening blocks in a nested event loop, so an
    // action armed afterwards would come too late to answer it.
    driver->run([action](QWidget *modal) {
        // Keyboard shortcuts reach only the active window.
        QApplication::setActiveWindow(modal);
        // The box may delete itself as soon as the action closes it. The guarded pointer turns
        // null then, which lets the delayed check below run without touching a dead widget.
        QPointer<QWidget> guard(modal);
        action(modal);
        // Never hang a test on a box the action failed to close, nor pass
        // over it: it fails the test with its text.
        QTimer::singleShot(5000, [guard]() {
            // A null guard means the box was closed and deleted, a hidden one that it was closed
            // and still exists. Both count as answered.
            if (!guard || !guard->isVisible())
                return;
            QVERIFY2(false,
                     qPrintable(QStringLiteral("the box stayed open: ") + DialogDriver::textOf(guard)));
            guard->close();
        });
    });
}

// Presses the keys of `way` ("tab+enter": Tab, then Return) on whatever has
// the keyboard focus in `window`, as a candidate's keyboard does.
void pressKeysOnFocused(QWidget *window, const QString &way)
{
    // The key names are pressed in their written order, so "tab+space" first moves the focus and
    // then presses the button that received it.
    for (const QString &name : way.split(QLatin1Char('+'))) {
        // Names other than "tab" and "space" end as Return, so a misspelt name in a data row would
        // press Return and not be reported.
        const Qt::Key key = name == QLatin1String("tab")     ? Qt::Key_Tab
                            : name == QLatin1String("space") ? Qt::Key_Space
                                                             : Qt::Key_Return;
        // The focus is looked up again for each key because a Tab before it may have moved it.
        // With no focused widget, or one in another window, the key goes to the window itself.
        QWidget *focused = QApplication::focusWidget();
        QTest::keyClick(focused && focused->window() == window ? focused : window, key);
    }
}

// Turns an order into decimal strings, so that a slice of it can be compared with a QStringList
// and a mismatch prints readable values. Slot 0 is included, so the third built-in order starts
// "0", "14", "15".
QStringList orderNumbers(const SectionOrder &order)
{
    QStringList list;
    for (int value : order)
        list << QString::number(value);
    return list;
}

} // namespace

// QtTest runs the private slots in the order of their declaration. A slot whose name ends in _data
// fills the rows for the slot of the same name, which then runs once for each row. A new test must
// be declared here as a private slot, or it is compiled but not run.
class tst_shell : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void recordsStartValues();
    void sessionResetGivesStartValues();
    void defaultOrders_data();
    void defaultOrders();
    void choiceParsing_data();
    void choiceParsing();
    void choiceRoundTrip();

    void answerCheck_data();
    void answerCheck();

    void messageBoxGeometry_data();
    void messageBoxGeometry();
    void fullWindowRect_data();
    void fullWindowRect();
    void messageBoxKinds_data();
    void messageBoxKinds();
    void messageBoxResult_data();
    void messageBoxResult();

    void handOverKeepsProgramRunning_data();
    void handOverKeepsProgramRunning();
    void handOverToNothingEndsProgram();
    void handOverRefusedClose();
    void handOverWhenNextScreenDeletesOld_data();
    void handOverWhenNextScreenDeletesOld();
    void closingLastWindowEndsProgram();

    void provisioning_data();
    void provisioning();

    void qtVersionGuard_data();
    void qtVersionGuard();
    void readingFont_data();
    void readingFont();
    void fileReadingAndStyleSheet();
    void preloadedPicturesMatchTheirFiles();
    void applicationFonts();

    void aboutBox();
    void settingMenuItems_data();
    void settingMenuItems();
    void settingMenuBooksOpenOnce();
    void settingMenuDictionary();
    void settingMenuExitEndsProgram();
    void settingMenuPopUp_data();
    void settingMenuPopUp();
    void dictionaryFollowsQuestionScreen_data();
    void dictionaryFollowsQuestionScreen();

    void storesReadAndWrite();
    void storesMissingRows();
    void storesWithoutDatabase();
    void provisioningAfterEarlyOpen();

    void secondInstanceHandsOverLastArgument_data();
    void secondInstanceHandsOverLastArgument();
    void secondInstanceExitsWhileFirstRuns();

private:
    // These helpers stand under plain "private", not "private slots", so QtTest does not take them
    // for tests.
    QProcessEnvironment programEnvironment() const;
    QString programPath() const;
    void makeRecordDatabase();
    void makeDatabase(const QString &path, const QString &passPhrase);

    // One folder for the whole run, deleted together with the test object. Tests share it, so
    // files made by an earlier test are still there for a later one unless they are removed first.
    QTemporaryDir sandbox;
};

// Runs once before the first test. If a check fails here, QtTest does not run the test functions
// at all, which suits conditions on which everything else depends.
void tst_shell::initTestCase()
{
    // Resources linked in from a static library are not registered by themselves. Without this
    // call, paths starting with ":/" could find nothing and the picture and style sheet tests
    // would fail.
    Q_INIT_RESOURCE(resources);
    // The environment was installed while the application object was being constructed. The null
    // check comes first because && stops there and isValid() is then not called on a null pointer.
    QVERIFY(TestEnvironment::instance() && TestEnvironment::instance()->isValid());
    QVERIFY(sandbox.isValid());
}

// QtTest calls this before each test function and before each data row, so a row cannot inherit
// shared records changed by the row before it.
void tst_shell::init()
{
    resetProcessRecords();
}

// Compares the snapshot taken before main with the expected start values. Reading the records live
// would prove less, since init() has already reset them by the time this runs.
void tst_shell::recordsStartValues()
{
    // The title is checked twice: the early copy shows that it was ready during static
    // initialisation, the live one that the reset keeps it.
    QCOMPARE(titleSeenBeforeMain, QStringLiteral("Velora新ZELKTarnelo"));
    QCOMPARE(UiState::windowTitle, QStringLiteral("Velora新ZELKTarnelo"));
    QCOMPARE(firstVerbalSeenBeforeMain, 45);
    QCOMPARE(clockSeenBeforeMain, 3899);

    // Used for records that tests change. The product texts and the default font family below are
    // read live, as no test here assigns them.
    const StartRecords &start = recordsSeenBeforeMain;
    QCOMPARE(start.testId, 0);
    QCOMPARE(start.position, 1);
    QCOMPARE(start.questionNumber, 1);
    QCOMPARE(start.section, QStringLiteral("Reading"));
    QVERIFY(start.defaultOrders);
    QVERIFY(start.activeOrderEmpty);
    QVERIFY(start.twoPartChoicesEmpty);

    QCOMPARE(AppConfig::productLabel, QStringLiteral("ZELK"));
    QCOMPARE(AppConfig::appName, QStringLiteral("zelk"));
    QCOMPARE(AppConfig::softVersion, QStringLiteral("V1.0.3"));
    QVERIFY(!start.databaseValid);
    QCOMPARE(AppConfig::selectAllTestContext_M, QStringLiteral("select * from TestContext_M"));
    QCOMPARE(AppConfig::selectAllDictionary_Us, QStringLiteral("select * from Dictionary_Us"));

    QCOMPARE(UiState::defaultFontFamily, QStringLiteral("Tahoma"));
    QCOMPARE(start.screenWidth, 0);
    QCOMPARE(start.menuMode, 0);
    QVERIFY(start.wordBookWindowNull);

    QCOMPARE(start.answerId, 0);
    QVERIFY(start.trueAnswerEmpty);
}

// Every session field is first set to something other than its start value, then reset and
// checked. A new field needs both a line above the reset and one below it, otherwise a reset that
// forgets it goes unnoticed.
void tst_shell::sessionResetGivesStartValues()
{
    ExamSession::testId = 7;
    ExamSession::testName = QStringLiteral("Paper");
    ExamSession::testKind = QStringLiteral("2");
    ExamSession::choice = QStringLiteral("1;2");
    // The built-in value here is 45, so this single change makes the whole table differ from the
    // default until the reset restores it.
    ExamSession::sectionOrders[1][1] = 3;
    ExamSession::activeOrder[4] = 9;
    ExamSession::position = 30;
    ExamSession::questionNumber = 31;
    ExamSession::clockSeconds = 12;
    ExamSession::section = QStringLiteral("Quant");
    ExamSession::location = QStringLiteral("3");
    ExamSession::locationTotal = QStringLiteral("12");
    ExamSession::browseMode = 1;
    ExamSession::listOrigin = QStringLiteral("test_List");
    ExamSession::currentScreen = QStringLiteral("test");
    ExamSession::postedSections = QStringLiteral("Reading");
    ExamSession::introPage = 2;
    ExamSession::questionSeconds = 40;
    ExamSession::answerChosen = 1;
    ExamSession::answerConfirmed = 1;
    ExamSession::twoPartChoices = QStringList{QStringLiteral("A")};
    ExamSession::twoPartAnswer = QStringLiteral("A");
    ExamSession::yesNoChoices = QStringList{QStringLiteral("Y")};
    ExamSession::yesNoAnswer = QStringLiteral("Y");
    ExamSession::optionRowsDetached = 1;

    // From here on no field may show the values assigned above.
    resetExamSession();

    // Expected values come from the snapshot where there is one, which ties the reset to the true
    // start state and not to a second list of constants.
    const StartRecords &start = recordsSeenBeforeMain;
    QCOMPARE(ExamSession::testId, start.testId);
    QVERIFY(ExamSession::testName.isEmpty());
    QVERIFY(ExamSession::testKind.isEmpty());
    QVERIFY(ExamSession::choice.isEmpty());
    // The leading :: names the global table of built-in orders, the one the session's own copy has
    // to match again.
    QVERIFY(ExamSession::sectionOrders == ::defaultSectionOrders);
    QVERIFY(std::all_of(ExamSession::activeOrder.begin(), ExamSession::activeOrder.end(),
                        [](int v) { return v == 0; }));
    QCOMPARE(ExamSession::position, start.position);
    QCOMPARE(ExamSession::questionNumber, start.questionNumber);
    QCOMPARE(ExamSession::clockSeconds, clockSeenBeforeMain);
    QCOMPARE(ExamSession::section, start.section);
    QVERIFY(ExamSession::location.isEmpty());
    QVERIFY(ExamSession::locationTotal.isEmpty());
    QCOMPARE(ExamSession::browseMode, 0);
    QVERIFY(ExamSession::listOrigin.isEmpty());
    QVERIFY(ExamSession::currentScreen.isEmpty());
    QVERIFY(ExamSession::postedSections.isEmpty());
    QCOMPARE(ExamSession::introPage, 0);
    QCOMPARE(ExamSession::questionSeconds, 0);
    QCOMPARE(ExamSession::answerChosen, 0);
    QCOMPARE(ExamSession::answerConfirmed, 0);
    QVERIFY(ExamSession::twoPartChoices.isEmpty());
    QVERIFY(ExamSession::twoPartAnswer.isEmpty());
    QVERIFY(ExamSession::yesNoChoices.isEmpty());
    QVERIFY(ExamSession::yesNoAnswer.isEmpty());
    QCOMPARE(ExamSession::optionRowsDetached, 0);
}

// Each row gives the sections in the order they are sat: the first question number and the length
// of each block. The numbers themselves are fixed per section, only the place of the blocks
// changes.
void tst_shell::defaultOrders_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<int>>("blockStarts"); // question number at each section's first position
    QTest::addColumn<QList<int>>("blockLengths");
    // The blocks follow on from one another: the essay is question 1, IR 2 to 13, quant 14 to 44
    // and verbal 45 to 80, which makes 80 questions.
    QTest::newRow("1: essay, IR, quant, verbal")
        << 0 << QList<int>{1, 2, 14, 45} << QList<int>{1, 12, 31, 36};
    // Positions 1 to 36 hold questions 45 to 80, 37 to 67 hold 14 to 44, 68 to 79 hold 2 to 13,
    // and position 80 holds the essay, question 1.
    QTest::newRow("2: verbal, quant, IR, essay")
        << 1 << QList<int>{45, 14, 2, 1} << QList<int>{36, 31, 12, 1};
    // Positions 1 to 31 hold questions 14 to 44, 32 to 67 hold 45 to 80, 68 to 79 hold 2 to 13,
    // and position 80 holds question 1.
    QTest::newRow("3: quant, verbal, IR, essay")
        << 2 << QList<int>{14, 45, 2, 1} << QList<int>{31, 36, 12, 1};
}

// Walks through the order block by block and compares every position with the number that the
// row's block start predicts.
void tst_shell::defaultOrders()
{
    QFETCH(int, kind);
    QFETCH(QList<int>, blockStarts);
    QFETCH(QList<int>, blockLengths);
    const SectionOrder &order = ::defaultSectionOrders[kind];
    // Positions count from 1. Slot 0 stands for no question and must hold 0, a rule that the
    // parser enforces as well.
    QCOMPARE(order[0], 0);
    QVERIFY(isValidSectionOrder(order));
    int position = 1;
    for (int b = 0; b < blockStarts.size(); ++b) {
        // position is not reset between blocks, so a block of the wrong length shifts all that
        // follow and the comparison fails at the first shifted place.
        for (int i = 0; i < blockLengths[b]; ++i, ++position)
            QCOMPARE(order[position], blockStarts[b] + i);
    }
    // The counter ends one past the last position: 1 + 80 = 81. This confirms that the row's
    // lengths covered the whole order.
    QCOMPARE(position, 81);
}

// A stored choice is either the number of a built-in order or the text of all three orders, 3
// times 81 = 243 numbers separated by commas. usesText tells whether the parsed result must come
// from the text or be the built-in orders; ok is the flag the parser must report.
void tst_shell::choiceParsing_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("usesText");
    QTest::addColumn<bool>("ok");

    QStringList own;
    SectionOrders shuffled = ::defaultSectionOrders;
    // Reverses positions 14 to 44, the quant block of the first order; the end iterator is
    // exclusive. Each number stays within its section's block, so the order is still valid but no
    // longer the built-in one.
    std::reverse(shuffled[0].begin() + 14, shuffled[0].begin() + 45);
    // Positions 1 to 36 are the verbal block of the second order. With two orders changed and the
    // third left alone, a parser that mixed up the three would be caught.
    std::reverse(shuffled[1].begin() + 1, shuffled[1].begin() + 37);
    const QString ownText = formatSectionOrders(shuffled);
    const QStringList ownItems = ownText.split(',');

    // A plain "1" is accepted, yet the orders returned are the built-in ones, hence ok without
    // usesText.
    QTest::newRow("built-in") << "1" << false << true;
    QTest::newRow("own orders") << ownText << true << true;
    QTest::newRow("empty") << "" << false << false;
    QTest::newRow("garbage") << "abc" << false << false;
    // One number short of 243 refuses the whole text; no partly filled orders are returned.
    QTest::newRow("242 items") << QStringList(ownItems.mid(0, 242)).join(',') << false << false;
    // Whatever follows the 243rd number does not count, be it a number, an empty item or text, as
    // this row and the next two show.
    QTest::newRow("244 items: the rest is ignored") << ownText + ",5" << true << true;
    QTest::newRow("trailing comma") << ownText + "," << true << true;
    QTest::newRow("trailing text") << ownText + ",x,,7" << true << true;
    // An extra number in front shifts everything by one place. Slot 0 then holds 5 where 0 is
    // required, so the text is refused although enough numbers are present.
    QTest::newRow("extra item in front") << "5," + ownText << false << false;
    // Each damaged case starts again from the good items, so that it contains exactly one fault.
    QStringList bad = ownItems;
    bad[5] = "x";
    QTest::newRow("not a number") << bad.join(',') << false << false;
    bad = ownItems;
    // Item 100 is position 19 of the second order, since 100 - 81 = 19. The highest question
    // number is 80, so 81 is just out of range.
    bad[100] = "81";
    QTest::newRow("out of range") << bad.join(',') << false << false;
    bad = ownItems;
    // Items 200 and 201 are positions 38 and 39 of the third order (200 - 162 = 38). With one
    // number present twice another must be missing, although every value is in range.
    bad[200] = bad[201];
    QTest::newRow("duplicate") << bad.join(',') << false << false;
    bad = ownItems;
    // Item 81 is slot 0 of the second order, so this checks the zero rule beyond the start of the
    // text.
    bad[81] = "7";
    QTest::newRow("entry 0 not 0") << bad.join(',') << false << false;
    // replace() changes the string it is called on, so it works on a copy of ownText. The commas
    // in the pattern keep it from matching inside numbers such as 11 or 21.
    QTest::newRow("negative") << QString(ownText).replace(QLatin1String(",1,"), QLatin1String(",-1,"))
                              << false << false;
}

// Parses one choice and checks the flag, the source of the result and its validity together.
void tst_shell::choiceParsing()
{
    QFETCH(QString, choice);
    QFETCH(bool, usesText);
    QFETCH(bool, ok);
    // Starts as the opposite of the expected flag, so a parser that leaves it untouched fails the
    // comparison.
    bool parsedOk = !ok;
    const SectionOrders orders = parseSectionOrders(choice, &parsedOk);
    QCOMPARE(parsedOk, ok);
    // Accepted text must survive being formatted again. section() with 0 and 242 takes the first
    // 243 items, which drops the trailing extras of some rows before comparing. In the other rows
    // the result must equal the built-in orders.
    if (usesText)
        QCOMPARE(formatSectionOrders(orders), choice.section(QLatin1Char(','), 0, 242));
    else
        QVERIFY(orders == ::defaultSectionOrders);
    // Holds for refused input too: a caller gets three usable orders even when it ignores the
    // flag.
    for (const SectionOrder &order : orders)
        QVERIFY(isValidSectionOrder(order));
}

// Formats the built-in orders and reads them back, then checks how a stored number maps to an
// index.
void tst_shell::choiceRoundTrip()
{
    const QString text = formatSectionOrders(::defaultSectionOrders);
    // Three orders of 81 slots each, slot 0 included: 3 times 81 = 243.
    QCOMPARE(text.split(',').size(), 243);
    QCOMPARE(text.left(8), QStringLiteral("0,1,2,3,"));
    // The flag argument is left out here, so it is optional. The third order starts with quant, so
    // its slot 0 is followed by questions 14 and 15.
    QCOMPARE(orderNumbers(parseSectionOrders(text)[2]).mid(0, 3), (QStringList{"0", "14", "15"}));
    // Stored choices count from 1 and the table from 0, so "3" gives index 2. Anything that is no
    // built-in order gives -1, which must not be used as an index.
    QCOMPARE(sectionOrderIndex("1"), 0);
    QCOMPARE(sectionOrderIndex("3"), 2);
    QCOMPARE(sectionOrderIndex("4"), -1);
    QCOMPARE(sectionOrderIndex(""), -1);
}

// The true answer may list alternatives separated by "@", and one of them must equal the whole
// answer exactly. A composite answer joined by ";" is a single text, so giving two of its three
// parts is wrong.
void tst_shell::answerCheck_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("trueAnswer");
    QTest::addColumn<bool>("correct");
    QTest::newRow("letter") << "B"
                            << "B" << true;
    QTest::newRow("wrong letter") << "A"
                                  << "B" << false;
    QTest::newRow("empty answer") << ""
                                  << "B" << false;
    // An empty answer is wrong even when the true answer is empty too, so an unanswered question
    // without a key does not count as correct.
    QTest::newRow("empty both") << ""
                                << "" << false;
    QTest::newRow("empty true answer") << "A"
                                       << "" << false;
    // Guards against matching by substring: "1" occurs inside "10" but is not an alternative.
    QTest::newRow("prefix of a number") << "1"
                                        << "10" << false;
    QTest::newRow("partial composite") << "Y;N"
                                       << "Y;N;Y" << false;
    QTest::newRow("whole composite") << "Y;N;Y"
                                     << "Y;N;Y" << true;
    QTest::newRow("second alternative") << "1/4"
                                        << "0.25@1/4" << true;
    QTest::newRow("first alternative") << "0.25"
                                       << "0.25@1/4" << true;
    QTest::newRow("part of an alternative") << "0.2"
                                            << "0.25@1/4" << false;
    QTest::newRow("the separator") << "@"
                                   << "A@B" << false;
    // An answer that contains the separator equals no single alternative, even if it is the same
    // text as the full list.
    QTest::newRow("two letters") << "A@B"
                                 << "A@B" << false;
    QTest::newRow("case matters") << "b"
                                  << "B" << false;
    QTest::newRow("spaces matter") << "B "
                                   << "B" << false;
    // An empty alternative is skipped and does no harm to its neighbours: "@A" splits into an
    // empty text and "A", and the second one matches.
    QTest::newRow("empty alternative") << "A"
                                       << "@A" << true;
    QTest::newRow("empty last alternative") << "A"
                                            << "A@" << true;
    // Splitting "A@" leaves an empty last alternative. An empty answer would equal it, which is
    // why emptiness needs a rule of its own.
    QTest::newRow("empty answer, empty alternative") << ""
                                                     << "A@" << false;
    // "A@B" is found at the start of "A@B@C" with a separator after it, so a search for the answer
    // between separators would wrongly accept it.
    QTest::newRow("separator in answer and list") << "A@B"
                                                  << "A@B@C" << false;
    // Guards against dropping the separator before comparing: "1@0" without it would read "10".
    QTest::newRow("answer holds an alternative") << "10"
                                                 << "1@0" << false;
    QTest::newRow("alternative holds the answer") << "1"
                                                  << "10@11" << false;
    QTest::newRow("last of three") << "C"
                                   << "A@B@C" << true;
    QTest::newRow("same alternative twice") << "B"
                                            << "B@B" << true;
    QTest::newRow("Chinese alternative") << "对"
                                         << "错@对" << true;
    // QString() is a null text and stands for a database field with no value, unlike the empty
    // text in the rows above. Both must be judged the same way.
    QTest::newRow("answer not stored") << QString() << "B" << false;
    QTest::newRow("true answer not stored") << "B" << QString() << false;
    QTest::newRow("neither stored") << QString() << QString() << false;
}

// Judges each pair twice, once in C++ and once through the SQL expression, so that the two rules
// cannot drift apart. A change to one needs the same change in the other.
void tst_shell::answerCheck()
{
    QFETCH(QString, answer);
    QFETCH(QString, trueAnswer);
    QFETCH(bool, correct);
    QCOMPARE(isAnswerCorrect(answer, trueAnswer), correct);

    // The same rule where the database judges many rows at once, a text not
    // stored (NULL) read as empty.
    FixtureBuilder db(sandbox.filePath(QStringLiteral("judge.db")),
                      TestEnvironment::instance()->passPhrase());
    // A null QString becomes an invalid QVariant, which Qt binds as SQL NULL. An empty but
    // non-null text is bound as a text of length zero.
    auto bound = [](const QString &text) { return text.isNull() ? QVariant() : QVariant(text); };
    // The inner select names the two bound values a and t, and %1 is replaced by the expression
    // that judges those columns. Values are bound by position, so the answer must come first.
    const QVariant judged = db.scalar(QStringLiteral("select %1 from (select ? as a, ? as t)")
                                          .arg(answerCorrectSql(QStringLiteral("a"), QStringLiteral("t"))),
                                      {bound(answer), bound(trueAnswer)});
    QVERIFY2(db.ok(), qPrintable(db.error()));
    // A comparison with NULL gives NULL in SQL, and toInt() would turn that into 0 and look like a
    // proper "wrong". The expression itself has to return 0 or 1.
    QVERIFY(!judged.isNull());
    QCOMPARE(judged.toInt(), correct ? 1 : 0);
}

void tst_shell::messageBoxGeometry_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QRect>("box");
    QTest::addColumn<int>("infoWidth");
    // The box is centred: (1920 - 548) / 2 = 686 and (1080 - 284) / 2 = 398. The text is 140
    // pixels narrower than the box.
    QTest::newRow("1920x1080") << QSize(1920, 1080) << QRect(686, 398, 548, 284) << 408;
    // A smaller screen gives a smaller box, centred again: (1366 - 390) / 2 = 488 and (768 - 202)
    // / 2 = 283. The text keeps the same 140 pixel difference: 390 - 140 = 250.
    QTest::newRow("1366x768") << QSize(1366, 768) << QRect(488, 283, 390, 202) << 250;
}

void tst_shell::messageBoxGeometry()
{
    QFETCH(QSize, screen);
    QFETCH(QRect, box);
    QFETCH(int, infoWidth);
    // The :: is required. Inside this method the bare name means the method itself, which hides
    // the free function of the same name.
    const MessageBoxGeometry geometry = ::messageBoxGeometry(screen);
    QCOMPARE(geometry.box, box);
    QCOMPARE(geometry.infoWidth, infoWidth);
    // Does not depend on the row and so repeats with each one. The box is centred: (1920 - 480) /
    // 2 = 720 and (1080 - 216) / 2 = 432.
    QCOMPARE(aboutBoxGeometry(QSize(1920, 1080)), QRect(720, 432, 480, 216));
}

void tst_shell::fullWindowRect_data()
{
    QTest::addColumn<QRect>("freeArea");
    QTest::addColumn<QSize>("laidOutFor");
    QTest::addColumn<QRect>("window");
    // Without a window manager the whole screen is free; the content is
    // laid out for the screen less a title bar.
    QTest::newRow("whole screen free")
        << QRect(0, 0, 1024, 768) << QSize(1024, 740) << QRect(0, 0, 1024, 768);
    // The free height of 688 is 2 less than the layout needs, so the window becomes 690 high. Its
    // top stays at 32, below the panel.
    QTest::newRow("panel at the top")
        << QRect(0, 32, 1280, 688) << QSize(1280, 690) << QRect(0, 32, 1280, 690);
    // Both sides are too small here, so the size comes entirely from the layout and the window
    // reaches beyond the screen.
    QTest::newRow("screen smaller than the layout")
        << QRect(0, 0, 800, 600) << QSize(1024, 728) << QRect(0, 0, 1024, 728);
    // The origin of the second screen is kept; a result starting at 0 would put the window on the
    // first screen.
    QTest::newRow("second screen") << QRect(1920, 0, 1366, 768) << QSize(1366, 728)
                                   << QRect(1920, 0, 1366, 768);
}

// A full-window screen's own geometry takes the free area of the screen
// and is never smaller than what its content is laid out for.
void tst_shell::fullWindowRect()
{
    QFETCH(QRect, freeArea);
    QFETCH(QSize, laidOutFor);
    QFETCH(QRect, window);
    // Called with :: because the test method of the same name would otherwise be found first.
    QCOMPARE(::fullWindowRect(freeArea, laidOutFor), window);
}

void tst_shell::messageBoxKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<bool>("cancelShown");
    QTest::newRow("information") << 0 << "提示"
                                 << "info.png" << false;
    QTest::newRow("question") << 1 << "询问"
                              << "question.png" << true;
    QTest::newRow("error") << 2 << "错误"
                           << "error.png" << false;
    // A kind outside 0 to 2 falls back to the title and icon of an information box but does show
    // Cancel, unlike kind 0.
    QTest::newRow("other") << 7 << "提示"
                           << "info.png" << true;
}

void tst_shell::messageBoxKinds()
{
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(QString, icon);
    QFETCH(bool, cancelShown);
    // The box takes its geometry from these records, so they must be set before it is created. The
    // widths 548 and 408 expected below belong to this screen size.
    UiState::screenWidth = 1920;
    UiState::screenHeight = 1080;
    auto *box = new frmMessageBox;
    // 400 Chinese characters without a space, far more than fit on a line of 408 pixels, so the
    // text has to wrap.
    const QString longText = QString(400, QChar(0x5B57));
    box->setTextAndKind(longText, kind);
    box->show();
    // Visibility and final sizes can be relied on only after the window has been shown and laid
    // out.
    QVERIFY(QTest::qWaitForWindowExposed(box));
    // The children are looked up by object name. The style sheet uses such names too, so renaming
    // one affects both this test and the look of the box.
    auto *titleLabel = box->findChild<QLabel *>("lab_Title");
    auto *info = box->findChild<QLabel *>("labInfo");
    auto *iconLabel = box->findChild<QLabel *>("labIcoMain");
    auto *ok = box->findChild<QPushButton *>("btnOk");
    auto *cancel = box->findChild<QPushButton *>("btnCancel");
    QVERIFY(titleLabel && info && iconLabel && ok && cancel);
    QVERIFY(box->findChild<QWidget *>("widget_title"));
    QCOMPARE(titleLabel->text().contains(title), true);
    QVERIFY(iconLabel->styleSheet().contains(icon));
    QCOMPARE(info->text(), longText);
    QVERIFY(ok->isVisible());
    // The "&" makes O the key of the button, which is how Alt+O in messageBoxResult() reaches it.
    QCOMPARE(ok->text(), QStringLiteral("确定(&O)"));
    QCOMPARE(cancel->isVisible(), cancelShown);
    // A long text wraps and is shown whole: the box keeps its width and
    // grows downwards, still centred.
    QCOMPARE(box->width(), 548);
    // 284 is the height of the box for this screen before it grows.
    QVERIFY(box->height() > 284);
    QCOMPARE(info->width(), 408);
    // heightForWidth() gives the height the wrapped text needs at this width; a smaller label
    // would cut off the last lines.
    QVERIFY(info->height() >= info->heightForWidth(408));
    // The centre stays at 540, half the screen height, so the top moves up by half of the growth.
    // At the plain height of 284 this gives 540 - 142 = 398, the value of the geometry test.
    QCOMPARE(box->pos(), QPoint(686, 540 - box->height() / 2));
    QVERIFY(box->windowFlags() & Qt::FramelessWindowHint);
    box->close();
}

// In every row the earlier result is the opposite of the expected one, so a way of leaving the box
// that forgets to record its own result fails.
void tst_shell::messageBoxResult_data()
{
    QTest::addColumn<QString>("way");     // how the box is left
    QTest::addColumn<QString>("earlier"); // what an earlier box left behind
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("destructive"); // a question whose OK deletes records
    QTest::newRow("OK") << "ok"
                        << "取消" << true << "确定" << false;
    QTest::newRow("Alt+O") << "alt+o"
                           << "取消" << true << "确定" << false;
    QTest::newRow("Cancel") << "cancel"
                            << "确定" << false << "取消" << false;
    QTest::newRow("Alt+C") << "alt+c"
                           << "确定" << false << "取消" << false;
    QTest::newRow("Escape after an earlier OK") << "escape"
                                                << "确定" << false << "取消" << false;
    QTest::newRow("window closed after an earlier OK") << "close"
                                                       << "确定" << false << "取消" << false;
    QTest::newRow("rejected after an earlier OK") << "reject"
                                                  << "确定" << false << "取消" << false;
    // The keys press the focused button, the one drawn marked.
    QTest::newRow("Enter on OK") << "enter"
                                 << "取消" << true << "确定" << false;
    // A plain question opens with the focus on OK, so one Tab moves it to Cancel before Return
    // presses it.
    QTest::newRow("Tab, Enter on Cancel") << "tab+enter"
                                          << "确定" << false << "取消" << false;
    QTest::newRow("Tab, Space on Cancel") << "tab+space"
                                          << "确定" << false << "取消" << false;
    // A question whose OK deletes records opens on Cancel: Enter or Space
    // alone keeps everything, the deliberate OK still confirms.
    QTest::newRow("deleting: Enter on Cancel") << "enter"
                                               << "确定" << false << "取消" << true;
    QTest::newRow("deleting: Space on Cancel") << "space"
                                               << "确定" << false << "取消" << true;
    // In a deleting question the focus starts on Cancel, so the same keys that cancel a plain
    // question confirm this one.
    QTest::newRow("deleting: Tab, Enter on OK") << "tab+enter"
                                                << "取消" << true << "确定" << true;
    QTest::newRow("deleting: Alt+O") << "alt+o"
                                     << "取消" << true << "确定" << true;
    QTest::newRow("deleting: OK") << "ok"
                                  << "取消" << true << "确定" << true;
}

void tst_shell::messageBoxResult()
{
    QFETCH(QString, way);
    QFETCH(QString, earlier);
    QFETCH(bool, confirmed);
    QFETCH(QString, result);
    QFETCH(bool, destructive);
    // Plants the result of an earlier box, which the box opened below has to overwrite.
    UiState::messageBoxResult = earlier;
    QPointer<QWidget> seen;
    bool handled = false;
    // Armed before the box is opened, since the confirm call returns only once the box is closed.
    // For the same reason the captured references to local variables are still valid when the
    // action runs.
    onNextModal([way, &seen, &handled](QWidget *modal) {
        seen = modal;
        handled = true;
        // Clicks, shortcuts, a posted close event and a direct reject() reach the box by different
        // paths. Names not listed here are key sequences and go to the focused button.
        if (way == "ok")
            QTest::mouseClick(modal->findChild<QPushButton *>("btnOk"), Qt::LeftButton);
        else if (way == "cancel")
            QTest::mouseClick(modal->findChild<QPushButton *>("btnCancel"), Qt::LeftButton);
        else if (way == "alt+o")
            QTest::keyClick(modal, Qt::Key_O, Qt::AltModifier);
        else if (way == "alt+c")
            QTest::keyClick(modal, Qt::Key_C, Qt::AltModifier);
        else if (way == "escape")
            QTest::keyClick(modal, Qt::Key_Escape);
        else if (way == "close")
            QCoreApplication::postEvent(modal->windowHandle(), new QCloseEvent);
        else if (way == "reject")
            static_cast<QDialog *>(modal)->reject();
        else
            pressKeysOnFocused(modal, way);
    });
    const QString text = QStringLiteral("重做这套题吗?");
    // Both variants report the same way, true for OK; they differ in which button has the focus at
    // first.
    QCOMPARE(destructive ? confirmDestructiveMessageBox(text) : confirmMessageBox(text), confirmed);
    QCOMPARE(UiState::messageBoxResult, result);
    // Needed beside the check on seen: that pointer starts as null, so if no box had come up at
    // all the check would still pass.
    QVERIFY(handled);
    // The box deletes itself once it is closed.
    QVERIFY(seen.isNull());
}

// Qt ends the program when its last visible window closes. The rows cover the moments in a
// hand-over when no screen is visible, with the old one closed or merely hidden.
void tst_shell::handOverKeepsProgramRunning_data()
{
    QTest::addColumn<bool>("hide");
    QTest::addColumn<QString>("next"); // how the next screen comes up
    QTest::newRow("close, helper shows") << false << "plain";
    QTest::newRow("close, screen shows itself") << false << "shows itself";
    QTest::newRow("close, screen defers its show") << false << "deferred show";
    QTest::newRow("close, modal box before the next screen") << false << "modal first";
    QTest::newRow("hide, helper shows") << true << "plain";
    QTest::newRow("hide, modal box before the next screen") << true << "modal first";
}

void tst_shell::handOverKeepsProgramRunning()
{
    QFETCH(bool, hide);
    QFETCH(QString, next);
    // The pointer is guarded because the widget deletes itself when closed. Its becoming null
    // later is the proof that the old screen was released.
    QPointer<QWidget> first = new QWidget;
    first->setAttribute(Qt::WA_DeleteOnClose);
    first->show();
    QPointer<QWidget> second;
    // Starts as true so that the check after the loop also fails if the builder was not called.
    bool oldVisibleWhileBuilding = true;

    // The hand-over runs inside an event loop, since quitting on the last closed window takes
    // effect only there.
    QVERIFY(survivesInEventLoop([&]() {
        handOverScreen(first, hide ? LeaveMode::Hide : LeaveMode::Close, [&]() -> QWidget * {
            // The old screen is already out of view when the next one is built.
            oldVisibleWhileBuilding = first && first->isVisible();
            // The box becomes the only visible window, and closing it is again the closing of a
            // last window. That must not end the program before the next screen exists.
            if (next == "modal first") {
                // A nested event loop while no screen is visible.
                onNextModal([](QWidget *modal) { QTest::keyClick(modal, Qt::Key_Escape); });
                showMessageBoxOfKind(QStringLiteral("提示"), 0);
            }
            second = new QWidget;
            second->setAttribute(Qt::WA_DeleteOnClose);
            // A screen may show itself in its builder, be shown by the helper, or appear only when
            // a zero timer fires. In each case it must be visible in the end, which is checked
            // below.
            if (next == "shows itself")
                second->show();
            else if (next == "deferred show")
                QTimer::singleShot(0, second.data(), &QWidget::show);
            return second;
        });
    }));
    QVERIFY(!oldVisibleWhileBuilding);
    QVERIFY(second);
    QVERIFY(second->isVisible());
    // Hidden or closed, the old screen is gone once the loop has run.
    QVERIFY(first.isNull());
    // The old screen is already gone, so this deletes a null pointer and does nothing. The second
    // one is still open and has to be deleted here.
    delete first;
    delete second;
}

// A builder that returns null means there is no next screen. The hand-over must then not keep the
// program alive, and the event loop ends.
void tst_shell::handOverToNothingEndsProgram()
{
    auto *only = new QWidget;
    only->setAttribute(Qt::WA_DeleteOnClose);
    only->show();
    QVERIFY(endsEventLoop(
        [only]() { handOverScreen(only, LeaveMode::Close, []() -> QWidget * { return nullptr; }); }));
}

// A window can refuse to close by ignoring its close event. The hand-over must stop there: build
// nothing, return null and leave the current screen in view.
void tst_shell::handOverRefusedClose()
{
    class Stubborn : public QWidget
    {
    protected:
        void closeEvent(QCloseEvent *event) override { event->ignore(); }
    };
    // Can live on the stack because it lacks WA_DeleteOnClose, so closing it would not delete it.
    Stubborn current;
    current.show();
    bool built = false;
    QWidget *next = handOverScreen(&current, LeaveMode::Close, [&built]() -> QWidget * {
        // Set by the builder itself, so the test can tell a builder that was not called from one
        // whose result was thrown away.
        built = true;
        return new QWidget;
    });
    QVERIFY(!next);
    QVERIFY(!built);
    QVERIFY(current.isVisible());
}

void tst_shell::handOverWhenNextScreenDeletesOld_data()
{
    QTest::addColumn<bool>("hide");
    QTest::addColumn<bool>("inEventLoop");
    // The next screen's constructor runs a modal box; while it waits, the
    // screen being left is deleted: by the box's own event loop (a hand-over
    // made before the program's loop runs processes the pending delete of
    // the closed screen there), or by whatever the candidate does meanwhile.
    QTest::newRow("close, before the event loop runs") << false << false;
    QTest::newRow("close, in the event loop") << false << true;
    QTest::newRow("hide, in the event loop") << true << true;
}

// Checks that the hand-over still works when the screen being left disappears while the next one
// is being built: it must return the new screen and show it.
void tst_shell::handOverWhenNextScreenDeletesOld()
{
    QFETCH(bool, hide);
    QFETCH(bool, inEventLoop);
    QPointer<QWidget> first = new QWidget;
    first->setAttribute(Qt::WA_DeleteOnClose);
    first->show();
    QPointer<QWidget> second;
    // Receives the return value out of the lambda, so it can be compared with the screen the
    // builder made.
    QWidget *returned = nullptr;
    auto handOver = [&] {
        returned = handOverScreen(first, hide ? LeaveMode::Hide : LeaveMode::Close, [&]() -> QWidget * {
            // The next screen's constructor asks something first.
            onNextModal([&first, inEventLoop](QWidget *modal) {
                // Deletes the old screen while handOverScreen() is still running further up the
                // call stack. After the builder returns, the function must not use a plain pointer
                // to that screen.
                if (inEventLoop)
                    delete first.data();
                QTest::keyClick(modal, Qt::Key_Escape);
            });
            showMessageBoxOfKind(QStringLiteral("提示"), 0);
            second = new QWidget;
            second->setAttribute(Qt::WA_DeleteOnClose);
            return second;
        });
    };
    if (inEventLoop) {
        QVERIFY(survivesInEventLoop(handOver));
    } else {
        // Called directly, with no program loop running, as happens when a screen changes during
        // start-up.
        handOver();
        // Widgets deleted with deleteLater() are released by a running event loop, and there is
        // none here. Asking for this event type handles the deletions that are still pending.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QVERIFY(first.isNull());
    QVERIFY(second);
    QCOMPARE(returned, second.data());
    QVERIFY(second->isVisible());
    delete second;
}

void tst_shell::closingLastWindowEndsProgram()
{
    // Counterpart to the hand-over tests: an ordinary close of the last screen, with no successor,
    // must still end the program.
    auto *only = new QWidget;
    only->setAttribute(Qt::WA_DeleteOnClose);
    only->show();
    // The window needs its native handle before the close event can be posted to it;
    // windowHandle() is null until the window has been created.
    QVERIFY(QTest::qWaitForWindowExposed(only));
    // The close the window frame sends, delivered through the event loop.
    QVERIFY(endsEventLoop([only]() { QCoreApplication::postEvent(only->windowHandle(), new QCloseEvent); }));
}

// Each row describes what lies on disk before the start, whether migration works, and what must be
// there afterwards. The marker "-" means that the file does not exist, which keeps it apart from a
// file that exists but is empty.
void tst_shell::provisioning_data()
{
    QTest::addColumn<bool>("recordFolder");
    QTest::addColumn<QString>("record");    // "none", "empty" (0 bytes), "records"
    QTest::addColumn<QByteArray>("marker"); // "-": no Version.txt
    QTest::addColumn<bool>("shipped");
    QTest::addColumn<bool>("shippedReadOnly");
    QTest::addColumn<bool>("migrationSucceeds");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("migrations");
    QTest::addColumn<QByteArray>("markerAfter"); // "-": no Version.txt
    QTest::addColumn<QString>("recordAfter");    // "none", "shipped" (a copy), "records" (unchanged)

    // Nothing exists yet: the folder is created, the shipped file copied and the current version
    // written to the marker. No migration runs, since a fresh copy is up to date.
    QTest::newRow("first entry, no folder")
        << false << "none" << QByteArray("-") << true << false << false << int(ProvisionOutcome::Copied) << 0
        << QByteArray("103") << "shipped";
    // A plain copy would also carry over the read-only permission; provisioning() checks that the
    // result can be written.
    QTest::newRow("read-only shipped file")
        << false << "none" << QByteArray("-") << true << true << false << int(ProvisionOutcome::Copied) << 0
        << QByteArray("103") << "shipped";
    // With nothing to copy, neither a record file nor a marker may appear, so a later start finds
    // the same clean state and can try again.
    QTest::newRow("no shipped database")
        << false << "none" << QByteArray("-") << false << false << false
        << int(ProvisionOutcome::BankUnusable) << 0 << QByteArray("-") << "none";
    // A file of 0 bytes holds no records, so it is replaced by a copy as if it were not there.
    QTest::newRow("empty leftover file")
        << true << "empty" << QByteArray("-") << true << false << false << int(ProvisionOutcome::Copied) << 0
        << QByteArray("103") << "shipped";
    // Migration would succeed here, but it must not be called: the expected count is 0.
    QTest::newRow("marker 103") << true << "records" << QByteArray("103") << true << false << true
                                << int(ProvisionOutcome::UpToDate) << 0 << QByteArray("103") << "records";
    // After a failed migration the marker keeps 102, so the next start still sees old records and
    // tries again.
    QTest::newRow("marker 102, migration fails")
        << true << "records" << QByteArray("102") << true << false << false
        << int(ProvisionOutcome::MigrationFailed) << 1 << QByteArray("102") << "records";
    QTest::newRow("marker 102, migration succeeds")
        << true << "records" << QByteArray("102") << true << false << true << int(ProvisionOutcome::Migrated)
        << 1 << QByteArray("103") << "records";
    // The form "V1.0.2" is read like 102, which is older than 103, so the records are migrated.
    QTest::newRow("marker V1.0.2") << true << "records" << QByteArray("V1.0.2") << true << false << true
                                   << int(ProvisionOutcome::Migrated) << 1 << QByteArray("103") << "records";
    // Read as the current version despite the letter, dots and line end. The marker is left as it
    // is and not rewritten to 103.
    QTest::newRow("marker V1.0.3") << true << "records" << QByteArray("V1.0.3\n") << true << false << true
                                   << int(ProvisionOutcome::UpToDate) << 0 << QByteArray("V1.0.3\n")
                                   << "records";
    // A missing marker is treated differently from an unreadable text: no migration runs, no
    // marker is created and the records stay untouched.
    QTest::newRow("no Version.txt") << true << "records" << QByteArray("-") << true << false << true
                                    << int(ProvisionOutcome::MarkerUnreadable) << 0 << QByteArray("-")
                                    << "records";
    // A marker that holds no version cannot vouch for the records: they are
    // migrated and the marker is written anew.
    QTest::newRow("empty Version.txt")
        << true << "records" << QByteArray("") << true << false << true << int(ProvisionOutcome::Migrated)
        << 1 << QByteArray("103") << "records";
    QTest::newRow("Version.txt not a version")
        << true << "records" << QByteArray("abc") << true << false << true << int(ProvisionOutcome::Migrated)
        << 1 << QByteArray("103") << "records";
    QTest::newRow("Version.txt of two lines")
        << true << "records" << QByteArray("101\n102\n") << true << false << true
        << int(ProvisionOutcome::Migrated) << 1 << QByteArray("103") << "records";
    // 300 digits do not fit an integer, so the content cannot be a version and is handled like
    // other unreadable text.
    QTest::newRow("Version.txt far too long")
        << true << "records" << QByteArray(300, '1') << true << false << true
        << int(ProvisionOutcome::Migrated) << 1 << QByteArray("103") << "records";
    // The unreadable text also stays when migration fails; the marker is replaced only after
    // success.
    QTest::newRow("Version.txt not a version, migration fails")
        << true << "records" << QByteArray("<ver") << true << false << false
        << int(ProvisionOutcome::MigrationFailed) << 1 << QByteArray("<ver") << "records";
}

// Builds the folders and files of one row, runs the provisioning once and compares the outcome,
// the number of migrations, the message and the files left on disk.
void tst_shell::provisioning()
{
    QFETCH(bool, recordFolder);
    QFETCH(QString, record);
    QFETCH(QByteArray, marker);
    QFETCH(bool, shipped);
    QFETCH(bool, shippedReadOnly);
    QFETCH(bool, migrationSucceeds);
    QFETCH(int, outcome);
    QFETCH(int, migrations);
    QFETCH(QByteArray, markerAfter);
    QFETCH(QString, recordAfter);

    // A new folder for each row, so files from one case cannot affect the next.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString appDir = root.filePath("install");
    QVERIFY(QDir().mkpath(appDir + "/resource"));
    AppConfig::appDir = appDir;
    AppConfig::appDataDir = root.filePath("appdata");
    AppConfig::dbPassPhrase = TestEnvironment::instance()->passPhrase();
    // Derives both database paths from the two folders assigned above, so it must come after them.
    AppConfig::setDatabasePaths();
    const QString folder = AppConfig::appDataDir + "/ZELK_RECORD";
    QCOMPARE(AppConfig::recordDbPath, folder + "/ZELK.db");
    QCOMPARE(AppConfig::shippedDbPath, appDir + "/resource/ZELK.db");

    auto writeFile = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    auto readFile = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    if (shipped) {
        // The pass phrase is the one in AppConfig. close() comes before the file is used, so that
        // its bytes on disk are complete when they are copied and compared.
        FixtureBuilder bank(AppConfig::shippedDbPath, AppConfig::dbPassPhrase);
        bank.addPaper("Shipped paper");
        QVERIFY2(bank.ok(), qPrintable(bank.error()));
        bank.close();
        if (shippedReadOnly)
            QFile::setPermissions(AppConfig::shippedDbPath, QFile::ReadOwner | QFile::ReadUser);
    }
    // Stays empty unless the row has records. It keeps the exact bytes from before the call,
    // against which "unchanged" is checked.
    QByteArray recordBytes;
    if (recordFolder) {
        QVERIFY(QDir().mkpath(folder));
        if (record == "empty") {
            writeFile(AppConfig::recordDbPath, QByteArray());
        } else if (record == "records") {
            FixtureBuilder records(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
            records.addPaper("Candidate's paper");
            QVERIFY2(records.ok(), qPrintable(records.error()));
            records.close();
            recordBytes = readFile(AppConfig::recordDbPath);
        }
        // The marker is written only when the row has a record folder, because it lies inside that
        // folder.
        if (marker != "-")
            writeFile(folder + "/Version.txt", marker);
    }

    int calls = 0;
    QString message;
    // The callback stands in for the real migration: it counts its calls and returns the success
    // the row asks for.
    const ProvisionOutcome result = provisionRecordDatabase(
        [&calls, migrationSucceeds]() {
            ++calls;
            return migrationSucceeds;
        },
        &message);
    QCOMPARE(int(result), outcome);
    QCOMPARE(calls, migrations);
    // The message must be empty exactly when the paper list may open. A refusal without a text, or
    // a text without a refusal, both fail here.
    QCOMPARE(message.isEmpty(), provisionLetsListOpen(result));
    // The user is told which file is unusable, written with the separators of the platform.
    if (result == ProvisionOutcome::BankUnusable)
        QVERIFY(message.contains(QDir::toNativeSeparators(AppConfig::shippedDbPath)));

    QFile markerFile(folder + "/Version.txt");
    if (markerAfter == "-") {
        QVERIFY(!markerFile.exists());
    } else {
        QVERIFY(markerFile.open(QIODevice::ReadOnly));
        QCOMPARE(markerFile.readAll(), markerAfter);
    }
    QFile recordFile(AppConfig::recordDbPath);
    if (recordAfter == "none") {
        QVERIFY(!recordFile.exists());
    } else {
        // Opening for reading and writing fails if the copy inherited the permissions of a
        // read-only shipped file.
        QVERIFY(recordFile.open(QIODevice::ReadWrite)); // the owner can write it
        const QByteArray expected =
            recordAfter == "shipped" ? readFile(AppConfig::shippedDbPath) : recordBytes;
        QCOMPARE(recordFile.readAll(), expected);
    }
    // No temporary copy is left beside it.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).filter(".copy-").size(), 0);
}

// The lowest accepted version is 5.5.0. The rows sit around that limit and add texts that are
// incomplete or not numeric.
void tst_shell::qtVersionGuard_data()
{
    QTest::addColumn<QString>("runtime");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("5.4.2") << "5.4.2" << false;
    QTest::newRow("5.5.0") << "5.5.0" << true;
    // The parts are compared as numbers: 15 is more than 5, although as text "5.15.8" sorts before
    // "5.5.0".
    QTest::newRow("5.15.8") << "5.15.8" << true;
    QTest::newRow("5.5") << "5.5" << true;
    QTest::newRow("5") << "5" << false;
    QTest::newRow("4.99.99") << "4.99.99" << false;
    QTest::newRow("6.0.0") << "6.0.0" << true;
    // One part that is not a number makes the whole version unacceptable; it is not read as 5.0.1
    // or 5.5.1.
    QTest::newRow("5.x.1") << "5.x.1" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_shell::qtVersionGuard()
{
    QFETCH(QString, runtime);
    QFETCH(bool, accepted);
    QCOMPARE(isQtVersionAccepted(runtime), accepted);
    // Major, minor and patch are packed into one integer, so that versions compare with a plain
    // less-than. 5.15.8 becomes 327680 + 3840 + 8 = 331528.
    QCOMPARE(qtVersionValue("5.15.8"), 5 * 65536 + 15 * 256 + 8);
    // A missing patch number counts as 0, which is why "5.5" is accepted at the limit.
    QCOMPARE(qtVersionValue("5.5"), qtVersionValue("5.5.0"));
}

// Family and size fall back independently: a stored size still applies when the family is missing
// or empty, and the other way round.
void tst_shell::readingFont_data()
{
    QTest::addColumn<QVariant>("style"); // invalid: not stored
    QTest::addColumn<QVariant>("size");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pointSize");
    QTest::newRow("family and 16") << QVariant("Georgia") << QVariant(16) << "Georgia" << 16;
    QTest::newRow("family, no size") << QVariant("Georgia") << QVariant() << "Georgia" << 13;
    // A size of 0 cannot be drawn, so it is treated like a size that was not stored.
    QTest::newRow("family, size 0") << QVariant("Georgia") << QVariant(0) << "Georgia" << 13;
    QTest::newRow("nothing stored") << QVariant() << QVariant() << "Tahoma" << 13;
    QTest::newRow("empty family, 16") << QVariant("") << QVariant(16) << "Tahoma" << 16;
    // Text that does not convert to a number gives the default size and leaves the stored family
    // in force.
    QTest::newRow("size not a number") << QVariant("Georgia") << QVariant("big") << "Georgia" << 13;
}

void tst_shell::readingFont()
{
    QFETCH(QVariant, style);
    QFETCH(QVariant, size);
    QFETCH(QString, family);
    QFETCH(int, pointSize);
    // This is the fallback size that the rows expect as 13.
    UiState::defaultFontSize = 13;
    QTemporaryDir dir;
    QSettings settings(dir.filePath("zelk.conf"), QSettings::IniFormat);
    settings.beginGroup("setfont");
    // An invalid variant stands for a missing key, so nothing is written at all. An empty family
    // is a valid variant and is stored.
    if (style.isValid())
        settings.setValue("style", style);
    if (size.isValid())
        settings.setValue("size", size);
    settings.endGroup();
    const QFont font = readingFontFromSettings(settings);
    QCOMPARE(font.family(), family);
    QCOMPARE(font.pointSize(), pointSize);
    // Weight is not among the settings, so it must stay that of a default font.
    QCOMPARE(font.bold(), QFont().bold());
}

// Compares pictures that were decoded ahead with the same files read directly by Qt. Preloading
// may save time but must not change a single pixel, nor turn an unreadable file into a picture.
void tst_shell::preloadedPicturesMatchTheirFiles()
{
    // Each picture as Qt reads it by itself; a missing file and a file that
    // is no PNG give nothing either way.
    // Opaque RGB, palette with transparency, grey with alpha, RGBA.
    const QStringList paths = {QStringLiteral(":/image/tubiao.png"),
                               QStringLiteral(":/image/zhutu.png"),
                               QStringLiteral(":/image/FullScreen.png"),
                               QStringLiteral(":/image/arrow_down.png"),
                               QStringLiteral(":/image/exam_button_250.png"),
                               QStringLiteral(":/image/missing.png"),
                               QStringLiteral(":/image/navy.css")};
    // Read before preloading starts, so the expected pictures come from Qt's reader alone.
    QHash<QString, QImage> expected;
    for (const QString &path : paths)
        expected.insert(path, QPixmap(path).toImage());
    // Guards the comparison: if even the first picture failed to load, two null images would match
    // and prove nothing.
    QVERIFY(!expected.value(paths.first()).isNull());

    preloadPictures(paths);
    preloadPictures(paths); // asked twice: each still decoded once, then taken once
    // A preloaded picture is handed out once. The first round takes those, the second has to fall
    // back to reading the file, and both must give the same image.
    for (int round = 0; round < 2; ++round) {
        // The second round finds nothing preloaded and decodes again.
        for (const QString &path : paths) {
            const QImage image = resourcePicture(path).toImage();
            QCOMPARE(image.isNull(), expected.value(path).isNull());
            QVERIFY2(image == expected.value(path), qPrintable(path));
        }
    }

    // A damaged file gives what Qt's own reader gives, without a crash: a
    // cut-off picture, and text named like a picture.
    QTemporaryDir dir;
    // A real picture serves as the source of the damaged ones, so its first bytes are valid and
    // the decoder gets past the start before the data ends.
    QFile source(QStringLiteral(":/image/exam_button_250.png"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray whole = source.readAll();
    const QList<QPair<QString, QByteArray>> damaged =
        {{dir.filePath(QStringLiteral("cut.png")), whole.left(whole.size() / 2)},
         {dir.filePath(QStringLiteral("header.png")), whole.left(40)},
         {dir.filePath(QStringLiteral("text.png")), QByteArray("not a picture")}};
    // The files lie in a temporary folder, which also shows that preloading accepts ordinary paths
    // besides resource paths.
    for (const auto &file : damaged) {
        QFile out(file.first);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file.second);
        out.close();
        // Qt's result is taken as it comes, null or partial; the test asks only that both ways
        // agree.
        const QImage qt = QPixmap(file.first).toImage();
        preloadPictures({file.first});
        QVERIFY2(resourcePicture(file.first).toImage() == qt, qPrintable(file.first));
        // The repeat is deliberate: the first request consumes the preloaded result, this one
        // reads the damaged file again.
        QVERIFY2(resourcePicture(file.first).toImage() == qt, qPrintable(file.first));
    }

    // Dropped before anyone asked: nothing is lost, the file is read then.
    preloadPictures({paths.first()});
    dropPreloadedPictures();
    QVERIFY(resourcePicture(paths.first()).toImage() == expected.value(paths.first()));
}

// Covers reading a text file as Latin-1, the contents of the compiled-in style sheet, and its
// application to real widgets.
void tst_shell::fileReadingAndStyleSheet()
{
    QTemporaryDir dir;
    QFile file(dir.filePath("latin1.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The byte E9 alone is "é" in Latin-1 but not valid UTF-8, so decoding with the wrong codec
    // would change the text.
    file.write("caf\xe9");
    file.close();
    QCOMPARE(readFileLatin1(file.fileName()), QStringLiteral("café"));
    // A missing file gives an empty text, both on disk and among the resources, so callers need no
    // check beforehand.
    QCOMPARE(readFileLatin1(dir.filePath("missing.css")), QString());
    QCOMPARE(readFileLatin1(":/image/missing.css"), QString());

    const QString sheet = readFileLatin1(":/image/navy.css");
    // Samples of colours, selectors and object names that the look of the screens depends on.
    // Where a rule is missing, the failure prints its text.
    for (const char *rule : {"#1B89CA", "#1077B5", "#5CACEE", "#4F94CD", "#4876FF", "rgb(233, 233, 233)",
                             "rgb(75, 195, 90)", "QMenu::item:selected", "QHeaderView::section",
                             "alignment: center", "#frmMessageBox", "#widget_title", "#lab_Title",
                             "QCheckBox::indicator:checked", "QRadioButton::indicator:checked", "down-arrow"})
        QVERIFY2(sheet.contains(QLatin1String(rule)), rule);
    // Every image the sheet names is compiled in.
    QRegularExpression url(QStringLiteral("url\\((:/image/[^)]+)\\)"));
    // Goes through every url(:/image/...) in the sheet; captured(1) is the path between the
    // brackets. Qt reports a missing image only at run time, so it is checked here.
    auto it = url.globalMatch(sheet);
    int images = 0;
    while (it.hasNext()) {
        const QString path = it.next().captured(1);
        QVERIFY2(QFile::exists(path), qPrintable(path));
        ++images;
    }
    // If the pattern matched nothing, the loop would pass without checking a file; a minimum count
    // rules that out.
    QVERIFY(images >= 5);

    // The sheet parses: applying it and polishing widgets gives no warning.
    DebugCapture capture;
    // The capture above is already active, so warnings given while the sheet is being set are
    // recorded as well.
    applyStyleSheetFile(":/image/navy.css");
    QWidget probe;
    auto *layout = new QVBoxLayout(&probe);
    layout->addWidget(new QPushButton("x"));
    layout->addWidget(new QLineEdit);
    // Showing the widgets makes Qt apply the sheet to them, and with it the rules for buttons and
    // input fields.
    probe.show();
    QCoreApplication::processEvents();
    QCOMPARE(qApp->styleSheet(), sheet);
    QVERIFY2(!capture.contains("parse"), qPrintable(capture.lines().join('\n')));
    // The sheet applies to the whole application. It is removed so that later tests measure their
    // widgets without it.
    qApp->setStyleSheet(QString());
}

void tst_shell::applicationFonts()
{
    loadApplicationFonts();
    // Qt numbers application fonts from 0 as they are added, so this names the first font that was
    // loaded.
    const QStringList families = QFontDatabase::applicationFontFamilies(0);
    QVERIFY(!families.isEmpty());
    QCOMPARE(QApplication::font().family(), families.first());
    QCOMPARE(QApplication::font().pointSize(), 12);
    // QFont::family() returns the name that was asked for, not the font actually used for drawing.
    // The glyph checks below are what show that a suitable font stands behind the name.
    QCOMPARE(UiState::uiFont.family(), QStringLiteral("Tahoma"));
    QCOMPARE(UiState::uiFont.pointSize(), 12);
    QCOMPARE(UiState::largeFont.pointSize(), 17);
    // The kept names end on installed fonts; the Chinese ones can draw Chinese.
    const QChar zhong(0x4E2D);
    // These names are used even where such fonts are not installed. What counts is that the font
    // substituted for each of them contains Chinese characters.
    for (const char *name : {"微软雅黑", "新宋体", "Tahoma"}) {
        const QFont font(QString::fromUtf8(name), 12);
        QVERIFY2(QFontMetrics(font).inFont(zhong), name);
    }
    QVERIFY(QFontMetrics(QFont("Tahoma", 12)).inFont(QLatin1Char('A')));
}

void tst_shell::aboutBox()
{
    // Set before the dialog is created, as its size and position are computed from them; the
    // values expected below are those of aboutBoxGeometry() for this screen.
    UiState::screenWidth = 1920;
    UiState::screenHeight = 1080;
    auto *about = new AboutDialog;
    about->show();
    QCOMPARE(about->size(), QSize(480, 216));
    QCOMPARE(about->pos(), QPoint(720, 432));
    QCOMPARE(about->windowTitle(), QStringLiteral("About"));
    // The labels are searched by text and not by name, so the layout may change as long as both
    // texts are still shown.
    QStringList texts;
    for (QLabel *label : about->findChildren<QLabel *>())
        texts << label->text();
    QVERIFY(texts.contains(QStringLiteral("Velora新ZELKTarnelo")));
    QVERIFY(texts.contains(QStringLiteral("版本:V1.0.3")));
    QPointer<AboutDialog> guard(about);
    about->close();
    // The dialog deletes itself after closing, but only once the event loop runs, so the check is
    // repeated until then.
    QTRY_VERIFY(guard.isNull());
}

// Mode and screen decide together. The dictionary and the two books need mode 1 and a practice or
// analysis screen; one of the two conditions alone leaves the short menu.
void tst_shell::settingMenuItems_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QStringList>("items");
    const QStringList two = {"关于", "退出"};
    const QStringList five = {"查字典", "生词本", "句子本", "关于", "退出"};
    QTest::newRow("home") << 0 << "" << two;
    // The screen name is left over from an analysis, but mode 0 says that the list is showing, so
    // the short menu applies.
    QTest::newRow("list after an analysis") << 0 << "test_Jiexi" << two;
    // During a test the mode is 1 as well, yet the study aids stay out of the menu.
    QTest::newRow("runner") << 1 << "test" << two;
    QTest::newRow("analysis") << 1 << "test_Jiexi" << five;
    QTest::newRow("practice") << 1 << "practice" << five;
    QTest::newRow("practice analysis") << 1 << "practice_Jiexi" << five;
}

void tst_shell::settingMenuItems()
{
    QFETCH(int, mode);
    QFETCH(QString, screen);
    QFETCH(QStringList, items);
    UiState::menuMode = mode;
    ExamSession::currentScreen = screen;
    // Created after the records are set, so that its items reflect them. The comparison below
    // covers their order too.
    SettingMenu menu;
    QStringList shown;
    for (QAction *action : menu.actions())
        shown << action->text();
    QCOMPARE(shown, items);
    UiState::menuMode = 0;
    ExamSession::currentScreen.clear();
}

// Each book is a single window, held in UiState and not by the menu that opened it. The test opens
// it from separate menus, closes it, and then tries from a screen where books are not offered.
void tst_shell::settingMenuBooksOpenOnce()
{
    UiState::screenWidth = 1920;
    UiState::screenHeight = 1080;
    UiState::menuMode = 1;
    ExamSession::currentScreen = "practice";
    UiState::selectedText = "ubiquitous";

    SettingMenu first;
    // Calls the slot directly instead of going through the menu item. The new book starts with the
    // currently selected text as its word.
    first.danciben();
    QVERIFY(!UiState::wordBookWindow.isNull());
    // Guarded, since the book deletes itself after closing and the test watches for that.
    QPointer<DanCiBen> book = UiState::wordBookWindow.data();
    QVERIFY(book->isVisible());
    QCOMPARE(book->wordText(), QStringLiteral("ubiquitous"));
    SettingMenu second;
    // The menu is a different object, but the window already open must be found and reused.
    second.danciben();
    QCOMPARE(UiState::wordBookWindow.data(), book.data());
    const QWidgetList windows = QApplication::topLevelWidgets();
    // Comparing the pointer in UiState would miss a second window that nobody recorded, so the
    // visible ones are counted.
    QCOMPARE(std::count_if(windows.begin(), windows.end(),
                           [](QWidget *w) { return qobject_cast<DanCiBen *>(w) && w->isVisible(); }),
             1);

    SettingMenu third;
    // The sentence book has a place of its own and opens beside the word book, taking up the same
    // selection.
    third.juziben();
    QPointer<JuZiBen_Widget> sentences = UiState::sentenceBookWindow.data();
    QVERIFY(sentences);
    QCOMPARE(sentences->sentenceText(), QStringLiteral("ubiquitous"));

    // Closing the book frees the place for a new one and forgets the selection.
    book->close();
    // The place is free as soon as close() returns, while the window itself is deleted later by
    // the event loop. Hence a plain check here and a repeated one below.
    QVERIFY(UiState::wordBookWindow.isNull());
    QVERIFY(UiState::selectedText.isEmpty());
    QTRY_VERIFY(book.isNull());
    sentences->close();
    QTRY_VERIFY(sentences.isNull());

    // Outside a question screen the book items do nothing.
    ExamSession::currentScreen = "test_List";
    // The mode is still 1, so it is the screen name alone that blocks the book.
    SettingMenu fourth;
    fourth.danciben();
    QVERIFY(UiState::wordBookWindow.isNull());

    // Leaves mode and screen as they are outside a question, so that nothing after this test
    // inherits the question state.
    UiState::menuMode = 0;
    ExamSession::currentScreen.clear();
}

void tst_shell::settingMenuDictionary()
{
    UiState::menuMode = 1;
    ExamSession::currentScreen = "practice";
    SettingMenu menu;
    // The menu does not open the dictionary itself; it emits this signal and leaves the rest to
    // whoever is connected.
    QSignalSpy spy(&menu, &SettingMenu::zaixianzidian);
    // With a dictionary already open the request must be dropped, or a second one would appear.
    UiState::dictionaryOpen = 1;
    menu.showSettingDialog();
    QCOMPARE(spy.count(), 0);
    UiState::dictionaryOpen = 0;
    menu.showSettingDialog();
    QCOMPARE(spy.count(), 1);
    UiState::menuMode = 0;
    ExamSession::currentScreen.clear();
}

void tst_shell::settingMenuExitEndsProgram()
{
    // A visible screen is needed so that the loop ends because of the menu item and not for want
    // of a window.
    auto *screen = new QWidget;
    screen->setAttribute(Qt::WA_DeleteOnClose);
    screen->show();
    QVERIFY(endsEventLoop([]() {
        SettingMenu menu;
        const QList<QAction *> actions = menu.actions();
        // Exit is the last item in both the short and the long menu, so the position is enough to
        // find it.
        actions.last()->trigger(); // "退出"
    }));
    delete screen;
}

void tst_shell::settingMenuPopUp_data()
{
    QTest::addColumn<bool>("choose"); // choose "查字典", else dismiss with Escape
    QTest::newRow("dictionary chosen") << true;
    QTest::newRow("dismissed") << false;
}

// Opens the menu the way a screen does and answers it from a timer, because popUp() blocks until
// the menu is gone.
void tst_shell::settingMenuPopUp()
{
    QFETCH(bool, choose);
    UiState::menuMode = 1;
    ExamSession::currentScreen = "practice_Jiexi";
    UiState::dictionaryOpen = 0;
    QPointer<QMenu> seen;
    // The timer goes on firing inside the menu's own event loop. It has to be started before
    // popUp(), as nothing after that call runs while the menu is open.
    auto *poll = new QTimer(this);
    poll->setInterval(10);
    connect(poll, &QTimer::timeout, [&seen, poll, choose]() {
        // Gives null until the menu has appeared; the timer then simply tries again 10
        // milliseconds later.
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // Stopped before acting, so that a further tick cannot answer the same menu twice.
        poll->stop();
        seen = menu;
        // The dictionary is the first item of the long menu, which the mode and screen set above
        // call for.
        if (choose)
            menu->actions().first()->trigger();
        else
            QTest::keyClick(menu, Qt::Key_Escape);
    });
    poll->start();
    int dictionaryCalls = 0;
    // The second argument is what the menu calls when the dictionary is chosen. The first is a
    // null parent.
    SettingMenu::popUp(nullptr, [&dictionaryCalls]() { ++dictionaryCalls; });
    delete poll;
    // Shows that a menu really came up. Without this check, the row that expects no call would
    // pass even if nothing had been shown.
    QVERIFY(seen);
    QCOMPARE(dictionaryCalls, choose ? 1 : 0);
    QTRY_VERIFY(seen.isNull()); // released after use
    UiState::menuMode = 0;
    ExamSession::currentScreen.clear();
}

void tst_shell::dictionaryFollowsQuestionScreen_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<bool>("follows");
    QTest::newRow("practice") << "practice" << true;
    QTest::newRow("analysis") << "test_Jiexi" << true;
    QTest::newRow("paper list") << "" << false;
}

// The dictionary takes the selected text when it opens. Later selections reach it only through the
// signal of its parent screen, and only while a question screen is current.
void tst_shell::dictionaryFollowsQuestionScreen()
{
    QFETCH(QString, screen);
    QFETCH(bool, follows);
    ExamSession::currentScreen = screen;
    UiState::selectedText = "first";
    QuestionScreen parent;
    // Created on the heap so that it can be deleted while its parent lives; a child deleted first
    // removes itself from the parent, so nothing is deleted twice.
    QPointer<Dictionary> dictionary = new Dictionary(&parent);
    QCOMPARE(UiState::dictionaryOpen, 1);
    QCOMPARE(dictionary->inputText(), QStringLiteral("first"));
    // A question screen records the selection before it signals it.
    UiState::selectedText = "second";
    emit parent.selectedsignal("second");
    // On the paper list the signal arrives as well, but the input must keep its first text.
    QCOMPARE(dictionary->inputText(), follows ? QStringLiteral("second") : QStringLiteral("first"));
    delete dictionary;
    // The destructor clears the flag. If it stayed at 1, the menu would refuse to open a
    // dictionary again.
    QCOMPARE(UiState::dictionaryOpen, 0);
    ExamSession::currentScreen.clear();
    UiState::selectedText.clear();
}

// Gives a test a fresh record database and points AppConfig at it. It has to run before
// connectRecordDatabase(), which works with these values.
void tst_shell::makeRecordDatabase()
{
    const QString folder = sandbox.filePath("records");
    // Removes what an earlier test wrote, so that the fixture rows are not added to old ones.
    QDir(folder).removeRecursively();
    QVERIFY(QDir().mkpath(folder));
    AppConfig::recordDbPath = folder + "/ZELK.db";
    AppConfig::dbPassPhrase = "135790";
    makeDatabase(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
}

// Creates the tables and rows that the store tests rely on, in an encrypted file at the given
// path. The file must not exist yet, as the create statements would fail on tables already there.
void tst_shell::makeDatabase(const QString &path, const QString &passPhrase)
{
    {
        // A separate connection name keeps the fixture apart from the program's own connection.
        // The braces around this part matter: db and the query must be gone before
        // removeDatabase(), or Qt warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase("SQLITECIPHER", "fixture");
        db.setDatabaseName(path);
        db.setPassword(passPhrase);
        // Both callers have removed any earlier file, so opening has to be able to create one.
        db.setConnectOptions("SQLITECIPHER_CREATE");
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        // Some rows are doubled on purpose: two papers with id 7, two rows for its question 2 and
        // two passages with id 40. The tests expect the first one inserted to win, so the order of
        // the statements matters. The "where 0" copies take over the columns of TestContext
        // without any rows.
        const QStringList statements = {
            "create table Test (TestId integer, TestName text, TestKind text, Score text, "
            "TestDate text, Choice text)",
            "create table TestContext (AnswerId integer, TestId integer, Q_number integer, "
            "Question text, Answer_A text, Answer_B text, Answer_C text, Answer_D text, "
            "Answer_E text, Solution text, TrueAnswer text, QuestionKind text, QuestionType text, "
            "QuestionRefId integer, PersonalAnswer text, Answered text, Collect text, Note text, "
            "Wrong text, Time text, CostTime text)",
            "create table TestContext_R as select * from TestContext where 0",
            "create table TestContext_W as select * from TestContext where 0",
            "create table TestContext_M as select * from TestContext where 0",
            "create table Practice_R (TestId integer, TestName text, Status text)",
            "create table Practice_W (TestId integer, TestName text, Status text)",
            "create table Practice_M (TestId integer, TestName text, Status text)",
            "create table Dictionary (Name text, Paraphrasing text, Biaoji text, Shanchu text)",
            "create table Dictionary_Us (Id integer, Name text, Phonetic text, Paraphrasing text, "
            "Fenlei text, Biaoji text, Shanchu text)",
            "create table Juziben (Id integer, Name text, Phonetic text, Paraphrasing text, Fenlei text)",
            "create table PassageContext (QuestionRefId integer, RefPassageContext text)",
            "create table TestContextIR (AnswerId integer, Colum1 text, Colum2 text, Colum3 text, "
            "Colum4 text, Colum5 text, Colum6 text, Colum7 text, Colum8 text, Colum9 text)",
            "insert into Test values (7, 'Paper 7', '1', '', '', '1')",
            "insert into Test values (3, 'Paper 3', '2', '650', '120', '1')",
            "insert into Test values (7, 'Shadow of 7', '3', '', '', '1')",
            "insert into TestContext (AnswerId, TestId, Q_number, Question, TrueAnswer, QuestionKind, "
            "QuestionType, QuestionRefId, Time) values (701, 7, 2, 'Q2', 'A@B', 'IR', 'IR-04', 40, '12')",
            "insert into TestContext (AnswerId, TestId, Q_number, Question, QuestionRefId) "
            "values (700, 7, 1, 'Essay', 0)",
            "insert into TestContext (AnswerId, TestId, Q_number, Question, QuestionRefId) "
            "values (702, 7, 2, 'Second row for Q2', 0)",
            "insert into TestContext (AnswerId, TestId, Q_number, Question) values (301, 3, 2, 'Other')",
            "insert into TestContext_R (AnswerId, TestId, Q_number, Question) values (9001, 1, 1, 'R1')",
            "insert into PassageContext values (40, 'first passage')",
            "insert into PassageContext values (40, 'second passage')",
            "insert into TestContextIR (AnswerId, Colum1, Colum2) values (701, 'h#x#Head1', 'h#x#Head2')",
            "insert into TestContextIR (AnswerId, Colum1, Colum2) values (701, 'a1', 'a2')",
            "insert into TestContextIR (AnswerId, Colum1, Colum2) values (999, 'other', 'other')",
            "insert into TestContextIR (AnswerId, Colum1) values (701, 'b1')",
        };
        // Run one at a time and in order, since the copied tables and the inserts need the tables
        // created before them. A failure names the statement.
        for (const QString &statement : statements)
            QVERIFY2(q.exec(statement), qPrintable(statement + ": " + q.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase("fixture");
}

// Follows the stores through reading, writing, refusing and closing on the fixture. Later checks
// build on the writes made before them, so their order matters.
void tst_shell::storesReadAndWrite()
{
    makeRecordDatabase();
    connectRecordDatabase();

    const QVector<PaperRow> papers = *PaperStore::listPapers();
    QCOMPARE(papers.size(), 3);
    // Papers come in the order they were stored, not sorted by id: 7, then 3, then 7 again.
    QCOMPARE(papers[1].testName, QStringLiteral("Paper 3"));
    const RecordRead<PaperRow> paper = PaperStore::loadPaper(7);
    QVERIFY(paper);
    QCOMPARE(paper->testName, QStringLiteral("Paper 7")); // first row in stored order
    QCOMPARE(paper->choice, QStringLiteral("1"));

    RecordRead<QuestionRecord> q = QuestionStore::loadQuestion(QuestionTable::Mock, 7, 2);
    QVERIFY(q);
    QCOMPARE(q->answerId, 701); // the first row in stored order wins
    QCOMPARE(q->rowTestId, 7);
    QCOMPARE(q->rowQNumber, 2);
    QCOMPARE(q->trueAnswer, QStringLiteral("A@B"));
    QCOMPARE(q->questionType, QStringLiteral("IR-04"));
    // The column is text; the record turns "12" into a number.
    QCOMPARE(q->time, 12);
    QCOMPARE(q->passage, QStringLiteral("first passage"));
    QVERIFY(q->personalAnswer.isEmpty()); // NULL reads as empty
    // A table question comes with its table, and only its own rows.
    QCOMPARE(q->irTableRows.size(), 3);
    QCOMPARE(q->irTableRows[1][0], QStringLiteral("a1"));

    const QVector<QuestionRecord> rows = QuestionStore::listQuestions(QuestionTable::Mock, 7).value;
    QCOMPARE(rows.size(), 3);
    // Stored order again: 701 is question 2 and was inserted before 700, which is question 1. The
    // list is therefore not sorted by question number.
    QCOMPARE(rows[0].answerId, 701);
    QCOMPARE(rows[1].answerId, 700);

    const QVector<QStringList> ir = QuestionStore::loadIrTableRows(701).value;
    QCOMPARE(ir.size(), 3);
    // Each row has all nine columns, even though the fixture fills at most two of them. Callers
    // can index any column without checking the length.
    QCOMPARE(ir[0].size(), 9);
    QCOMPARE(ir[0][1], QStringLiteral("h#x#Head2"));
    QCOMPARE(ir[2][0], QStringLiteral("b1"));
    QVERIFY(ir[2][1].isEmpty());

    // Written values are bound: quotes and SQL arrive as typed.
    const QString note = QStringLiteral("it's; drop table Test; --");
    QVERIFY(QuestionStore::updateQuestion(QuestionTable::Mock, 701,
                                          {{"Note", note}, {"PersonalAnswer", "B"}, {"Wrong", ""}}));
    // Read again from the database, so the check sees what was stored and not the values passed
    // in.
    q = QuestionStore::loadQuestionByAnswerId(QuestionTable::Mock, 701);
    QVERIFY(q);
    QCOMPARE(q->note, note);
    QCOMPARE(q->personalAnswer, QStringLiteral("B"));
    // Had the text of the note been run as SQL, the Test table would be gone and this count would
    // not be 3.
    QCOMPARE(PaperStore::listPapers()->size(), 3);
    // Only the one question changed.
    QVERIFY(QuestionStore::loadQuestionByAnswerId(QuestionTable::Mock, 702)->note.isEmpty());

    // Unknown columns are refused and nothing is written.
    QVERIFY(!QuestionStore::updateQuestion(QuestionTable::Mock, 701, {{"Note", "x"}, {"TrueAnswer", "C"}}));
    // The refused update also contained a permitted column. That one was not written either: an
    // update is taken as a whole or not at all.
    QCOMPARE(QuestionStore::loadQuestionByAnswerId(QuestionTable::Mock, 701)->note, note);
    QVERIFY(!PaperStore::updatePaper(7, {{"TestName", "renamed"}}));

    QVERIFY(PaperStore::updatePaper(3, {{"Score", ""}, {"TestKind", "1"}}));
    QCOMPARE(PaperStore::loadPaper(3)->testKind, QStringLiteral("1"));
    QVERIFY(QuestionStore::updateQuestionsOfTest(QuestionTable::Mock, 7, {{"Answered", ""}, {"Time", ""}}));
    // An empty text in the column reads as 0.
    QCOMPARE(QuestionStore::loadQuestionByAnswerId(QuestionTable::Mock, 701)->time, 0);
    // This question belongs to paper 3, so the update of paper 7 must have passed it by.
    QCOMPARE(QuestionStore::loadQuestionByAnswerId(QuestionTable::Mock, 301)->question,
             QStringLiteral("Other"));

    // Practice tables come from the fixed map.
    QCOMPARE(QuestionStore::loadQuestion(QuestionTable::PracticeReading, 1, 1)->answerId, 9001);
    QCOMPARE(questionTableName(QuestionTable::PracticeMath), QStringLiteral("TestContext_M"));
    closeRecordDatabase();
    // Both must be gone: the handle kept in AppConfig and Qt's registration under its name. A
    // handle left behind would keep the connection in use.
    QVERIFY(!AppConfig::database.isValid());
    QVERIFY(!QSqlDatabase::contains("QBond"));
}

// A row that is not there is an answer of its own, separate from a read that failed; screens can
// then react differently to the two.
void tst_shell::storesMissingRows()
{
    makeRecordDatabase();
    connectRecordDatabase();
    // Not there, and said so: no read failed.
    QVERIFY(PaperStore::loadPaper(99).missing());
    QVERIFY(QuestionStore::loadQuestion(QuestionTable::Mock, 7, 80).missing());
    QVERIFY(QuestionStore::loadQuestion(QuestionTable::Mock, 99, 2).missing());
    QVERIFY(QuestionStore::loadQuestionByAnswerId(QuestionTable::Mock, 4242).missing());
    QVERIFY(QuestionStore::loadQuestionOfType(QuestionTable::Mock, 99, QStringLiteral("WR")).missing());
    QVERIFY(QuestionStore::loadPassage(41).missing());
    const RecordRead<QVector<QStringList>> noTable = QuestionStore::loadIrTableRows(4242);
    // A list read differs from a read of one row: no matches is a successful result with an empty
    // list, not a missing one.
    QVERIFY(noTable.found());
    QVERIFY(noTable->isEmpty());
    const RecordRead<QVector<QuestionRecord>> none = QuestionStore::listQuestions(QuestionTable::Mock, 99);
    QVERIFY(none.found());
    QVERIFY(none->isEmpty());
    // An update of a missing question touches nothing else.
    QVERIFY(QuestionStore::updateQuestion(QuestionTable::Mock, 4242, {{"Note", "lost"}}));
    // SQL regards an update that matches no row as success, so what has to be shown is that no
    // existing row took the note.
    for (const QuestionRecord &row : QuestionStore::listQuestions(QuestionTable::Mock, 7).value)
        QVERIFY(row.note.isEmpty());
    closeRecordDatabase();
}

// The folder of the database does not exist, so each access must fail cleanly, give a reason and
// create nothing.
void tst_shell::storesWithoutDatabase()
{
    AppConfig::recordDbPath = sandbox.filePath("nowhere/ZELK.db");
    AppConfig::dbPassPhrase = "135790";
    // Done before the capture starts. Connecting only sets up the connection; opening the file is
    // what fails below.
    connectRecordDatabase();
    DebugCapture capture;
    const bool opened = openRecordDatabase();
    // A failed list read still holds an empty list, so dereferencing it is allowed.
    const QVector<PaperRow> papers = *PaperStore::listPapers();
    const RecordRead<QuestionRecord> q = QuestionStore::loadQuestion(QuestionTable::Mock, 1, 1);
    const RecordRead<PaperRow> paper = PaperStore::loadPaper(1);
    QVERIFY(!opened);
    QVERIFY(papers.isEmpty());
    // A read that could not happen is no missing row, and says why.
    QVERIFY(q.failed());
    QVERIFY(paper.failed());
    QCOMPARE(paper.failure.failure, RecordFailure::Unavailable);
    QVERIFY(!paper.failure.reason.isEmpty());
    // One message for each of the four attempts above: the explicit open, the paper list, the
    // question and the paper.
    QCOMPARE(capture.count("connect failed"), 4);
    // Messages may end up in a log, so they must not contain the pass phrase.
    QVERIFY(!capture.contains(AppConfig::dbPassPhrase));
    // Opening did not leave a file that provisioning would take for records.
    QVERIFY(!QFile::exists(AppConfig::recordDbPath));
    closeRecordDatabase();
}

// Plays the sequence in which a screen sets up the connection before the record file exists.
// Provisioning must still copy the file, and the same connection must then be able to open it.
void tst_shell::provisioningAfterEarlyOpen()
{
    const TestEnvironment *env = TestEnvironment::instance();
    AppConfig::appDir = env->workFolder();
    AppConfig::appDataDir = env->appDataFolder();
    AppConfig::dbPassPhrase = env->passPhrase();
    AppConfig::setDatabasePaths();
    // Leftovers of an earlier run would make the provisioning find records or fail to create the
    // fixture.
    QDir(AppConfig::recordFolder()).removeRecursively();
    QFile::remove(AppConfig::shippedDbPath);
    makeDatabase(AppConfig::shippedDbPath, AppConfig::dbPassPhrase);
    QVERIFY(QFile::setPermissions(AppConfig::shippedDbPath, QFile::ReadOwner | QFile::ReadUser));

    // A screen took and opened the connection before the first entry.
    QVERIFY(QDir().mkpath(AppConfig::recordFolder()));
    connectRecordDatabase();
    // The folder exists but the file does not. The failed attempt must not create an empty
    // database, which the provisioning could mistake for records.
    QVERIFY(!openRecordDatabase());
    // Called without arguments, so the migration callback and the message are optional.
    QCOMPARE(int(provisionRecordDatabase()), int(ProvisionOutcome::Copied));

    // The copy is the candidate's to write.
    QVERIFY(openRecordDatabase());
    // Fails if the copy kept the read-only permission of the shipped file.
    QVERIFY(PaperStore::updatePaper(3, {{"Score", "700"}}));
    closeRecordDatabase();
    // A new connection reads the score from the file, which shows that it was stored and not just
    // held by the old connection.
    connectRecordDatabase();
    QCOMPARE(PaperStore::loadPaper(3)->score, QStringLiteral("700"));
    closeRecordDatabase();

    // The shipped database is untouched.
    QFile::setPermissions(AppConfig::shippedDbPath, QFile::ReadOwner | QFile::WriteOwner);
    // Points the record path at the shipped file so that the same stores can read it. It must
    // still have the score 650 of the fixture, not the 700 written to the copy.
    AppConfig::recordDbPath = AppConfig::shippedDbPath;
    connectRecordDatabase();
    QCOMPARE(PaperStore::loadPaper(3)->score, QStringLiteral("650"));
    closeRecordDatabase();
}

QString tst_shell::programPath() const
{
    // If the variable is not set the path becomes "/zelk", which normally does not exist, so the
    // tests that need the program are skipped.
    return qEnvironmentVariable("ZELK_BINARY_DIR") + "/zelk";
}

QProcessEnvironment tst_shell::programEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Lets the started program run without a display, whatever platform this test itself runs on.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

// Of several arguments only the last is handed over, here one with a space in it. Without
// arguments the message is empty but is still sent.
void tst_shell::secondInstanceHandsOverLastArgument_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("received");
    QTest::newRow("several") << QStringList{"first", "--flag", "last one"} << "last one";
    QTest::newRow("one") << QStringList{"only"} << "only";
    QTest::newRow("none") << QStringList{} << "";
}

void tst_shell::secondInstanceHandsOverLastArgument()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, received);
    if (!QFile::exists(programPath()))
        QSKIP("the zelk program is not built");
    // This test plays the running instance: it holds the instance lock and
    // listens on the channel.
    const QString path = SingleApplication::channelPath("zelk");
    // The channel is a socket in the user's runtime directory, so the started program has to see
    // the same value of that variable.
    QVERIFY(path.startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR") + '/'));
    InstanceLock lock;
    // The started program finds the lock taken and concludes that an instance is running. The lock
    // is held until this test returns.
    QCOMPARE(lock.tryLock(SingleApplication::lockPath("zelk")), InstanceLock::Result::Taken);
    // A socket file left from an earlier run would make listen() fail with the address in use.
    QLocalServer::removeServer(path);
    QLocalServer server;
    // Must be listening before the program starts, otherwise its connection attempt would find
    // nobody.
    QVERIFY(server.listen(path));

    QProcess second;
    second.setProcessEnvironment(programEnvironment());
    second.start(programPath(), arguments);
    QVERIFY(second.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), 20000);
    // The socket belongs to the server object and is deleted with it.
    QLocalSocket *peer = server.nextPendingConnection();
    // Greeted as a running instance does, before the start says anything.
    QCOMPARE(peer->bytesAvailable(), qint64(0));
    // The start waits for this greeting before it sends anything, as the check for zero bytes
    // above shows. The greeting tells it that a real instance is at the other end.
    peer->write(SingleApplication::instanceGreeting);
    peer->flush();
    QByteArray data = peer->readAll();
    // Data may arrive in pieces. The loop ends at the end mark, when the other side disconnects,
    // or after 5 seconds without new data, so it cannot hang.
    while (!data.contains(SingleApplication::endOfHandOver) && peer->state() == QLocalSocket::ConnectedState
           && peer->waitForReadyRead(5000))
        data += peer->readAll();
    // The whole message is in: answered as a running instance does.
    QVERIFY(data.endsWith(SingleApplication::endOfHandOver));
    // The start waits for this answer before it regards its argument as delivered.
    QVERIFY(peer->putChar(SingleApplication::handOverTaken));
    peer->flush();
    // waitForFinished() returns false for a process that has already ended, so it is called only
    // while the process is still running.
    if (second.state() != QProcess::NotRunning)
        QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    // The last byte is the end mark and not part of the text, so it is cut off before decoding.
    QCOMPARE(QString::fromUtf8(data.chopped(1)), received);
}

// Runs the real program twice. The first copy must take over a channel name that is already
// occupied by a dead file, and the second must leave while the first goes on running.
void tst_shell::secondInstanceExitsWhileFirstRuns()
{
    if (!QFile::exists(programPath()))
        QSKIP("the zelk program is not built");
    const QString path = SingleApplication::channelPath("zelk");
    // A stale socket file left by a crashed instance.
    QLocalServer::removeServer(path);
    {
        // An ordinary file under the socket's name stands for the remains of a crash. The inner
        // block closes it before the program starts.
        QFile stale(path);
        QVERIFY(stale.open(QIODevice::WriteOnly));
    }

    QProcess first;
    first.setProcessEnvironment(programEnvironment());
    first.start(programPath(), QStringList());
    QVERIFY(first.waitForStarted());
    // The first instance takes the channel over despite the stale name.
    auto firstAnswers = [&path]() {
        // A new socket for each attempt, given up again at once: the probe asks only whether
        // someone accepts connections.
        QLocalSocket probe;
        probe.connectToServer(path);
        const bool connected = probe.waitForConnected(200);
        probe.abort();
        return connected;
    };
    // Start-up takes a varying time, so the probe is repeated for up to 20 seconds instead of
    // waiting a fixed time.
    QTRY_VERIFY_WITH_TIMEOUT(firstAnswers(), 20000);
    QCOMPARE(first.state(), QProcess::Running);
    QFile::Permissions perms = QFileInfo(path).permissions();
    // Group and others have neither read nor write permission on the socket, so other users of the
    // machine cannot connect to it.
    QVERIFY(!(perms & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup)));

    QProcess second;
    second.setProcessEnvironment(programEnvironment());
    second.start(programPath(), QStringList{"file.txt"});
    // The second copy has to end by itself; it is not asked to.
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    // Receiving the argument must not have ended the first copy.
    QCOMPARE(first.state(), QProcess::Running);

    // Asks politely first, so that the program can shut down in order. kill() follows after 10
    // seconds, so that no process outlives the test.
    first.terminate();
    if (!first.waitForFinished(10000)) {
        first.kill();
        first.waitForFinished();
    }
}

// Private folders and settings before the first widget exists.
static void installTestEnvironment()
{
    TestEnvironment::installForProcess();
}
// Qt calls the function while the application object is being constructed. That is after the
// static snapshots at the top and before QTEST_MAIN creates the test object, so the temporary
// folder and settings of the tests already use the private environment.
Q_COREAPP_STARTUP_FUNCTION(installTestEnvironment)

QTEST_MAIN(tst_shell)
#include "tst_shell.moc"
