#include "app/homescreen.h"
#include "bank/questionbankbuilder.h"
#include "app/startup.h"
#include "calculator/calculator.h"
#include "feedback/errorreportform.h"
#include "feedback/readingfontdialog.h"
#include "maintenance/downloaddialog.h"
#include "maintenance/updatedialog.h"
#include "mocktest/essayscreen.h"
#include "mocktest/examrunner.h"
#include "mocktest/instructionscreen.h"
#include "mocktest/orderchoice.h"
#include "mocktest/paperlist.h"
#include "platform/servicesettings.h"
#include "practice/practicelist.h"
#include "practice/practicerunner.h"
#include "question/questionnotedialog.h"
#include "question/examdialog.h"
#include "results/mockanalysisviewer.h"
#include "rules/errorreport.h"
#include "rules/homegeometry.h"
#include "rules/practicerun.h"
#include "store/appconfig.h"
#include "store/examsession.h"
#include "store/recorddatabase.h"
#include "store/sectionorder.h"
#include "ui/datefield.h"
#include "ui/listrowmodel.h"
#include "ui/listtable.h"
#include "ui/listtableview.h"
#include "ui/messagebox.h"
#include "ui/navigation.h"
#include "ui/screengeometry.h"
#include "ui/sharedicon.h"
#include "ui/uistate.h"
#include "vocabulary/sentencebook.h"
#include "vocabulary/vocabularywindows.h"
#include "vocabulary/wordbook.h"
#include "vocabulary/worddrill.h"

#include "support/dialogdriver.h"
#include "support/paperdriver.h"
#include "support/fixturebuilder.h"
#include "support/localhttpserver.h"
#include "support/lookchecks.h"
#include "support/processrecords.h"
#include "support/screensize.h"
#include "support/screentesthelpers.h"
#include "support/testenvironment.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTableView>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextLayout>
#include <QTextEdit>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// "x,y wxh" for a failure's message.
QString rectText(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The home screen as the program opens it (it shows itself), settled.
MainWindow *openHome()
{
    auto *home = new MainWindow(nullptr);
    settle();
    return home;
}

const QString longPrompt = [] {
    QString text = QStringLiteral("<p><b>Analysis of an Argument</b></p>");
    for (int i = 0; i < 4; ++i)
        text += QStringLiteral("<p>The following appeared in a memo from the operations director of a "
                               "regional grocery chain, paragraph %1 of the argument.</p>")
                    .arg(i + 1);
    return text;
}();

const QString longTitle =
    QStringLiteral("Paper with long texts, its title longer than any title column holds");
const QString longSetTitle =
    QStringLiteral("Reading set with long texts, its title longer than any title column holds");

const QString veryLongPrompt = [] {
    QString text;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("<p>Paragraph %1 of a prompt far too long for any screen.</p>").arg(i + 1);
    return text;
}();

enum class Shown {
    OrderChoice,
    Instructions,
    Runner,
    Essay,
    EssayViewing,
    PracticeRunner,
    PaperList,
    PracticeList,
    AnalysisViewer
};

// The lists, reports and books a small screen must still serve.
enum class Listed {
    PaperList,
    PracticeVerbal,
    PracticePrep,
    PracticeQuant,
    MockReport,
    PracticeReport,
    MockReview,
    PracticeReview,
    MockWrongBook,
    MockCollectBook,
    PracticeWrongBook,
    PracticeCollectBook,
    WordBook,
    SentenceBook,
    WordDrill
};

// The screen size the home screen sets on a screen of `width` x `height`.
void useScreenOf(int width, int height)
{
    UiState::screenWidth = width;
    UiState::screenHeight =
        HomeGeometry::usableScreenHeight(height,
                                         QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight),
                                         false);
}

// A list table as the lists set theirs up, two 40-pixel rows, a column of
// `width` and an empty one of 50 beside it.
void setUpRowLookTable(QTableView *table, int width)
{
    table->setProperty("listTable", true);
    table->setStyleSheet(UiState::styleSheet);
    table->setAlternatingRowColors(true);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->setFont(UiState::uiFont);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setVisible(false);
    table->verticalHeader()->setDefaultSectionSize(40);
    table->setColumnWidth(0, width);
    table->setColumnWidth(1, 50);
    table->resize(width + 80, 120);
}

// The drawn table's cell (1, 0) beside the widget table's, as shown.
struct CellPair
{
    QImage widgetCell;
    QImage drawnCell;
    QColor rowBackground; // the empty cell beside, in the drawn table
};

CellPair grabCells(QTableView *widgetTable, QTableView *drawnTable)
{
    CellPair pair;
    const QRect widgetRect = widgetTable->visualRect(widgetTable->model()->index(1, 0));
    const QRect drawnRect = drawnTable->visualRect(drawnTable->model()->index(1, 0));
    pair.widgetCell = widgetTable->viewport()->grab(widgetRect).toImage();
    const QImage drawn = drawnTable->viewport()->grab().toImage();
    pair.drawnCell = drawn.copy(drawnRect);
    const QRect beside = drawnTable->visualRect(drawnTable->model()->index(1, 1));
    pair.rowBackground = QColor(drawn.pixel(beside.center()));
    return pair;
}

// A fixed-size widget centred in its cell, as the reports placed theirs.
QWidget *centredInCell(QWidget *content)
{
    auto *holder = new QWidget;
    holder->setStyleSheet(QStringLiteral("background-color: transparent;"));
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(content, 0, Qt::AlignCenter);
    return holder;
}

// Today's widget in cell (1, 0) of a widget table beside the same cell
// drawn from a model, both set up as the lists' tables.
class LookPair
{
public:
    LookPair(QWidget *widget, const ListCell &cell)
        : model({QStringLiteral("A"), QStringLiteral("B")})
    {
        setUpRowLookTable(&widgetTable, 150);
        widgetTable.setCellWidget(1, 0, widget);
        model.setRows({{1, {cell}}, {2, {cell}}});
        drawnTable.setModel(&model);
        setUpRowLookTable(&drawnTable, 150);
        drawnTable.move(300, 0);
    }

    bool show()
    {
        widgetTable.show();
        drawnTable.show();
        return QTest::qWaitForWindowExposed(&widgetTable) && QTest::qWaitForWindowExposed(&drawnTable);
    }

    CellPair grab()
    {
        settle();
        return grabCells(&widgetTable, &drawnTable);
    }

    QTableWidget widgetTable{2, 2};
    ListRowModel model;
    ListTableView drawnTable;
};

// Empty when at most `percent` % of the cell's pixels differ, else says how many.
QString tooManyDiffer(const CellPair &cells, int percent)
{
    const int pixels = cells.drawnCell.width() * cells.drawnCell.height();
    const int differing = differingPixels(cells.widgetCell, cells.drawnCell);
    return differing * 100 <= pixels * percent
               ? QString()
               : QStringLiteral("%1 of %2 pixels differ").arg(differing).arg(pixels);
}

} // namespace

Q_DECLARE_METATYPE(Shown)
Q_DECLARE_METATYPE(Listed)

// Opens a window (shown) for the pictures test.
using WindowOpener = std::function<QWidget *()>;
Q_DECLARE_METATYPE(WindowOpener)

// Opens one window as the candidate reaches it and hands it to the look
// while it is on show (a modal dialog is open only then).
using LookAt = std::function<void(QWidget *)>;
using SweepOpener = std::function<void(const LookAt &look)>;
Q_DECLARE_METATYPE(SweepOpener)

// A look check over one window (opened by a WindowOpener).
using LookCheck = std::function<QStringList(QWidget *)>;
Q_DECLARE_METATYPE(LookCheck)

namespace {

// Opens `box`'s list as a candidate does, each time measuring it with
// entriesNotWholeInList(): a click (which gives the box the keys), Escape,
// a click again, Escape, and Alt+Down on the box that has the keys. One
// "opening: fault" per fault.
QStringList listFaultsAtEachOpening(QComboBox *box)
{
    QStringList faults;
    const auto measure = [&](const QString &opening) {
        QCoreApplication::processEvents();
        for (const QString &fault : entriesNotWholeInList(box))
            faults << opening + QStringLiteral(": ") + fault;
        QTest::keyClick(box->view(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        if (box->view()->isVisible())
            faults << opening + QStringLiteral(": Escape left the list open");
    };
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
    measure(QStringLiteral("first click"));
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
    measure(QStringLiteral("second click"));
    if (!box->hasFocus())
        faults << QStringLiteral("the box did not keep the keys");
    QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
    measure(QStringLiteral("Alt+Down"));
    return faults;
}

// The pictures the widgets of every window show (buttons' icons, labels'
// pixmaps, tab, item and window icons) by their cache keys, each with a
// widget that shows it. Qt keeps what it draws of a picture under that
// key, so a picture made anew for a window is a new key that stays behind.
QHash<qint64, QString> shownPictures()
{
    QHash<qint64, QString> shown;
    for (QWidget *widget : QApplication::allWidgets()) {
        const QString name =
            QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName();
        auto add = [&shown, &name](const QIcon &icon) {
            if (!icon.isNull())
                shown.insert(icon.cacheKey(), name);
        };
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            add(button->icon());
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            const QPixmap picture = label->pixmap(Qt::ReturnByValue);
            if (!picture.isNull())
                shown.insert(picture.cacheKey(), name);
        }
        if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                add(tabs->tabIcon(i));
        }
        if (auto *box = qobject_cast<QComboBox *>(widget)) {
            for (int i = 0; i < box->count(); ++i)
                add(box->itemIcon(i));
        }
        if (widget->isWindow())
            add(widget->windowIcon());
    }
    return shown;
}

} // namespace

// The look of the screens at the size of a common laptop screen: what a
// candidate must be able to read and reach, checked without eyes.
class tst_look : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void textsReadableOnTheirBackground_data();
    void textsReadableOnTheirBackground();
    void backgroundCoversTheWindow_data();
    void backgroundCoversTheWindow();
    void orderChoiceNeedsNoScrolling();
    void essayPromptGetsItsRoom_data();
    void essayPromptGetsItsRoom();
    void messageBoxShowsTheWholeText_data();
    void messageBoxShowsTheWholeText();
    void paperListTakesNoSelection();
    void homeToolTipsReadable();
    void calendarHeaderFits();
    void homeDateFieldDrawsItsArrow();
    void homeBannerFillsItsStrip();
    void homeFirstPaintLoadsNoImagePlugin();
    void dataTableShowsHeadingsAndRows_data();
    void dataTableShowsHeadingsAndRows();
    void highlightedEntryReadable_data();
    void highlightedEntryReadable();
    void dropDownListsShowEveryEntry_data();
    void dropDownListsShowEveryEntry();
    void sourceTabCaptionsHaveRoom();
    void twoPartOptionHeadingOnOneLine();
    void practiceTabsStandOnPlainBanner();
    void practiceTabsShowTheirPictures();
    void practiceHelpPicturesKeepToTheirLines();
    void analysisDropDownsReadable();
    void homeExitWordBesideItsPicture();
    void examDialogTextsReadable_data();
    void examDialogTextsReadable();
    void lightScreens_data();
    void lightScreens();
    void drawnRowButtonsLookLikeButtons_data();
    void drawnRowButtonsLookLikeButtons();
    void drawnBarsShowTheirValue_data();
    void drawnBarsShowTheirValue();
    void statusFigureAtTheRightOfItsBar_data();
    void statusFigureAtTheRightOfItsBar();
    void drawnMarksLookLikeLabels_data();
    void drawnMarksLookLikeLabels();
    void wordBookDeleteButtonsLookAsBefore_data();
    void wordBookDeleteButtonsLookAsBefore();
    void wordBookColumnsStayWhenRowsOverflow();
    void smallScreensKeepControlsApart_data();
    void smallScreensKeepControlsApart();
    void smallScreensKeepColumnsReachable_data();
    void smallScreensKeepColumnsReachable();
    void smallScreensKeepTextColumnsReadable_data();
    void smallScreensKeepTextColumnsReadable();
    void smallScreensCutTextsWithEllipsis_data();
    void smallScreensCutTextsWithEllipsis();
    void backButtonsLeaveWordmarkClear_data();
    void backButtonsLeaveWordmarkClear();
    void fullWindowScreensCoverTheScreen_data();
    void fullWindowScreensCoverTheScreen();
    void bookTitlesKeepTheirQuestionNumber_data();
    void bookTitlesKeepTheirQuestionNumber();
    void errorReportPromptWraps_data();
    void errorReportPromptWraps();
    void fontDialogHoldsItsDropDowns_data();
    void fontDialogHoldsItsDropDowns();
    void practiceViewerFitsSmallScreens_data();
    void practiceViewerFitsSmallScreens();
    void picturesMadeOnce_data();
    void picturesMadeOnce();
    void lookChecksFindTheirFault_data();
    void lookChecksFindTheirFault();
    void smallScreensPassTheLookChecks_data();
    void smallScreensPassTheLookChecks();
    void integratedReasoningCaptionsShowWholeOnHover_data();
    void integratedReasoningCaptionsShowWholeOnHover();
    void integratedReasoningPicturesFitTheirPane_data();
    void integratedReasoningPicturesFitTheirPane();
    void integratedReasoningCellsShowWhole_data();
    void integratedReasoningCellsShowWhole();
    void examHelpGrowsOnlyWhereItsTextNeedsIt_data();
    void examHelpGrowsOnlyWhereItsTextNeedsIt();
    void focusedDialogButtonMarked_data();
    void focusedDialogButtonMarked();
    void focusedChoiceMarked_data();
    void focusedChoiceMarked();
    void everyTabStopMarked_data();
    void everyTabStopMarked();

private:
    QWidget *open(Shown screen, int paperId, int position = 1);
    // `screen` opened as a candidate reaches it, on the screen size set;
    // `sizedByHand` false leaves a full-window screen at the size it gave
    // itself.
    QWidget *open(Listed screen, bool sizedByHand = true);
    // The word book opened over `words` words of the candidate's own.
    DanCiBen *openWordBookOf(int words);
    // A screen as its opener leaves the session: on the finished paper at
    // `position`, or on the reading set's first question.
    WindowOpener screenOpener(Screen screen, bool practiceSet, int position = 1);
    // Points the session as screenOpener() does.
    void pointSessionAt(bool practiceSet, int position);
    // A full-window screen, opened as screenOpener() does, shown as without
    // a window manager.
    SweepOpener sweptScreen(Screen screen, bool practiceSet, int position = 1);
    // The runner (or, for `analysis`, the analysis viewer) on question
    // `qNumber` of the demo bank's paper `paper`, on its second source when
    // `secondSource`.
    SweepOpener sweptDemoQuestion(int qNumber, bool analysis, bool secondSource = false, int paper = 1);
    // The help dialog of an exam screen, opened with its help button.
    SweepOpener sweptExamHelp(Screen screen, int position);
    // The runner opened at the first Integrated Reasoning question and walked
    // with answers and confirmed Nexts to question `qNumber`, as a candidate
    // reaches it: each layout follows the one before in the same window.
    SweepOpener sweptDemoWalk(int qNumber);
    // A window the practice runner opens with its button `buttonName`: a
    // top-level window of class `windowClass`, or a modal dialog.
    SweepOpener sweptFromPracticeRunner(const QString &buttonName, const char *windowClass, bool modal);
    // The drop-downs a candidate opens besides the runner's answer boxes:
    // the sort boxes, the error report's type and the reading-font boxes
    // (a row's name, how its window opens, the box's object name).
    QList<std::tuple<QString, SweepOpener, QString>> otherDropDowns();

    std::unique_ptr<TestEnvironment> env;
    FixtureBuilder::Paper longPaper;  // long texts everywhere
    FixtureBuilder::Paper plainPaper; // the fixture's own texts
    FixtureBuilder::PracticeSet readingSet;
    QString demoFolder;                  // the demo bank's papers, as the bank builder writes them
    QVector<QPair<int, int>> demoTables; // paper and question of each of their data tables
};

void tst_look::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    env = std::make_unique<TestEnvironment>();
    QVERIFY(env->isValid());
    useScreenTestSettings(*env);
    AppConfig::appDir = env->workFolder();
    loadApplicationFonts();
    UiState::styleSheet = readFileLatin1(QStringLiteral(":/image/navy.css"));
    QVERIFY(!UiState::styleSheet.isEmpty());
    qApp->setStyleSheet(UiState::styleSheet);

    FixtureBuilder bank(AppConfig::recordDbPath, env->passPhrase());
    FixtureBuilder::PaperOptions options;
    options.score = QStringLiteral("650"); // a finished paper: the list offers browse
    // A question in both books.
    options.questions[60] = {{"Collect", QStringLiteral("收藏")}, {"Wrong", "1"}, {"PersonalAnswer", "Z"}};
    options.questions[1] = {{"Question", longPrompt}};
    options.questions[4] = {{"PersonalAnswer", "lower;keep"}};
    options.questions[5] = {{"Answer_A",
                             "t#First task#Second task#Task (days, needs customer records?)#Clean the "
                             "sales database (2 days, yes)"}};
    longPaper = bank.addPaper(longTitle, options);
    QVERIFY(
        bank.exec(QStringLiteral("delete from TestContextIR where AnswerId = ?"), {longPaper.answerIds[2]}));
    QVERIFY(bank.addIrRows(longPaper.answerIds[2],
                           {{"c#1#Van", "c#2#Years in service", "c#3#Distance (thousand km)",
                             "c#4#Fuel use (L per 100 km)", "c#5#Share of repair costs (percent)"},
                            {"V-01", "8", "22", "11.8", "12"},
                            {"V-02", "2", "41", "8.9", "3"},
                            {"V-03", "5", "35", "10.2", "7"},
                            {"V-04", "7", "28", "11.4", "10"}}));
    plainPaper = bank.addPaper(QStringLiteral("Plain paper"));
    readingSet = bank.addPracticeSet(FixtureBuilder::Practice::Reading, longSetTitle);
    QVERIFY(bank.setPracticeQuestion(FixtureBuilder::Practice::Reading, readingSet.answerIds.value(3),
                                     {{"Collect", QStringLiteral("收藏")},
                                      {"Wrong", "2"},
                                      {"PersonalAnswer", "Z"}}));
    QVERIFY(bank.addDrillWord(QStringLiteral("meticulous"), QStringLiteral("very careful")));
    QVERIFY2(bank.ok(), qPrintable(bank.error()));
    bank.close();

    // The texts a candidate meets in the Integrated Reasoning layouts: the
    // demo bank's papers, as the bank builder writes them.
    QuestionBankBuilder demo;
    QVERIFY2(demo.load(QString::fromLocal8Bit(qgetenv("ZELK_SOURCE_DIR")) + QStringLiteral("/data")),
             qPrintable(demo.errorString()));
    for (int p = 0; p < demo.content().papers.size(); ++p) {
        for (const BankQuestion &question : demo.content().papers.at(p).questions) {
            if (!question.irTable.isEmpty())
                demoTables.append({p + 1, question.qNumber});
        }
    }
    QVERIFY(demoTables.size() >= 6);
    demoFolder = env->makeFolder(QStringLiteral("demo"));
    QVERIFY2(demo.write(demoFolder, env->passPhrase(), QDate(2027, 3, 20)), qPrintable(demo.errorString()));
}

void tst_look::init()
{
    resetProcessRecords();
}

void tst_look::cleanup()
{
    QToolTip::hideText();
    // Closing the home screen takes its calendar pop-up with it.
    QList<QPointer<QWidget>> windows;
    for (QWidget *widget : QApplication::topLevelWidgets())
        windows << widget;
    for (const QPointer<QWidget> &widget : windows) {
        if (widget)
            widget->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    closeEveryScreen();
    UiState::screenWidth = 1366;
    UiState::screenHeight = 728;
    AppConfig::recordDbPath = env->recordDatabasePath();
    AppConfig::appDir = env->workFolder();
}

QWidget *tst_look::open(Shown screen, int paperId, int position)
{
    ExamSession::testId = paperId;
    ExamSession::testName = QStringLiteral("Paper");
    ExamSession::testKind = QStringLiteral("1");
    ExamSession::activeOrder = defaultSectionOrders[0];
    ExamSession::position = position;
    ExamSession::questionNumber = ExamSession::activeOrder[size_t(position)];
    ExamSession::listOrigin = QStringLiteral("test_List");
    ExamSession::currentScreen.clear();
    ExamSession::browseMode = 0;
    ExamSession::clockSeconds = 1799;
    QWidget *widget = nullptr;
    switch (screen) {
    case Shown::OrderChoice: widget = new test_xuanze(nullptr); break;
    case Shown::Instructions: widget = new test_jieshao(nullptr); break;
    case Shown::Runner: widget = new test(nullptr); break;
    case Shown::Essay: widget = new test_xiezuo(nullptr); break;
    case Shown::EssayViewing:
        ExamSession::browseMode = 1;
        widget = new test_xiezuo(nullptr);
        break;
    case Shown::PracticeRunner:
        ExamSession::section = QStringLiteral("Reading");
        ExamSession::testId = readingSet.testId;
        ExamSession::questionNumber = 1;
        ExamSession::listOrigin = QStringLiteral("practice_List");
        widget = new practice(nullptr);
        break;
    case Shown::PaperList: widget = new test_list(nullptr); break;
    case Shown::AnalysisViewer: widget = new test_jiexi(nullptr); break;
    case Shown::PracticeList:
        ExamSession::section = QStringLiteral("Reading");
        widget = new practice_list(nullptr);
        break;
    }
    widget->show();
    widget->resize(UiState::screenWidth, UiState::screenHeight);
    settle();
    return widget;
}

void tst_look::textsReadableOnTheirBackground_data()
{
    QTest::addColumn<Shown>("screen");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("whitePicture"); // a white picture rather than a text colour
    QTest::newRow("runner's calculator") << Shown::Runner << "calculatorButton" << false;
    QTest::newRow("runner's clock") << Shown::Runner << "clockButton" << false;
    QTest::newRow("runner's header") << Shown::Runner << "headerLabel" << false;
    QTest::newRow("practice tool bar") << Shown::PracticeRunner << "fankuiButton" << false;
    QTest::newRow("practice review") << Shown::PracticeRunner << "reviewButton" << false;
    QTest::newRow("practice clock") << Shown::PracticeRunner << "clockButton" << false;
    QTest::newRow("essay location") << Shown::Essay << "locationButton" << false;
    QTest::newRow("essay's way back") << Shown::EssayViewing << "listReturnButton" << true;
    QTest::newRow("analysis tool bar") << Shown::AnalysisViewer << "zitiButton" << false;
    QTest::newRow("analysis way back") << Shown::AnalysisViewer << "backButton" << true;
    QTest::newRow("paper list tool bar") << Shown::PaperList << "cuotibenButton" << false;
    QTest::newRow("practice list tool bar") << Shown::PracticeList << "jcgxButton" << false;
}

void tst_look::textsReadableOnTheirBackground()
{
    QFETCH(Shown, screen);
    QFETCH(QString, name);
    QFETCH(bool, whitePicture);
    const bool question = screen == Shown::Runner || screen == Shown::AnalysisViewer;
    QWidget *window = open(screen, plainPaper.testId, question ? 2 : 1);
    auto *widget = window->findChild<QWidget *>(name);
    QVERIFY(widget);
    QVERIFY(widget->isVisible());
    QRect rect;
    const QImage image = grabWithRect(widget, &rect);
    const QColor background = dominantColour(image, rect);
    const QColor text = whitePicture ? QColor(Qt::white) : widget->palette().color(widget->foregroundRole());
    QVERIFY2(contrast(text, background) >= 3.0, qPrintable(QStringLiteral("%1 on %2: %3")
                                                               .arg(text.name(), background.name())
                                                               .arg(contrast(text, background))));
}

void tst_look::backgroundCoversTheWindow_data()
{
    QTest::addColumn<Shown>("screen");
    QTest::newRow("order choice") << Shown::OrderChoice;
    QTest::newRow("instructions") << Shown::Instructions;
    QTest::newRow("runner") << Shown::Runner;
    QTest::newRow("essay") << Shown::Essay;
    QTest::newRow("practice runner") << Shown::PracticeRunner;
    QTest::newRow("analysis viewer") << Shown::AnalysisViewer;
}

void tst_look::backgroundCoversTheWindow()
{
    QFETCH(Shown, screen);
    // Laid out for 1366 x 728 (a title bar left out), shown on the whole
    // 768 of a window manager that gives it more.
    const bool question = screen == Shown::Runner || screen == Shown::AnalysisViewer;
    QWidget *window = open(screen, plainPaper.testId, question ? 2 : 1);
    window->resize(1366, 768);
    settle();
    auto *background = part<QWidget>(window, "examBackground");
    QVERIFY(background);
    QVERIFY2(background->geometry().contains(window->rect()),
             qPrintable(QStringLiteral("%1 x %2").arg(background->width()).arg(background->height())));
    // The bottom rows show the picture's shading, as the rows above them
    // do, not the plain window colour.
    const QImage image = window->grab().toImage();
    const QColor bottom(image.pixel(5, image.height() - 2));
    const QColor above(image.pixel(5, image.height() - 60));
    QVERIFY2(qAbs(bottom.red() - above.red()) + qAbs(bottom.green() - above.green())
                     + qAbs(bottom.blue() - above.blue())
                 <= 12,
             qPrintable(bottom.name() + QLatin1Char(' ') + above.name()));
    window->resize(1366, 700);
    settle();
    QCOMPARE(background->size(), QSize(1366, 728));
}

void tst_look::orderChoiceNeedsNoScrolling()
{
    QWidget *window = open(Shown::OrderChoice, plainPaper.testId);
    auto *scroll = window->findChild<QScrollArea *>();
    QVERIFY(scroll);
    QVERIFY(!scroll->verticalScrollBar()->isVisible());
    QVERIFY(!scroll->horizontalScrollBar()->isVisible());
    auto *browser = scroll->widget()->findChild<QTextBrowser *>();
    QVERIFY(browser);
    QVERIFY(!browser->verticalScrollBar()->isVisible());
    QVERIFY(browser->toPlainText().contains(QStringLiteral("You will begin the ZELK exam")));
}

void tst_look::essayPromptGetsItsRoom_data()
{
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<bool>("whole");
    QTest::newRow("prompt of a few paragraphs") << longPrompt << true;
    QTest::newRow("prompt longer than the screen") << veryLongPrompt << false;
}

void tst_look::essayPromptGetsItsRoom()
{
    QFETCH(QString, prompt);
    QFETCH(bool, whole);
    {
        FixtureBuilder bank(AppConfig::recordDbPath, env->passPhrase());
        QVERIFY(bank.setQuestion(longPaper.answerIds[1], {{"Question", prompt}}));
        bank.close();
    }
    QWidget *window = open(Shown::Essay, longPaper.testId);
    auto *prompter = part<QTextBrowser>(window, "promptBrowser");
    auto *editor = part<QTextEdit>(window, "essayEditor");
    QVERIFY(prompter && editor);
    QCOMPARE(!prompter->verticalScrollBar()->isVisible(), whole);
    // The essay keeps room to write in, the prompt more than a sliver.
    QVERIFY2(editor->height() >= 120, qPrintable(QString::number(editor->height())));
    QVERIFY2(prompter->height() >= 150, qPrintable(QString::number(prompter->height())));
    if (!whole)
        QVERIFY(prompter->height() > editor->height());
}

void tst_look::messageBoxShowsTheWholeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("grows");
    QTest::newRow("short question") << QStringLiteral("确定删除此套题目的做题记录重新做题？") << false;
    QTest::newRow("damaged bank, long path") << QStringLiteral(
        "题库无法使用：/home/candidate/Programs/ZELK-exam-preparation-suite/resource/ZELK.db\n"
        "原因：The database file is truncated or damaged。\n请重新安装本程序。")
                                             << true;
    QTest::newRow("long reason") << QString(300, QChar(0x5B57)) << true;
}

void tst_look::messageBoxShowsTheWholeText()
{
    QFETCH(QString, text);
    QFETCH(bool, grows);
    const MessageBoxGeometry designed = messageBoxGeometry(QSize(1366, 728));
    auto *box = new frmMessageBox;
    box->setStyleSheet(UiState::styleSheet);
    box->setTextAndKind(text, 2);
    box->show();
    settle();
    auto *info = part<QLabel>(box, "labInfo");
    auto *title = part<QWidget>(box, "widget_title");
    auto *main = part<QWidget>(box, "widget_main");
    QVERIFY(info && title && main);
    QCOMPARE(info->text(), text);
    QCOMPARE(info->width(), designed.infoWidth);
    QVERIFY2(info->height() >= info->heightForWidth(info->width()),
             qPrintable(
                 QStringLiteral("%1 < %2").arg(info->height()).arg(info->heightForWidth(info->width()))));
    QCOMPARE(box->width(), designed.box.width());
    QCOMPARE(box->height() > designed.box.height(), grows);
    QCOMPARE(box->pos(), centredPosition(QSize(1366, 728), box->size()));
    // White right under the title strip and its 5-pixel frame: no empty band.
    const QImage image = box->grab().toImage();
    const QColor below(image.pixel(box->width() / 2, main->y() + 10));
    QVERIFY2(contrast(below, Qt::white) < 1.1, qPrintable(below.name()));
    box->close();
}

void tst_look::paperListTakesNoSelection()
{
    QWidget *window = open(Shown::PaperList, plainPaper.testId);
    auto *table = window->findChild<ListTableView *>();
    QVERIFY(table);
    QApplication::setActiveWindow(window);
    window->activateWindow();
    settle();
    QVERIFY(table->selectionModel()->selectedIndexes().isEmpty());
    QCOMPARE(table->focusPolicy(), Qt::NoFocus);

    // A row the candidate picks keeps its buttons' pictures visible.
    const int row = table->rowModel()->rowOf(longPaper.testId);
    QVERIFY(row >= 0);
    QCOMPARE(table->model()->index(row, 6).data(ListRowModel::PictureRole).toString(),
             QStringLiteral(":/image/liulanshijuan.png"));
    const QImage picture = QImage(QStringLiteral(":/image/liulanshijuan.png"));
    const QColor pictureColour = dominantColour(picture, picture.rect());
    const QColor selection = table->palette().color(QPalette::Active, QPalette::Highlight);
    QVERIFY2(contrast(pictureColour, selection) >= 2.0,
             qPrintable(pictureColour.name() + QLatin1Char(' ') + selection.name()));
    QVERIFY(contrast(selection, table->palette().color(QPalette::Active, QPalette::HighlightedText)) >= 4.5);
    table->selectRow(row);
    settle();
    const QRect cell = table->visualRect(table->model()->index(row, 6));
    const QImage shown = table->viewport()->grab().toImage();
    // The button's background lets the selection through around its picture.
    QCOMPARE(QColor(shown.pixel(cell.topLeft() + QPoint(2, 2))), selection);
    QVERIFY(strongestContrast(shown, cell, selection) >= 2.0);
}

void tst_look::homeToolTipsReadable()
{
    auto *home = openHome();
    for (const char *name : {"fullScreenButton", "exitButton"}) {
        auto *button = part<QPushButton>(home, name);
        QVERIFY(button && !button->toolTip().isEmpty());
        QToolTip::showText(button->mapToGlobal(QPoint(4, 4)), button->toolTip(), button);
        settle();
        QLabel *tip = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->inherits("QTipLabel") && widget->isVisible())
                tip = qobject_cast<QLabel *>(widget);
        }
        QVERIFY(tip);
        QCOMPARE(tip->text(), button->toolTip());
        const QImage image = tip->grab().toImage();
        const QColor background = dominantColour(image, image.rect());
        const QColor text = tip->palette().color(tip->foregroundRole());
        QVERIFY2(contrast(text, background) >= 4.5,
                 qPrintable(text.name() + QLatin1Char(' ') + background.name()));
        // The text is really drawn.
        int inked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                inked += contrast(QColor(image.pixel(x, y)), background) >= 3.0;
        }
        QVERIFY(inked > 10);
        QToolTip::hideText();
    }
}

void tst_look::calendarHeaderFits()
{
    auto *home = openHome();
    auto *edit = part<QDateEdit>(home, "examDateEdit");
    QVERIFY(edit && edit->calendarWidget());
    QCalendarWidget *calendar = edit->calendarWidget();
    calendar->window()->show();
    settle();
    for (const char *name : {"qt_calendar_monthbutton", "qt_calendar_yearbutton"}) {
        auto *button = part<QToolButton>(calendar, name);
        QVERIFY(button);
        const QSize needed = button->sizeHint();
        QVERIFY2(button->width() >= needed.width() && button->height() >= needed.height(),
                 qPrintable(QStringLiteral("%1: %2 x %3 for %4 x %5")
                                .arg(QLatin1String(name))
                                .arg(button->width())
                                .arg(button->height())
                                .arg(needed.width())
                                .arg(needed.height())));
    }
    auto *days = part<QTableView>(calendar, "qt_calendar_calendarview");
    QVERIFY(days);
    const QFontMetrics metrics(days->font());
    for (int column = 0; column < days->model()->columnCount(); ++column) {
        const QString name = days->model()->index(0, column).data().toString();
        QVERIFY(!name.isEmpty());
        QVERIFY2(metrics.horizontalAdvance(name) + 4 <= days->columnWidth(column), qPrintable(name));
    }
    // The day names and all six weeks, none cut at the bottom.
    for (int row = 0; row < days->model()->rowCount(); ++row)
        QVERIFY2(days->rowHeight(row) >= metrics.height(), qPrintable(QString::number(row)));
    int rows = 0;
    for (int row = 0; row < days->model()->rowCount(); ++row)
        rows += days->rowHeight(row);
    QVERIFY(rows <= days->viewport()->height());
    calendar->window()->hide();
}

void tst_look::homeDateFieldDrawsItsArrow()
{
    auto *home = openHome();
    auto *field = qobject_cast<DateField *>(part<QDateEdit>(home, "examDateEdit"));
    QVERIFY(field);
    const QRect arrow = field->arrowRect();
    // The combo boxes' arrow size, in the drop-down button at the right end.
    QCOMPARE(arrow.size(), QSize(12, 12));
    QVERIFY2(arrow.left() >= field->width() - 22 && arrow.right() < field->width() - 1,
             qPrintable(QStringLiteral("%1 in %2").arg(arrow.left()).arg(field->width())));
    QVERIFY(qAbs(arrow.center().y() - field->rect().center().y()) <= 1);

    // The picture is drawn there over the field's white, and nothing else
    // (a second arrow from the style would cover some of it).
    const QImage shown = field->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage picture = sharedIcon(DateField::arrowPicture())
                               .pixmap(arrow.size())
                               .toImage()
                               .convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(picture.size(), arrow.size());
    int inked = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            const double alpha = qAlpha(pixel) / 255.0;
            const auto over = [alpha](int channel) { return channel * alpha + 255 * (1 - alpha); };
            const QColor got(shown.pixel(arrow.left() + x, arrow.top() + y));
            const double difference = qAbs(got.red() - over(qRed(pixel)))
                                      + qAbs(got.green() - over(qGreen(pixel)))
                                      + qAbs(got.blue() - over(qBlue(pixel)));
            QVERIFY2(difference <= 12, qPrintable(QStringLiteral("at %1, %2").arg(x).arg(y)));
            inked += qAlpha(pixel) >= 128;
        }
    }
    QVERIFY(inked >= 6);

    // While the calendar is open the arrow sits one pixel lower, as the
    // combo boxes' does.
    QTest::mouseClick(field, Qt::LeftButton, {}, arrow.center());
    settle();
    QWidget *popup = QApplication::activePopupWidget();
    QVERIFY(popup && popup->parentWidget() == field);
    QCOMPARE(field->arrowRect(), arrow.translated(0, 1));
    QTest::keyClick(popup, Qt::Key_Escape);
    settle();
    QVERIFY(!QApplication::activePopupWidget());
    QCOMPARE(field->arrowRect(), arrow);
}

void tst_look::homeBannerFillsItsStrip()
{
    auto *home = openHome();
    auto *banner = part<QLabel>(home, "banner");
    QVERIFY(banner && banner->hasScaledContents());
    QCOMPARE(banner->geometry(), HomeGeometry::bannerRect(UiState::screenWidth));
    const QImage picture = QImage(QStringLiteral(":/image/zhutu.png"));
    QVERIFY(!picture.isNull());
    // The picture is stretched over the whole strip: its colours at both
    // ends and in the middle, never the light window behind it (the label
    // alone, without the texts and buttons that lie over it).
    const QImage shown = banner->grab().toImage();
    const int width = shown.width();
    for (const double across : {0.0, 0.5, 1.0}) {
        for (const int y : {10, 50, 90}) {
            const int x = qMin(width - 1, int(across * width));
            const QColor got(shown.pixel(x, y));
            const QColor want(picture.pixel(qMin(picture.width() - 1, int(across * picture.width())),
                                            y * picture.height() / shown.height()));
            QVERIFY2(qAbs(got.red() - want.red()) + qAbs(got.green() - want.green())
                             + qAbs(got.blue() - want.blue())
                         <= 30,
                     qPrintable(
                         QStringLiteral("at %1, %2: %3 for %4").arg(x).arg(y).arg(got.name(), want.name())));
        }
    }
}

void tst_look::homeFirstPaintLoadsNoImagePlugin()
{
    // Qt loads every image plug-in the first time it reads a picture whose
    // format it must guess (a picture named in the style sheet, a QIcon
    // made from a file name); the home screen's first paint should not wait
    // for that. Checked in a fresh process of this test, which has loaded
    // nothing yet.
    if (!qEnvironmentVariableIsSet("ZELK_LOOK_FIRST_PAINT")) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZELK_LOOK_FIRST_PAINT"), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("homeFirstPaintLoadsNoImagePlugin")});
        QVERIFY(child.waitForFinished(120000));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        QVERIFY2(output.contains("PASS   : tst_look::homeFirstPaintLoadsNoImagePlugin"), output.constData());
        return;
    }
    auto *home = openHome();
    QVERIFY(QTest::qWaitForWindowExposed(home));
    settle();
    QVERIFY(!home->grab().isNull()); // every child painted
    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    QByteArrayList plugins;
    bool guiMapped = false;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        guiMapped = guiMapped || line.contains("libQt5Gui");
        if (line.contains("/imageformats/"))
            plugins << line.mid(line.lastIndexOf(' ') + 1);
    }
    QVERIFY(guiMapped);
    QVERIFY2(plugins.isEmpty(), plugins.join(' ').constData());
}

void tst_look::dataTableShowsHeadingsAndRows_data()
{
    QTest::addColumn<int>("paperId");
    QTest::newRow("short headings") << plainPaper.testId;
    QTest::newRow("long headings") << longPaper.testId;
}

void tst_look::dataTableShowsHeadingsAndRows()
{
    QFETCH(int, paperId);
    QWidget *window = open(Shown::Runner, paperId, 2);
    auto *table = part<QTableWidget>(window, "dataTable");
    QVERIFY(table && table->isVisible());
    QVERIFY(table->columnCount() >= 3);
    QVERIFY(!table->horizontalScrollBar()->isVisible());
    QVERIFY(!table->verticalScrollBar()->isVisible());
    // Every row in sight, and the whole width of the table inside the pane.
    int rows = 0;
    for (int r = 0; r < table->rowCount(); ++r)
        rows += table->rowHeight(r);
    QVERIFY2(table->viewport()->height() >= rows,
             qPrintable(QStringLiteral("%1 < %2").arg(table->viewport()->height()).arg(rows)));
    QHeaderView *header = table->horizontalHeader();
    int width = 0;
    for (int c = 0; c < table->columnCount(); ++c)
        width += header->sectionSize(c);
    QVERIFY(width <= table->viewport()->width());
    // Each heading fits its section, wrapped at its blanks.
    const QFontMetrics metrics = header->fontMetrics();
    for (int c = 0; c < table->columnCount(); ++c) {
        const QString heading = table->horizontalHeaderItem(c)->text();
        const int room = header->sectionSize(c) - 4;
        for (const QString &word : heading.split(QLatin1Char(' ')))
            QVERIFY2(metrics.horizontalAdvance(word) <= room, qPrintable(word));
        const QRect wrapped =
            metrics.boundingRect(QRect(0, 0, room, 1000), Qt::AlignCenter | Qt::TextWordWrap, heading);
        QVERIFY2(wrapped.height() <= header->height(), qPrintable(heading));
    }
}

QList<std::tuple<QString, SweepOpener, QString>> tst_look::otherDropDowns()
{
    return {
        {"runner, sort box", sweptScreen(Screen::Runner, false, 2), "sortBox"},
        {"analysis viewer, sort box", sweptScreen(Screen::AnalysisViewer, false, 2), "sortBox"},
        {"error-report form, type", sweptFromPracticeRunner("fankuiButton", "ErrorReportForm", false),
         "feedbackTypeCombo"},
        {"reading-font dialog, family", sweptFromPracticeRunner("zitiButton", "ReadingFontDialog", true),
         "fontFamilyCombo"},
        {"reading-font dialog, size", sweptFromPracticeRunner("zitiButton", "ReadingFontDialog", true),
         "fontSizeCombo"},
    };
}

void tst_look::highlightedEntryReadable_data()
{
    QTest::addColumn<SweepOpener>("openWindow");
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("byPointer"); // the entry under the pointer, else the one the keys moved to
    QList<std::tuple<QString, SweepOpener, QString>> boxes{
        {"runner, answer drop-down", sweptScreen(Screen::Runner, false, 4), "dropDown1"},
    };
    boxes += otherDropDowns();
    for (const auto &[name, opener, box] : boxes) {
        QTest::newRow(qPrintable(name + QStringLiteral(", keys"))) << opener << box << false;
        QTest::newRow(qPrintable(name + QStringLiteral(", pointer"))) << opener << box << true;
    }
}

// In every open drop-down list the entry that Enter would choose stands
// out from the others, and its words read on its highlight.
void tst_look::highlightedEntryReadable()
{
    QFETCH(SweepOpener, openWindow);
    QFETCH(QString, box);
    QFETCH(bool, byPointer);
    bool looked = false;
    openWindow([&](QWidget *window) {
        looked = true;
        auto *combo = window->findChild<QComboBox *>(box);
        QVERIFY(combo && combo->isVisible() && combo->count() >= 2);
        combo->setFocus(Qt::TabFocusReason);
        combo->showPopup();
        settle();
        QAbstractItemView *list = combo->view();
        QVERIFY(list->isVisible());
        const int from = list->currentIndex().row();
        const QModelIndex entry = list->model()->index(from + 1 < combo->count() ? from + 1 : from - 1, 0);
        if (byPointer) {
            list->scrollTo(entry);
            // From elsewhere: a move to where the pointer already is
            // (left there by an earlier row) is no move.
            QTest::mouseMove(list->viewport(), list->visualRect(list->currentIndex()).center());
            QTest::mouseMove(list->viewport(), list->visualRect(entry).center());
        } else {
            QTest::keyClick(list, entry.row() > from ? Qt::Key_Down : Qt::Key_Up);
        }
        settle();
        QCOMPARE(list->currentIndex(), entry);
        const QImage image = list->viewport()->grab().toImage();
        const QRect rect = list->visualRect(entry);
        const QColor highlight = dominantColour(image, rect.adjusted(1, 1, -1, -1));
        const QModelIndex other = list->model()->index(from, 0);
        const QColor ground = dominantColour(image, list->visualRect(other).adjusted(1, 1, -1, -1));
        const double shown = contrast(highlight, ground);
        const double words = strongestContrast(image, rect.adjusted(2, 2, -2, -2), highlight);
        combo->hidePopup();
        QVERIFY2(shown >= 3.0 && words >= 4.5,
                 qPrintable(QStringLiteral("highlight %1 on %2 (%3:1), its words %4:1")
                                .arg(highlight.name(), ground.name())
                                .arg(shown, 0, 'f', 2)
                                .arg(words, 0, 'f', 2)));
    });
    if (QTest::currentTestFailed())
        return;
    QVERIFY(looked);
}

void tst_look::dropDownListsShowEveryEntry_data()
{
    QTest::addColumn<SweepOpener>("openWindow");
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("width");
    QList<std::tuple<QString, SweepOpener, QString>> boxes{
        {"runner, answer drop-down of two entries", sweptDemoQuestion(2, false), "dropDown2"},
        {"runner, answer drop-down of five entries", sweptDemoQuestion(2, false), "dropDown1"},
        {"runner, answer drop-down of three entries", sweptScreen(Screen::Runner, false, 4), "dropDown1"},
    };
    boxes += otherDropDowns();
    for (const int width : {1366, 1024}) {
        for (const auto &[name, opener, box] : boxes)
            QTest::addRow("%s at %dx768", qPrintable(name), width) << opener << box << width;
    }
}

// An open drop-down list shows each of its entries whole, without a scroll
// arrow over any, however it was opened: by a click, again once the box
// has the keys, or with Alt+Down. A list too long for the screen (the
// reading fonts) scrolls, as tall as the screen, its entry whole.
void tst_look::dropDownListsShowEveryEntry()
{
    QFETCH(SweepOpener, openWindow);
    QFETCH(QString, box);
    QFETCH(int, width);
    const PrimaryScreenSize screen(QSize(width, 768));
    QVERIFY(screen.isValid());
    useScreenOf(width, 768);
    bool looked = false;
    openWindow([&](QWidget *window) {
        looked = true;
        auto *combo = window->findChild<QComboBox *>(box);
        QVERIFY(combo && combo->isVisible() && combo->isEnabled() && combo->count() >= 2);
        const QStringList faults = listFaultsAtEachOpening(combo);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    });
    if (QTest::currentTestFailed())
        return;
    QVERIFY(looked);
}

void tst_look::sourceTabCaptionsHaveRoom()
{
    QWidget *window = open(Shown::Runner, plainPaper.testId, 3); // two sources
    for (const char *name : {"sourceTab1", "sourceTab2"}) {
        auto *tab = part<QPushButton>(window, name);
        QVERIFY(tab && tab->isVisible() && !tab->text().isEmpty());
        const int caption = tab->fontMetrics().horizontalAdvance(tab->text());
        QVERIFY2(tab->width() - caption >= 2 * 10,
                 qPrintable(QStringLiteral("%1 for %2").arg(tab->width()).arg(caption)));
        QVERIFY(tab->height() - tab->fontMetrics().height() >= 2 * 4);
    }
}

void tst_look::twoPartOptionHeadingOnOneLine()
{
    QWidget *window = open(Shown::Runner, longPaper.testId, 5);
    auto *heading = part<QLabel>(window, "twoPartHeading3");
    QVERIFY(heading && heading->isVisible());
    QCOMPARE(heading->text(), QStringLiteral("Task (days, needs customer records?)"));
    QVERIFY2(heading->height() < 2 * heading->fontMetrics().lineSpacing(),
             qPrintable(QString::number(heading->height())));
}

void tst_look::practiceTabsStandOnPlainBanner()
{
    QWidget *window = open(Shown::PracticeList, plainPaper.testId);
    QRect area;
    for (const char *name : {"readingTab", "writingTab", "mathTab"}) {
        auto *tab = part<QToolButton>(window, name);
        QVERIFY(tab);
        area |= tab->geometry();
        tab->hide();
    }
    // Nothing of the banner picture but its left-to-right shading lies
    // behind the tabs: every column of that area has one colour.
    const QImage image = window->grab().toImage();
    for (int x = area.left(); x <= area.right(); ++x) {
        const QColor top(image.pixel(x, area.top() + 1));
        for (int y = area.top() + 1; y < area.bottom(); ++y) {
            const QColor here(image.pixel(x, y));
            QVERIFY2(qAbs(here.red() - top.red()) + qAbs(here.green() - top.green())
                             + qAbs(here.blue() - top.blue())
                         <= 6,
                     qPrintable(QStringLiteral("at %1, %2").arg(x).arg(y)));
        }
    }
}

void tst_look::practiceTabsShowTheirPictures()
{
    QWidget *window = open(Shown::PracticeList, plainPaper.testId);
    const QImage image = window->grab().toImage();
    for (const char *name : {"readingTab", "writingTab", "mathTab"}) {
        auto *tab = part<QToolButton>(window, name);
        QVERIFY(tab);
        QCOMPARE(tab->icon().actualSize(QSize(50, 50)), QSize(50, 50));
        // The picture is drawn above the caption, white on the banner.
        const QRect rect(tab->mapTo(window, QPoint(0, 0)), tab->size());
        const QRect above(rect.left(), rect.top(), rect.width(), rect.height() / 2);
        const QColor background = dominantColour(image, above);
        int inked = 0;
        for (int y = above.top(); y <= above.bottom(); ++y) {
            for (int x = above.left(); x <= above.right(); ++x)
                inked += contrast(QColor(image.pixel(x, y)), background) >= 3.0;
        }
        QVERIFY2(inked > 100, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(name)).arg(inked)));
    }
}

// Laid out as the help box lays it out, no picture stands above the text of
// its own line (into the line before).
void tst_look::practiceHelpPicturesKeepToTheirLines()
{
    QWidget *runner = open(Shown::PracticeRunner, plainPaper.testId);
    QString text;
    QFont font;
    int width = 0;
    DialogDriver driver;
    driver.run([&](QWidget *dialog) {
        for (QLabel *label : dialog->findChildren<QLabel *>()) {
            if (label->text().contains(QStringLiteral("•"))) {
                text = label->text();
                font = label->font();
                width = label->contentsRect().width();
            }
        }
        dialog->close();
    });
    part<QPushButton>(runner, QStringLiteral("helpButton"))->click();
    QVERIFY(driver.hasHandled());
    QCOMPARE(text, PracticeRun::helpText());
    QVERIFY(width > 100);

    // The highest any line of the words alone reaches above its baseline.
    const auto ascents = [&font, width](const QString &html) {
        QTextDocument document;
        document.setDefaultFont(font);
        document.setHtml(html);
        document.setTextWidth(width);
        document.documentLayout(); // lays the text out
        QList<qreal> found;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            for (int i = 0; i < block.layout()->lineCount(); ++i)
                found << block.layout()->lineAt(i).ascent();
        }
        return found;
    };
    QString words = text;
    words.replace(QRegularExpression(QStringLiteral("<img[^>]*>")), QString());
    const QList<qreal> wordLines = ascents(words);
    QVERIFY(!wordLines.isEmpty());
    const qreal wordAscent = *std::max_element(wordLines.cbegin(), wordLines.cend());
    const QList<qreal> lines = ascents(text);
    QVERIFY(lines.size() >= 4);
    for (int i = 0; i < lines.size(); ++i)
        QVERIFY2(lines.at(i) <= wordAscent + 2, qPrintable(QStringLiteral("line %1: %2 above the baseline, "
                                                                          "words %3")
                                                               .arg(i)
                                                               .arg(lines.at(i))
                                                               .arg(wordAscent)));
}

// The viewer shows the candidate's choices disabled: greyed, and readable.
void tst_look::analysisDropDownsReadable()
{
    QWidget *window = open(Shown::AnalysisViewer, longPaper.testId, 4);
    const QStringList chosen{QStringLiteral("lower"), QStringLiteral("keep")};
    for (int i = 0; i < 2; ++i) {
        auto *box = part<QComboBox>(window, QStringLiteral("dropDown%1").arg(i + 1));
        QVERIFY(box && box->isVisible());
        QVERIFY(!box->isEnabled());
        QCOMPARE(box->currentText(), chosen.at(i));
        QRect rect;
        const QImage image = grabWithRect(box, &rect);
        const QColor background = dominantColour(image, rect);
        // The frame and the arrow are left out: only where the text is.
        QRect text = rect.adjusted(3, 3, -3, -3);
        text.setWidth(box->fontMetrics().horizontalAdvance(box->currentText()) + 6);
        const double strongest = strongestContrast(image, text, background);
        QVERIFY2(strongest >= 4.5,
                 qPrintable(QStringLiteral("%1 on %2").arg(strongest).arg(background.name())));
    }
}

// The word of the exit button stands beside its picture, apart from it.
void tst_look::homeExitWordBesideItsPicture()
{
    auto *home = openHome();
    auto *button = part<QPushButton>(home, "exitButton");
    QVERIFY(button);
    QRect rect;
    const QImage image = grabWithRect(button, &rect);
    const QColor background = dominantColour(image, rect);
    QList<bool> inked;
    for (int x = rect.left(); x <= rect.right(); ++x) {
        bool ink = false;
        for (int y = rect.top(); y <= rect.bottom() && !ink; ++y)
            ink = contrast(QColor(image.pixel(x, y)), background) >= 2.0;
        inked << ink;
    }
    // Picture, a clear gap, then the word, which ends inside the button.
    const int pictureStart = inked.indexOf(true);
    QVERIFY(pictureStart >= 0);
    const int pictureEnd = inked.indexOf(false, pictureStart);
    QVERIFY(pictureEnd > pictureStart);
    const int wordStart = inked.indexOf(true, pictureEnd);
    QVERIFY2(wordStart >= 0, "no word beside the picture");
    QVERIFY2(wordStart - pictureEnd >= 4,
             qPrintable(QStringLiteral("gap of %1").arg(wordStart - pictureEnd)));
    QVERIFY(inked.lastIndexOf(true) <= inked.size() - 3);
}

void tst_look::examDialogTextsReadable_data()
{
    QTest::addColumn<bool>("help");
    QTest::newRow("help") << true;
    QTest::newRow("end") << false;
}

void tst_look::examDialogTextsReadable()
{
    QFETCH(bool, help);
    QPointer<ExamDialog> dialog = help ? ExamDialog::createHelpDialog() : ExamDialog::createEndDialog();
    dialog->show();
    settle();
    const QImage image = dialog->grab().toImage();
    int texts = 0;
    for (QLabel *label : dialog->findChildren<QLabel *>()) {
        if (label->text().isEmpty())
            continue;
        ++texts;
        const QRect rect(label->mapTo(dialog, QPoint(0, 0)), label->size());
        const QColor background = dominantColour(image, rect);
        const QColor text = label->palette().color(label->foregroundRole());
        QVERIFY2(contrast(text, background) >= 4.5, qPrintable(label->text().left(20)));
    }
    QVERIFY(texts >= 1);
    dialog->close();
}

void tst_look::lightScreens_data()
{
    QTest::addColumn<QString>("screen");
    QTest::newRow("home") << "home";
    QTest::newRow("paper list") << "paper list";
    QTest::newRow("practice list") << "practice list";
}

void tst_look::lightScreens()
{
    QFETCH(QString, screen);
    QWidget *window = nullptr;
    if (screen == QLatin1String("home")) {
        window = openHome();
    } else {
        window = open(screen == QLatin1String("paper list") ? Shown::PaperList : Shown::PracticeList,
                      plainPaper.testId);
    }
    // The bottom left corner: nothing but the window's own colour.
    window->showNormal();
    window->resize(1366, 728);
    settle();
    const QImage image = window->grab().toImage();
    QCOMPARE(QColor(image.pixel(2, image.height() - 3)), QColor(240, 248, 251));
}

void tst_look::drawnRowButtonsLookLikeButtons_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QSize>("iconSize");
    QTest::addColumn<QSize>("size"); // empty: the button fills its cell
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<bool>("takesFocus");
    QTest::addColumn<QString>("state");

    for (const char *state : {"normal", "hover", "pressed"}) {
        QTest::addRow("list row, %s", state)
            << ":/image/KSKS.png" << QSize(111, 33) << QSize() << QString() << false << state;
        QTest::addRow("book row, %s", state) << ":/image/djck.png" << QSize(90, 35) << QSize()
                                             << "background-color: transparent;" << false << state;
        QTest::addRow("report row, %s", state) << ":/image/jiexi.png" << QSize(90, 30) << QSize(90, 30)
                                               << "background-color:transparent;" << true << state;
    }
}

// A drawn row button looks as the QPushButton the lists put in the cell
// did: picture centred on the row's own background, and the same hover and
// pressed looks under the program's style sheet.
void tst_look::drawnRowButtonsLookLikeButtons()
{
    QFETCH(QString, picture);
    QFETCH(QSize, iconSize);
    QFETCH(QSize, size);
    QFETCH(QString, sheet);
    QFETCH(bool, takesFocus);
    QFETCH(QString, state);

    // Today's way: a flat picture button in the cell.
    auto *button = new QPushButton;
    button->setFlat(true);
    button->setIcon(QIcon(picture));
    button->setIconSize(iconSize);
    button->setProperty("pictureButton", true);
    button->setFocusPolicy(takesFocus ? Qt::StrongFocus : Qt::NoFocus);
    if (!sheet.isEmpty())
        button->setStyleSheet(sheet);
    if (!size.isEmpty())
        button->setFixedSize(size);
    LookPair pair(size.isEmpty() ? static_cast<QWidget *>(button) : centredInCell(button),
                  ListCell::button(picture, 1));
    pair.drawnTable.setButtonLook(0, RowButtonLook(iconSize, size, sheet, takesFocus));
    QVERIFY(pair.show());
    const QPoint centre = pair.drawnTable.buttonRect(1, 0).center();
    QWidget *drawn = pair.drawnTable.viewport();
    if (state != QLatin1String("normal")) {
        button->setAttribute(Qt::WA_UnderMouse, true);
        QTest::mouseMove(drawn, centre);
    }
    if (state == QLatin1String("pressed")) {
        button->setDown(true);
        QTest::mousePress(drawn, Qt::LeftButton, Qt::NoModifier, centre);
    }
    const CellPair cells = pair.grab();
    if (state == QLatin1String("pressed"))
        QTest::mouseRelease(drawn, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));

    QCOMPARE(cells.drawnCell.size(), cells.widgetCell.size());
    const QString differing = tooManyDiffer(cells, 1);
    QVERIFY2(differing.isEmpty(), qPrintable(differing));
    // The picture sits in the middle of the cell, on the row's background.
    const QRect ink = inkBounds(cells.drawnCell, cells.rowBackground);
    QVERIFY(!ink.isEmpty());
    QVERIFY2(qAbs(ink.center().x() - cells.drawnCell.rect().center().x()) <= 2
                 && qAbs(ink.center().y() - cells.drawnCell.rect().center().y()) <= 2,
             qPrintable(QStringLiteral("picture at %1,%2 %3x%4")
                            .arg(ink.x())
                            .arg(ink.y())
                            .arg(ink.width())
                            .arg(ink.height())));
    QCOMPARE(QColor(cells.drawnCell.pixel(1, 1)), cells.rowBackground);
}

void tst_look::drawnBarsShowTheirValue_data()
{
    QTest::addColumn<int>("value");
    QTest::newRow("none") << 0;
    QTest::newRow("a third") << 33;
    QTest::newRow("almost") << 98;
    QTest::newRow("full") << 100;
}

// A drawn bar is the QProgressBar the lists put in a cell (0..100, text at
// the right, 5-pixel margins): its chunk as long as its value.
void tst_look::drawnBarsShowTheirValue()
{
    QFETCH(int, value);

    auto *bar = new QProgressBar;
    bar->setRange(0, 100);
    bar->setValue(value);
    bar->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *holder = new QWidget;
    auto *grid = new QGridLayout(holder);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->addWidget(bar);
    LookPair pair(holder, ListCell::progress(value));
    QVERIFY(pair.show());
    const CellPair cells = pair.grab();
    QCOMPARE(cells.drawnCell.size(), cells.widgetCell.size());
    const QString differing = tooManyDiffer(cells, 1);
    QVERIFY2(differing.isEmpty(), qPrintable(differing));

    // The chunk's green along a line just inside the bar's top edge, where
    // no text is drawn.
    const QColor chunk(75, 195, 90);
    const int y = 5 + 4;
    const int inner = cells.drawnCell.width() - 10 - 2;
    int green = 0;
    for (int x = 5; x < cells.drawnCell.width() - 5; ++x)
        green += contrast(QColor(cells.drawnCell.pixel(x, y)), chunk) < 1.2;
    QVERIFY2(qAbs(green * 100 / inner - value) <= 6,
             qPrintable(QStringLiteral("%1 of %2 pixels green").arg(green).arg(inner)));
}

void tst_look::statusFigureAtTheRightOfItsBar_data()
{
    QTest::addColumn<Shown>("screen");
    QTest::addColumn<int>("rowId");
    QTest::newRow("paper list, full bar") << Shown::PaperList << longPaper.testId;
    QTest::newRow("paper list, empty bar") << Shown::PaperList << plainPaper.testId;
    QTest::newRow("practice list") << Shown::PracticeList << readingSet.testId;
}

// The STATUS bar's figure stands at the right end of the bar, centred in
// its height, as the lists place it; the style sheet does not move it.
void tst_look::statusFigureAtTheRightOfItsBar()
{
    QFETCH(Shown, screen);
    QFETCH(int, rowId);
    QWidget *window = open(screen, plainPaper.testId);
    auto *table = window->findChild<ListTableView *>();
    QVERIFY(table && table->rowModel());
    const int row = table->rowModel()->rowOf(rowId);
    QVERIFY(row >= 0);
    const QRect cell = table->visualRect(table->model()->index(row, 3));
    QVERIFY(!cell.isEmpty());
    const QImage shown = table->viewport()->grab(cell).toImage();
    // The bar in its cell's 5-pixel margins; the figure is its only dark ink
    // (the groove, the chunk and the border are light).
    const QRect bar = QRect(QPoint(0, 0), cell.size()).adjusted(5, 5, -5, -5);
    QRect ink;
    for (int y = bar.top(); y <= bar.bottom(); ++y) {
        for (int x = bar.left(); x <= bar.right(); ++x) {
            if (qGray(shown.pixel(x, y)) < 100)
                ink |= QRect(x, y, 1, 1);
        }
    }
    QVERIFY(!ink.isEmpty());
    const QString where = QStringLiteral("figure at %1 in a bar at %2").arg(rectText(ink), rectText(bar));
    QVERIFY2(ink.left() > bar.center().x() && bar.right() - ink.right() <= 8, qPrintable(where));
    QVERIFY2(qAbs(ink.center().y() - bar.center().y()) <= 2, qPrintable(where));
}

void tst_look::drawnMarksLookLikeLabels_data()
{
    QTest::addColumn<bool>("right");
    QTest::newRow("True") << true;
    QTest::newRow("False") << false;
}

// A report's drawn True/False mark shows as the label the reports put in
// the cell: its picture, then its word in red or black, centred.
void tst_look::drawnMarksLookLikeLabels()
{
    QFETCH(bool, right);
    const QString picture = right ? QStringLiteral(":/image/right.png") : QStringLiteral(":/image/wrong.png");
    const QString word = right ? QStringLiteral("True") : QStringLiteral("False");
    const QColor colour = right ? QColor(Qt::red) : QColor(Qt::black);

    auto *mark = new QLabel;
    mark->setFont(UiState::uiFont);
    mark->setAlignment(Qt::AlignCenter);
    mark->setStyleSheet(
        QStringLiteral("background-color: transparent;color:%1;").arg(right ? "red" : "black"));
    mark->setText(QStringLiteral("<img src = '%1'/> %2").arg(picture, word));
    mark->setFixedSize(mark->sizeHint().expandedTo(QSize(50, 20)));
    LookPair pair(centredInCell(mark), ListCell::mark(picture, word, colour.rgb()));
    QVERIFY(pair.show());
    const CellPair cells = pair.grab();
    QCOMPARE(cells.drawnCell.size(), cells.widgetCell.size());
    // Where the ink lies, picture and word together.
    const QRect widgetInk = inkBounds(cells.widgetCell, cells.rowBackground);
    const QRect drawnInk = inkBounds(cells.drawnCell, cells.rowBackground);
    QVERIFY(!drawnInk.isEmpty());
    QVERIFY2(qAbs(widgetInk.left() - drawnInk.left()) <= 2 && qAbs(widgetInk.right() - drawnInk.right()) <= 2
                 && qAbs(widgetInk.top() - drawnInk.top()) <= 2
                 && qAbs(widgetInk.bottom() - drawnInk.bottom()) <= 2,
             qPrintable(
                 QStringLiteral("label ink %1, drawn %2").arg(rectText(widgetInk), rectText(drawnInk))));
    // Words laid out by a text document and by the painter may sit a
    // fraction of a pixel apart.
    const QString differing = tooManyDiffer(cells, 5);
    QVERIFY2(differing.isEmpty(), qPrintable(differing));
    // The word in its colour: the darkest pixel right of the picture.
    const QRect wordArea(drawnInk.left() + 22, drawnInk.top(), drawnInk.width() - 22, drawnInk.height());
    QVERIFY(strongestContrast(cells.drawnCell, wordArea, cells.rowBackground) >= 3.0);
    bool wordColourSeen = false;
    for (int y = wordArea.top(); y <= wordArea.bottom() && !wordColourSeen; ++y) {
        for (int x = wordArea.left(); x <= wordArea.right() && !wordColourSeen; ++x)
            wordColourSeen = contrast(QColor(cells.drawnCell.pixel(x, y)), colour) < 1.1;
    }
    QVERIFY(wordColourSeen);
}

DanCiBen *tst_look::openWordBookOf(int words)
{
    {
        FixtureBuilder bank(AppConfig::recordDbPath, env->passPhrase());
        bank.exec(QStringLiteral("delete from Dictionary_Us"));
        for (int i = 0; i < words; ++i)
            bank.addBookWord(QStringLiteral("word%1").arg(i), QStringLiteral("meaning %1").arg(i));
        if (!bank.ok())
            return nullptr;
    }
    DanCiBen *book = openWordBook();
    if (book && !QTest::qWaitForWindowExposed(book))
        return nullptr;
    settle();
    return book;
}

void tst_look::wordBookDeleteButtonsLookAsBefore_data()
{
    QTest::addColumn<bool>("hovered");
    QTest::newRow("normal") << false;
    QTest::newRow("under the mouse") << true;
}

// The drawn delete button of a word-book row looks as the button the book
// put in the cell did: a flat 50 x 40 button with a transparent background
// and the close picture at 25 x 25, centred on the row.
void tst_look::wordBookDeleteButtonsLookAsBefore()
{
    QFETCH(bool, hovered);
    DanCiBen *book = openWordBookOf(2);
    QVERIFY(book);
    auto *drawn = book->findChild<ListTableView *>(QStringLiteral("listTable"));
    QVERIFY(drawn);

    // The book's table as it was, a button in the cell.
    QTableWidget before(2, 5);
    before.setStyleSheet(book->styleSheet());
    before.setFont(drawn->font());
    before.verticalHeader()->hide();
    before.horizontalHeader()->hide();
    before.verticalHeader()->setDefaultSectionSize(40);
    for (int column = 0; column < 5; ++column)
        before.setColumnWidth(column, drawn->columnWidth(column));
    before.setSelectionBehavior(QAbstractItemView::SelectRows);
    before.setFocusPolicy(Qt::NoFocus);
    before.resize(drawn->size());
    auto *button = new QPushButton;
    button->setFixedSize(50, 40);
    button->setIcon(QIcon(QStringLiteral(":/image/close.png")));
    button->setIconSize(QSize(25, 25));
    button->setStyleSheet(QStringLiteral("background-color:transparent"));
    button->setFlat(true);
    // In the book the letter bar took the focus first; alone here, the
    // button would, and its row would show selected.
    button->setFocusPolicy(Qt::NoFocus);
    before.setCellWidget(1, 4, button);
    before.show();
    QVERIFY(QTest::qWaitForWindowExposed(&before));
    if (hovered) {
        button->setAttribute(Qt::WA_UnderMouse, true);
        QTest::mouseMove(drawn->viewport(), drawn->buttonRect(1, 4).center());
    }
    settle();

    const QRect beforeRect = before.visualRect(before.model()->index(1, 4));
    const QImage beforeCell = before.viewport()->grab(beforeRect).toImage();
    const QRect drawnRect = drawn->visualRect(drawn->model()->index(1, 4));
    const QImage drawnCell = drawn->viewport()->grab(drawnRect).toImage();
    QCOMPARE(drawnCell.size(), beforeCell.size());
    const int pixels = drawnCell.width() * drawnCell.height();
    const int differing = differingPixels(beforeCell, drawnCell);
    QVERIFY2(differing * 100 <= pixels,
             qPrintable(QStringLiteral("%1 of %2 pixels differ").arg(differing).arg(pixels)));
    // The picture, 25 pixels at most each way, in the middle of the cell on
    // the row's own background.
    const QColor background(drawnCell.pixel(1, 1));
    const QRect ink = inkBounds(drawnCell, background);
    QVERIFY(!ink.isEmpty());
    QVERIFY2(ink.width() <= 25 && ink.height() <= 25 && ink.width() >= 15,
             qPrintable(QStringLiteral("picture %1x%2").arg(ink.width()).arg(ink.height())));
    QVERIFY2(qAbs(ink.center().x() - drawnCell.rect().center().x()) <= 2
                 && qAbs(ink.center().y() - drawnCell.rect().center().y()) <= 2,
             qPrintable(QStringLiteral("picture at %1,%2").arg(ink.x()).arg(ink.y())));
    const QRect nextCell = drawn->visualRect(drawn->model()->index(1, 3));
    QCOMPARE(background, QColor(drawn->viewport()->grab(nextCell).toImage().pixel(nextCell.width() - 3, 2)));
}

// The word book's columns stand where they stand whether its rows need the
// scroll bar or not: in the window as drawn, the headers and the delete
// pictures of a short list and of a long one sit at the same places.
void tst_look::wordBookColumnsStayWhenRowsOverflow()
{
    struct Look
    {
        QVector<int> headerLefts;
        QRect deleteInk;
        bool scrolls = false;
    };
    auto lookOf = [this](int words, Look *look) {
        DanCiBen *book = openWordBookOf(words);
        QVERIFY(book);
        auto *view = book->findChild<ListTableView *>(QStringLiteral("listTable"));
        QVERIFY(view);
        QHeaderView *header = view->horizontalHeader();
        for (int column = 0; column < header->count(); ++column)
            look->headerLefts << header->mapTo(book, QPoint(header->sectionViewportPosition(column), 0)).x();
        look->scrolls = view->verticalScrollBar()->maximum() > 0;
        QRect cell;
        const QImage window = grabWithRect(view->viewport(), &cell);
        const QRect deleteCell = view->visualRect(view->model()->index(0, 4)).translated(cell.topLeft());
        const QImage picture = window.copy(deleteCell);
        look->deleteInk = inkBounds(picture, QColor(picture.pixel(1, 1))).translated(deleteCell.topLeft());
        book->close();
        QTRY_VERIFY(!UiState::wordBookWindow);
    };
    Look shortList;
    Look longList;
    lookOf(3, &shortList);
    lookOf(60, &longList);
    QVERIFY(!shortList.scrolls);
    QVERIFY(longList.scrolls);
    QVERIFY(!shortList.deleteInk.isEmpty());
    QCOMPARE(longList.headerLefts, shortList.headerLefts);
    QCOMPARE(longList.deleteInk, shortList.deleteInk);
}

QWidget *tst_look::open(Listed screen, bool sizedByHand)
{
    pointAtPaper(longPaper.testId, longTitle, QStringLiteral("1"), 2);
    ExamSession::section = QStringLiteral("Reading");
    ExamSession::listOrigin = QStringLiteral("test_List");
    QWidget *window = nullptr;
    QToolButton *tab = nullptr;
    switch (screen) {
    case Listed::PaperList: window = createScreen(Screen::PaperList); break;
    case Listed::PracticeVerbal:
    case Listed::PracticePrep:
    case Listed::PracticeQuant:
        window = createScreen(Screen::PracticeList);
        // Each section as its tab shows it, the table built again.
        if (screen == Listed::PracticePrep)
            tab = part<QToolButton>(window, QStringLiteral("writingTab"));
        else if (screen == Listed::PracticeQuant)
            tab = part<QToolButton>(window, QStringLiteral("mathTab"));
        break;
    case Listed::MockReport: window = createScreen(Screen::ScoreReport); break;
    case Listed::PracticeReport:
        ExamSession::testId = readingSet.testId;
        window = createScreen(Screen::PracticeReport);
        break;
    case Listed::MockReview:
        ExamSession::currentScreen = QStringLiteral("test");
        window = createScreen(Screen::Review);
        break;
    case Listed::PracticeReview:
        ExamSession::testId = readingSet.testId;
        ExamSession::currentScreen = QStringLiteral("practice");
        window = createScreen(Screen::PracticeReview);
        break;
    case Listed::MockWrongBook: window = createScreen(Screen::WrongBook); break;
    case Listed::MockCollectBook: window = createScreen(Screen::CollectBook); break;
    case Listed::PracticeWrongBook: window = createScreen(Screen::PracticeWrongBook); break;
    case Listed::PracticeCollectBook: window = createScreen(Screen::PracticeCollectBook); break;
    case Listed::WordBook: window = openWordBook(); break;
    case Listed::SentenceBook: window = openSentenceBook(); break;
    case Listed::WordDrill: window = openWordDrill(); break;
    }
    if (!window)
        return nullptr;
    window->show();
    // A full-window screen fills the screen; a tool window keeps its size.
    if (sizedByHand && window->windowType() != Qt::Tool) {
        window->showNormal();
        settle();
        window->resize(UiState::screenWidth, UiState::screenHeight);
    }
    settle();
    if (tab) {
        tab->click();
        settle();
    }
    return window;
}

namespace {

void addSmallScreenRows(bool wide, bool toolWindows = true)
{
    QTest::addColumn<Listed>("screen");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    const struct
    {
        const char *name;
        Listed screen;
    } screens[] = {
        {"paper list", Listed::PaperList},
        {"practice list, Verbal", Listed::PracticeVerbal},
        {"practice list, Prep", Listed::PracticePrep},
        {"practice list, Quant", Listed::PracticeQuant},
        {"mock-test score report", Listed::MockReport},
        {"practice score report", Listed::PracticeReport},
        {"mock-test review list", Listed::MockReview},
        {"practice review list", Listed::PracticeReview},
        {"mock-test wrong-answer book", Listed::MockWrongBook},
        {"mock-test collection book", Listed::MockCollectBook},
        {"practice wrong-answer book", Listed::PracticeWrongBook},
        {"practice collection book", Listed::PracticeCollectBook},
        {"word book", Listed::WordBook},
        {"sentence book", Listed::SentenceBook},
        {"word drill", Listed::WordDrill},
    };
    for (const auto &row : screens) {
        const bool toolWindow = row.screen == Listed::WordBook || row.screen == Listed::SentenceBook
                                || row.screen == Listed::WordDrill;
        if (toolWindow && !toolWindows)
            continue;
        QTest::newRow(qPrintable(QStringLiteral("%1 at 1024x768").arg(QLatin1String(row.name))))
            << row.screen << 1024 << 768;
        if (wide) {
            QTest::newRow(qPrintable(QStringLiteral("%1 at 1280x720").arg(QLatin1String(row.name))))
                << row.screen << 1280 << 720;
        }
    }
}

} // namespace

void tst_look::smallScreensKeepControlsApart_data()
{
    addSmallScreenRows(true);
}

// No button or tab covers another: a click meant for one reaches it.
void tst_look::smallScreensKeepControlsApart()
{
    QFETCH(Listed, screen);
    QFETCH(int, width);
    QFETCH(int, height);
    useScreenOf(width, height);
    QWidget *window = open(screen);
    QVERIFY(window);
    const QStringList overlapping = overlappingControls(window);
    QVERIFY2(overlapping.isEmpty(), qPrintable(overlapping.join(QStringLiteral(", "))));
}

void tst_look::smallScreensKeepColumnsReachable_data()
{
    addSmallScreenRows(true);
}

// Every column of every table shown can be brought into view, if need be
// with the horizontal scroll bar.
void tst_look::smallScreensKeepColumnsReachable()
{
    QFETCH(Listed, screen);
    QFETCH(int, width);
    QFETCH(int, height);
    useScreenOf(width, height);
    QWidget *window = open(screen);
    QVERIFY(window);
    int tables = 0;
    for (QTableView *table : window->findChildren<QTableView *>()) {
        if (!table->isVisible() || table->window() != window)
            continue;
        ++tables;
        const QStringList lost = unreachableColumns(table);
        QVERIFY2(lost.isEmpty(),
                 qPrintable(table->objectName() + QStringLiteral(": ") + lost.join(QStringLiteral(", "))));
    }
    QCOMPARE(tables > 0, screen != Listed::WordDrill);
}

void tst_look::smallScreensKeepTextColumnsReadable_data()
{
    addSmallScreenRows(true);
}

// The column that takes the width the others leave (a question's text, a
// title) keeps room for the first words of its text, some fifteen
// letters; a table too narrow for that scrolls sideways. Every tab of a
// report is looked at.
void tst_look::smallScreensKeepTextColumnsReadable()
{
    QFETCH(Listed, screen);
    QFETCH(int, width);
    QFETCH(int, height);
    const int readable = 120;
    useScreenOf(width, height);
    QWidget *window = open(screen);
    QVERIFY(window);
    QStringList narrow;
    int columns = 0;
    const auto lookAtTables = [&] {
        for (ListTableView *table : window->findChildren<ListTableView *>()) {
            if (!table->isVisible() || table->window() != window)
                continue;
            columns += table->stretchingColumns().size();
            for (const QString &column : narrowStretchingColumns(table, readable))
                narrow << table->objectName() + QStringLiteral(" ") + column;
        }
    };
    lookAtTables();
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        for (int i = 1; tabs->isVisible() && i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            settle();
            lookAtTables();
        }
    }
    QVERIFY2(narrow.isEmpty(), qPrintable(narrow.join(QStringLiteral(", "))));
    QCOMPARE(columns > 0, screen != Listed::WordDrill);
}

void tst_look::smallScreensCutTextsWithEllipsis_data()
{
    QTest::addColumn<Listed>("screen");
    QTest::addColumn<int>("width");
    // A widget's name, "table:column" (its first row) or "table:headerN".
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("text");
    QTest::newRow("paper title") << Listed::PaperList << 1024 << "paperTable:1" << longTitle;
    QTest::newRow("set title") << Listed::PracticeVerbal << 1024 << "setTable:1" << longSetTitle;
    QTest::newRow("mock-test summary header") << Listed::MockReport << 1024 << "typeTable:header1"
                                              << "Total Question";
    QTest::newRow("mock-test summary last header") << Listed::MockReport << 1024 << "typeTable:header5"
                                                   << "Correct Rate";
    QTest::newRow("practice summary header") << Listed::PracticeReport << 1024 << "typeTable:header5"
                                             << "Correct Rate";
    QTest::newRow("wrong-answer book's long header")
        << Listed::MockWrongBook << 1024 << "bookTable:header1"
        << QStringLiteral("题号（错题本中的题点击<点击查看>按钮后更正错误后自动去除）");
    QTest::newRow("word book's All") << Listed::WordBook << 1024 << "All"
                                     << "All";
    QTest::newRow("word book's W") << Listed::WordBook << 1024 << "W"
                                   << "W";
    QTest::newRow("sentence book's Z") << Listed::SentenceBook << 1024 << "Z"
                                       << "Z";
    // The narrowest screen the full-window screens allow.
    QTest::newRow("word book's W at 800") << Listed::WordBook << 800 << "W"
                                          << "W";
}

// A text that does not fit its room on a small screen ends with "…"
// inside it, never cut through a glyph.
void tst_look::smallScreensCutTextsWithEllipsis()
{
    QFETCH(Listed, screen);
    QFETCH(int, width);
    QFETCH(QString, where);
    QFETCH(QString, text);
    useScreenOf(width, width * 3 / 4);
    QWidget *window = open(screen);
    QVERIFY(window);
    QWidget *drawn = nullptr;
    QRect area;
    const QStringList parts = where.split(QLatin1Char(':'));
    if (parts.size() == 2) {
        auto *table = part<QTableView>(window, parts.at(0));
        QVERIFY(table);
        if (parts.at(1).startsWith(QLatin1String("header"))) {
            QHeaderView *header = table->horizontalHeader();
            const int column = parts.at(1).mid(6).toInt();
            table->scrollTo(table->model()->index(0, column));
            settle();
            drawn = header->viewport();
            area = QRect(header->sectionViewportPosition(column), 0, header->sectionSize(column),
                         header->height());
        } else {
            const QModelIndex firstRow = table->model()->index(0, parts.at(1).toInt());
            QCOMPARE(firstRow.data().toString(), text);
            drawn = table->viewport();
            area = table->visualRect(firstRow);
        }
    } else {
        drawn = part<QWidget>(window, where);
        QVERIFY(drawn);
        QVERIFY(drawn->isVisible());
        area = drawn->rect();
    }
    const QString fault = cutTextFault(text, drawnTexts(drawn), area);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void tst_look::backButtonsLeaveWordmarkClear_data()
{
    QTest::addColumn<Listed>("screen");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("wordmark"); // the practice list's banner has none: its tabs stand there
    const struct
    {
        const char *name;
        Listed screen;
        bool wordmark;
    } screens[] = {
        {"paper list", Listed::PaperList, true},
        {"practice list", Listed::PracticeVerbal, false},
        {"review list", Listed::MockReview, true},
        {"practice review list", Listed::PracticeReview, true},
        {"wrong-answer book", Listed::MockWrongBook, true},
        {"collection book", Listed::MockCollectBook, true},
        {"practice wrong-answer book", Listed::PracticeWrongBook, true},
        {"practice collection book", Listed::PracticeCollectBook, true},
    };
    const QSize sizes[] = {{800, 600}, {1024, 768}, {1366, 768}};
    for (const auto &shown : screens) {
        for (const QSize &size : sizes) {
            QTest::addRow("%s at %dx%d", shown.name, size.width(), size.height())
                << shown.screen << size.width() << size.height() << shown.wordmark;
        }
    }
}

// The back button at the left end of a banner covers nothing of its
// picture but the plain shading: the "ZELK" wordmark stands clear of it.
void tst_look::backButtonsLeaveWordmarkClear()
{
    QFETCH(Listed, screen);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, wordmark);
    useScreenOf(width, height);
    QWidget *window = open(screen);
    QVERIFY(window);
    auto *back = part<QPushButton>(window, QStringLiteral("backButton"));
    QVERIFY(back && back->isVisible());
    const QRect button(back->mapTo(window, QPoint(0, 0)), back->size());
    QVERIFY(button.bottom() < 100);
    const int bannerWidth = UiState::screenWidth;
    const QRect mark(ListTable::kBannerWordmark.left() * bannerWidth / ListTable::kBannerPictureWidth,
                     ListTable::kBannerWordmark.top(),
                     ListTable::kBannerWordmark.width() * bannerWidth / ListTable::kBannerPictureWidth + 1,
                     ListTable::kBannerWordmark.height());
    QVERIFY(!button.intersects(mark));

    back->hide();
    const QImage image = window->grab().toImage();
    back->show();
    // Under the button every column of the banner has one colour.
    for (int x = button.left(); x <= button.right(); ++x) {
        const QColor top(image.pixel(x, button.top()));
        for (int y = button.top(); y <= button.bottom(); ++y) {
            const QColor here(image.pixel(x, y));
            QVERIFY2(qAbs(here.red() - top.red()) + qAbs(here.green() - top.green())
                             + qAbs(here.blue() - top.blue())
                         <= 6,
                     qPrintable(QStringLiteral("at %1, %2").arg(x).arg(y)));
        }
    }
    // ...and the wordmark is drawn where its place in the picture says.
    if (!wordmark)
        return;
    int white = 0;
    for (int y = mark.top(); y <= mark.bottom(); ++y) {
        for (int x = mark.left(); x <= mark.right(); ++x)
            white += QColor(image.pixel(x, y)).lightness() > 220;
    }
    QVERIFY2(white > mark.width() * mark.height() / 8, qPrintable(QString::number(white)));
}

void tst_look::fullWindowScreensCoverTheScreen_data()
{
    addSmallScreenRows(true, false);
}

// A full-window screen asks to be maximised, which only a window manager
// does; without one it shows at its own geometry, which must cover the
// screen its content is laid out for, every column in reach.
void tst_look::fullWindowScreensCoverTheScreen()
{
    QFETCH(Listed, screen);
    QFETCH(int, width);
    QFETCH(int, height);
    useScreenOf(width, height);
    QWidget *window = open(screen, false);
    QVERIFY(window);
    QVERIFY(window->windowState() & Qt::WindowMaximized);
    const QRect own = window->normalGeometry();
    QVERIFY2(own.width() >= UiState::screenWidth && own.height() >= UiState::screenHeight,
             qPrintable(rectText(own)));
    // What is left where no window manager maximised the window.
    window->showNormal();
    settle();
    QCOMPARE(window->geometry().size(), own.size());
    const QStringList past = widgetsPastWindowEdge(window);
    QVERIFY2(past.isEmpty(), qPrintable(past.join(QStringLiteral(", "))));
    for (QTableView *table : window->findChildren<QTableView *>()) {
        if (!table->isVisible() || table->window() != window)
            continue;
        const QStringList lost = unreachableColumns(table);
        QVERIFY2(lost.isEmpty(),
                 qPrintable(table->objectName() + QStringLiteral(": ") + lost.join(QStringLiteral(", "))));
    }
}

void tst_look::bookTitlesKeepTheirQuestionNumber_data()
{
    QTest::addColumn<Listed>("screen");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("title");
    const struct
    {
        const char *name;
        Listed screen;
        bool practice;
        int question;
    } books[] = {
        {"practice wrong-answer book", Listed::PracticeWrongBook, true, 3},
        {"practice collection book", Listed::PracticeCollectBook, true, 3},
        {"mock-test wrong-answer book", Listed::MockWrongBook, false, 60},
        {"mock-test collection book", Listed::MockCollectBook, false, 60},
    };
    for (const auto &book : books) {
        const QString title =
            QStringLiteral("%1  第%2题").arg(book.practice ? longSetTitle : longTitle).arg(book.question);
        for (const int width : {1024, 1280}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 at %2").arg(QLatin1String(book.name)).arg(width)))
                << book.screen << width << title;
        }
    }
}

// The rows of a book share their set's or paper's name; what tells them
// apart is the question number at the end, which a cut title keeps.
void tst_look::bookTitlesKeepTheirQuestionNumber()
{
    QFETCH(Listed, screen);
    QFETCH(int, width);
    QFETCH(QString, title);
    useScreenOf(width, width * 3 / 4);
    QWidget *window = open(screen);
    QVERIFY(window);
    auto *table = part<QTableView>(window, QStringLiteral("bookTable"));
    QVERIFY(table);
    const QModelIndex cell = table->model()->index(0, 1);
    QCOMPARE(cell.data().toString(), title);
    const QRect area = table->visualRect(cell);
    QStringList shown;
    for (const DrawnText &line : drawnTexts(table->viewport())) {
        if (area.intersects(line.rect.toAlignedRect()))
            shown << line.text;
    }
    QCOMPARE(shown.size(), 1);
    const QString drawn = shown.first();
    const QString number = title.mid(title.lastIndexOf(QLatin1Char(' ')) + 1);
    QVERIFY2(drawn.endsWith(number), qPrintable(drawn));
    const int cut = drawn.indexOf(QChar(0x2026));
    if (cut < 0) {
        QCOMPARE(drawn, title);
    } else {
        QVERIFY2(cut > 0 && title.startsWith(drawn.left(cut)), qPrintable(drawn));
        QVERIFY2(title.endsWith(drawn.mid(cut + 1)), qPrintable(drawn));
    }
}

void tst_look::errorReportPromptWraps_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("1024x768") << 1024 << 768;
    QTest::newRow("1280x720") << 1280 << 720;
    QTest::newRow("1366x768") << 1366 << 768;
}

// The form is a fraction of the screen wide: its prompt for the contact
// numbers wraps inside it rather than losing both ends, and nothing else
// reaches past its edges.
void tst_look::errorReportPromptWraps()
{
    QFETCH(int, width);
    QFETCH(int, height);
    useScreenOf(width, height);
    QWidget host;
    host.show();
    QPointer<ErrorReportForm> form;
    ErrorReportForm::open(&host, ErrorReport::Host::PracticeRunner, form);
    QVERIFY(form);
    QVERIFY(QTest::qWaitForWindowExposed(form));
    settle();
    QCOMPARE(form->width(), int(UiState::screenWidth / 2.3));
    const QStringList past = widgetsPastWindowEdge(form);
    QVERIFY2(past.isEmpty(), qPrintable(past.join(QStringLiteral(", "))));
    QLabel *prompt = nullptr;
    for (QLabel *label : form->findChildren<QLabel *>()) {
        if (label->text().startsWith(QStringLiteral("您希望收到")))
            prompt = label;
    }
    QVERIFY(prompt);
    QString shown;
    const QRectF room = QRectF(prompt->rect()).adjusted(-0.5, -0.5, 0.5, 0.5);
    for (const DrawnText &line : drawnTexts(prompt)) {
        // Side to side: a CJK fallback glyph may stand a pixel above its line.
        QVERIFY2(line.rect.left() >= room.left() && line.rect.right() <= room.right(),
                 qPrintable(QStringLiteral("\"%1\" drawn at %2..%3 in 0..%4")
                                .arg(line.text)
                                .arg(line.rect.left())
                                .arg(line.rect.right())
                                .arg(prompt->width())));
        shown += line.text;
    }
    QCOMPARE(shown, prompt->text());
    delete form.data();
}

void tst_look::fontDialogHoldsItsDropDowns_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // Whether the screen's share (a third of its width) holds the content.
    QTest::addColumn<bool>("shareHolds");
    QTest::newRow("1024x768") << 1024 << 768 << false;
    QTest::newRow("1280x720") << 1280 << 720 << true;
    QTest::newRow("1366x768") << 1366 << 768 << true;
    QTest::newRow("1920x1080") << 1920 << 1080 << true;
}

// The reading-font dialog keeps its share of the screen where that holds
// its drop-downs and their captions; where it does not, it is as wide as
// they need, never cutting their arrows off.
void tst_look::fontDialogHoldsItsDropDowns()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, shareHolds);
    useScreenOf(width, height);
    const QSize share(int(UiState::screenWidth / 3.1), int(UiState::screenHeight / 3.5));
    QWidget host;
    QPointer<ReadingFontDialog> dialog;
    QSize size;
    QStringList past;
    DialogDriver driver;
    driver.run([&](QWidget *shown) {
        settle();
        size = shown->size();
        past = widgetsPastWindowEdge(shown);
        shown->close();
    });
    ReadingFontDialog::run(
        &host, [] { return QList<QWidget *>(); }, dialog);
    QVERIFY(driver.hasHandled());
    QVERIFY2(past.isEmpty(), qPrintable(past.join(QStringLiteral(", "))));
    if (shareHolds) {
        QCOMPARE(size, share);
    } else {
        QVERIFY(size.width() > share.width());
        QCOMPARE(size.height(), share.height());
    }
}

void tst_look::practiceViewerFitsSmallScreens_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("1024x768") << 1024 << 768;
    QTest::newRow("1280x720") << 1280 << 720;
}

// The practice analysis viewer at the size it gives itself where nothing
// maximises it: its tool bar, panes and buttons inside the window, none
// over another.
void tst_look::practiceViewerFitsSmallScreens()
{
    QFETCH(int, width);
    QFETCH(int, height);
    useScreenOf(width, height);
    QWidget *window = screenOpener(Screen::PracticeViewer, true)();
    QVERIFY(window);
    window->showNormal();
    settle();
    QVERIFY2(window->width() >= UiState::screenWidth && window->height() >= UiState::screenHeight,
             qPrintable(rectText(window->geometry())));
    const QStringList past = widgetsPastWindowEdge(window);
    QVERIFY2(past.isEmpty(), qPrintable(past.join(QStringLiteral(", "))));
    const QStringList overlapping = overlappingControls(window);
    QVERIFY2(overlapping.isEmpty(), qPrintable(overlapping.join(QStringLiteral(", "))));
}

WindowOpener tst_look::screenOpener(Screen screen, bool practiceSet, int position)
{
    return [this, screen, practiceSet, position] {
        pointSessionAt(practiceSet, position);
        QWidget *window = createScreen(screen);
        window->show();
        return window;
    };
}

void tst_look::pointSessionAt(bool practiceSet, int position)
{
    pointAtPaper(practiceSet ? readingSet.testId : longPaper.testId, QStringLiteral("Paper"),
                 QStringLiteral("1"), position);
    ExamSession::listOrigin = practiceSet ? QStringLiteral("practice_List") : QStringLiteral("test_List");
    ExamSession::currentScreen.clear();
    ExamSession::browseMode = 0;
    ExamSession::clockSeconds = 1799;
    if (practiceSet) {
        ExamSession::section = QStringLiteral("Reading");
        ExamSession::questionNumber = 1;
    }
}

void tst_look::picturesMadeOnce_data()
{
    QTest::addColumn<WindowOpener>("openWindow");
    QTest::newRow("home") << WindowOpener([] { return openHome(); });
    QTest::newRow("paper list") << screenOpener(Screen::PaperList, false);
    QTest::newRow("order choice") << screenOpener(Screen::OrderChoice, false);
    QTest::newRow("instructions") << screenOpener(Screen::Instructions, false);
    QTest::newRow("runner") << screenOpener(Screen::Runner, false, 2);
    QTest::newRow("essay") << screenOpener(Screen::Essay, false);
    QTest::newRow("score report") << screenOpener(Screen::ScoreReport, false);
    QTest::newRow("review list") << screenOpener(Screen::Review, false);
    QTest::newRow("analysis viewer") << screenOpener(Screen::AnalysisViewer, false, 2);
    QTest::newRow("wrong-answer book") << screenOpener(Screen::WrongBook, false);
    QTest::newRow("collection book") << screenOpener(Screen::CollectBook, false);
    QTest::newRow("practice list") << screenOpener(Screen::PracticeList, true);
    QTest::newRow("practice runner") << screenOpener(Screen::PracticeRunner, true);
    QTest::newRow("practice report") << screenOpener(Screen::PracticeReport, true);
    QTest::newRow("practice review") << screenOpener(Screen::PracticeReview, true);
    QTest::newRow("practice viewer") << screenOpener(Screen::PracticeViewer, true);
    QTest::newRow("practice wrong-answer book") << screenOpener(Screen::PracticeWrongBook, true);
    QTest::newRow("practice collection book") << screenOpener(Screen::PracticeCollectBook, true);
    QTest::newRow("message box") << WindowOpener([] {
        auto *box = new frmMessageBox;
        box->setStyleSheet(UiState::styleSheet);
        box->setTextAndKind(QStringLiteral("确定删除此套题目的做题记录重新做题？"), 1);
        box->show();
        return box;
    });
    QTest::newRow("calculator") << WindowOpener([] {
        auto *calculator = new Calculator(nullptr);
        calculator->show();
        return calculator;
    });
}

// Fifty papers open the same screens fifty times: a picture made anew each
// time would stay behind in Qt's pixmap cache with every one of them.
void tst_look::picturesMadeOnce()
{
    QFETCH(WindowOpener, openWindow);
    QHash<qint64, QString> first;
    for (int round = 0; round < 2; ++round) {
        QWidget *window = openWindow();
        settle();
        window->grab(); // draws every picture it shows
        const QHash<qint64, QString> shown = shownPictures();
        QVERIFY(!shown.isEmpty());
        if (round == 0) {
            first = shown;
        } else {
            QStringList madeAgain;
            for (auto it = shown.constBegin(); it != shown.constEnd(); ++it) {
                if (!first.contains(it.key()))
                    madeAgain << it.value();
            }
            madeAgain.sort();
            QVERIFY2(madeAgain.isEmpty(), qPrintable(madeAgain.join(QLatin1String(", "))));
        }
        closeEveryScreen();
    }
}

namespace {

// Shows `window` as a screen shows without a window manager: nothing
// maximises it, so it keeps the size it gives itself.
void showWithoutWindowManager(QWidget *window)
{
    window->setWindowState(window->windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    window->show();
    settle();
}

// The home screen as the program opens it on a screen of `screen`'s size
// (it sizes itself from the screen, not from the size the other screens
// are given), shown without a window manager. It covers that whole screen
// (the others the size they are laid out for).
SweepOpener sweptHome(const QSize &screen)
{
    return [screen](const LookAt &look) {
        const PrimaryScreenSize screenSize(screen);
        QVERIFY(screenSize.isValid());
        MainWindow *home = openHome();
        showWithoutWindowManager(home);
        QCOMPARE(UiState::screenWidth, screen.width()); // laid out for this screen
        const QString fill = fullWindowFault(home, screen);
        QVERIFY2(fill.isEmpty(), qPrintable(fill));
        look(home);
        // Gone before the screen takes its own size again.
        delete home;
    };
}

// The last visible top-level window that inherits `className`, or null.
QWidget *visibleWindowOf(const char *className)
{
    QWidget *found = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->inherits(className))
            found = widget;
    }
    return found;
}

// The questions of the demo bank's first paper that make its Integrated
// Reasoning section, with their layouts.
const struct
{
    int qNumber;
    const char *layout;
} demoIrQuestions[] = {
    {2, "IR-05"}, {3, "IR-04"}, {4, "IR-RC-01"},  {5, "IR-RC-02"},  {6, "IR-03"},  {7, "IR-06"},
    {8, "IR-05"}, {9, "IR-04"}, {10, "IR-RC-01"}, {11, "IR-RC-02"}, {12, "IR-03"}, {13, "IR-06"},
};

} // namespace

SweepOpener tst_look::sweptScreen(Screen screen, bool practiceSet, int position)
{
    return [this, screen, practiceSet, position](const LookAt &look) {
        pointSessionAt(practiceSet, position);
        if (screen == Screen::Review || screen == Screen::PracticeReview)
            ExamSession::currentScreen = practiceSet ? QStringLiteral("practice") : QStringLiteral("test");
        QWidget *window = createScreen(screen);
        showWithoutWindowManager(window);
        look(window);
    };
}

SweepOpener tst_look::sweptDemoQuestion(int qNumber, bool analysis, bool secondSource, int paper)
{
    return [this, qNumber, analysis, secondSource, paper](const LookAt &look) {
        AppConfig::recordDbPath = QuestionBankBuilder::databasePath(demoFolder);
        AppConfig::appDir = demoFolder;
        pointAtPaper(paper, QStringLiteral("ZELK Mock Test %1").arg(paper, 2, 10, QLatin1Char('0')),
                     QStringLiteral("1"), qNumber);
        ExamSession::listOrigin = QStringLiteral("test_List");
        ExamSession::currentScreen.clear();
        ExamSession::browseMode = 0;
        ExamSession::clockSeconds = 1799;
        QWidget *window = createScreen(analysis ? Screen::AnalysisViewer : Screen::Runner);
        showWithoutWindowManager(window);
        if (secondSource) {
            auto *tab = part<QPushButton>(window, QStringLiteral("sourceTab2"));
            QVERIFY(tab && tab->isVisible());
            tab->click();
            settle();
        }
        look(window);
    };
}

SweepOpener tst_look::sweptDemoWalk(int qNumber)
{
    return [this, qNumber](const LookAt &look) {
        AppConfig::recordDbPath = QuestionBankBuilder::databasePath(demoFolder);
        AppConfig::appDir = demoFolder;
        pointAtPaper(1, QStringLiteral("ZELK Mock Test 01"), QStringLiteral("1"), 2);
        ExamSession::listOrigin = QStringLiteral("test_List");
        ExamSession::currentScreen.clear();
        ExamSession::browseMode = 0;
        ExamSession::clockSeconds = 1799;
        QWidget *runner = createScreen(Screen::Runner);
        showWithoutWindowManager(runner);
        while (ExamSession::questionNumber < qNumber) {
            const int before = ExamSession::questionNumber;
            PaperDriver::answerQuestion(runner);
            DialogDriver confirmation;
            confirmation.clickButton(QStringLiteral("YES"));
            part<QPushButton>(runner, QStringLiteral("nextButton"))->click();
            QVERIFY2(confirmation.hasHandled() && !confirmation.hasFailed(),
                     qPrintable(confirmation.failure()));
            QCOMPARE(ExamSession::questionNumber, before + 1);
            settle();
        }
        look(runner);
    };
}

SweepOpener tst_look::sweptFromPracticeRunner(const QString &buttonName, const char *windowClass, bool modal)
{
    return [this, buttonName, windowClass, modal](const LookAt &look) {
        pointSessionAt(true, 1);
        QWidget *runner = createScreen(Screen::PracticeRunner);
        showWithoutWindowManager(runner);
        auto *button = part<QPushButton>(runner, buttonName);
        QVERIFY(button);
        if (modal) {
            DialogDriver driver;
            driver.run([&look](QWidget *dialog) {
                look(dialog);
                dialog->close();
            });
            button->click();
            QVERIFY2(driver.hasHandled() && !driver.hasFailed(), qPrintable(driver.failure()));
            QCOMPARE(driver.dialogClass(), QString::fromLatin1(windowClass));
            return;
        }
        button->click();
        settle();
        QWidget *window = visibleWindowOf(windowClass);
        QVERIFY2(window, windowClass);
        look(window);
    };
}

SweepOpener tst_look::sweptExamHelp(Screen screen, int position)
{
    return [this, screen, position](const LookAt &look) {
        pointSessionAt(false, position);
        QWidget *window = createScreen(screen);
        showWithoutWindowManager(window);
        auto *help = part<QPushButton>(window, QStringLiteral("helpButton"));
        QVERIFY(help && help->isVisible());
        DialogDriver driver;
        driver.run([&look](QWidget *dialog) {
            look(dialog);
            dialog->close();
        });
        help->click();
        QVERIFY2(driver.hasHandled() && !driver.hasFailed(), qPrintable(driver.failure()));
        QCOMPARE(driver.dialogObjectName(), QStringLiteral("helpDialog"));
    };
}

void tst_look::smallScreensPassTheLookChecks_data()
{
    QTest::addColumn<SweepOpener>("openWindow");
    QTest::addColumn<bool>("fullWindow");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QList<QPair<QString, SweepOpener>> fullWindows{
        {"paper list", sweptScreen(Screen::PaperList, false)},
        {"order choice", sweptScreen(Screen::OrderChoice, false)},
        {"instructions", sweptScreen(Screen::Instructions, false)},
        {"runner, Quant", sweptScreen(Screen::Runner, false, 14)},
        {"runner, Verbal", sweptScreen(Screen::Runner, false, 45)},
        {"essay", sweptScreen(Screen::Essay, false)},
        {"score report", sweptScreen(Screen::ScoreReport, false)},
        {"review list", sweptScreen(Screen::Review, false)},
        {"analysis viewer, Verbal", sweptScreen(Screen::AnalysisViewer, false, 45)},
        {"wrong-answer book", sweptScreen(Screen::WrongBook, false)},
        {"collection book", sweptScreen(Screen::CollectBook, false)},
        {"practice list", sweptScreen(Screen::PracticeList, true)},
        {"practice runner", sweptScreen(Screen::PracticeRunner, true)},
        {"practice report", sweptScreen(Screen::PracticeReport, true)},
        {"practice review", sweptScreen(Screen::PracticeReview, true)},
        {"practice viewer", sweptScreen(Screen::PracticeViewer, true)},
        {"practice wrong-answer book", sweptScreen(Screen::PracticeWrongBook, true)},
        {"practice collection book", sweptScreen(Screen::PracticeCollectBook, true)},
    };
    for (const auto &question : demoIrQuestions) {
        fullWindows << qMakePair(QStringLiteral("runner, Integrated Reasoning %1 of 12 (%2)")
                                     .arg(question.qNumber - 1)
                                     .arg(QLatin1String(question.layout)),
                                 sweptDemoQuestion(question.qNumber, false));
    }
    for (const auto &question : demoIrQuestions) {
        if (question.qNumber > 2)
            fullWindows << qMakePair(QStringLiteral(
                                         "runner, Integrated Reasoning %1 of 12 (%2), walked from 1")
                                         .arg(question.qNumber - 1)
                                         .arg(QLatin1String(question.layout)),
                                     sweptDemoWalk(question.qNumber));
    }
    fullWindows << qMakePair(QStringLiteral("runner, Integrated Reasoning 3 of 12, second source"),
                             sweptDemoQuestion(4, false, true));
    fullWindows << qMakePair(QStringLiteral("runner, Integrated Reasoning 9 of 12, second source"),
                             sweptDemoQuestion(10, false, true));
    // The analysis viewer shows the same layouts with the analysis below.
    fullWindows << qMakePair(QStringLiteral("analysis viewer, Integrated Reasoning 2 of 12 (IR-04)"),
                             sweptDemoQuestion(3, true));
    fullWindows << qMakePair(QStringLiteral("analysis viewer, Integrated Reasoning 9 of 12 (IR-RC-01)"),
                             sweptDemoQuestion(10, true));
    const QList<QPair<QString, SweepOpener>> toolWindows{
        {"error-report form", sweptFromPracticeRunner("fankuiButton", "ErrorReportForm", false)},
        {"reading-font dialog", sweptFromPracticeRunner("zitiButton", "ReadingFontDialog", true)},
        {"note window", sweptFromPracticeRunner("noteButton", "QuestionNoteDialog", false)},
        {"word book", sweptFromPracticeRunner("shengcibenButton", "DanCiBen", false)},
        {"sentence book", sweptFromPracticeRunner("juzibenButton", "JuZiBen_Widget", false)},
        {"dictionary", sweptFromPracticeRunner("zidianButton", "Dictionary", false)},
        {"calculator", sweptFromPracticeRunner("calculatorButton", "Calculator", true)},
        {"word drill",
         [](const LookAt &look) {
             QWidget *drill = openWordDrill();
             QVERIFY(drill);
             settle();
             look(drill);
         }},
        {"message box",
         [](const LookAt &look) {
             auto *box = new frmMessageBox;
             box->setStyleSheet(UiState::styleSheet);
             box->setTextAndKind(QStringLiteral("确定删除此套题目的做题记录重新做题？"), 1);
             box->show();
             settle();
             look(box);
         }},
        {"order choice's help", sweptExamHelp(Screen::OrderChoice, 1)},
        {"instructions' help", sweptExamHelp(Screen::Instructions, 1)},
        {"runner's help", sweptExamHelp(Screen::Runner, 14)},
        {"essay's help", sweptExamHelp(Screen::Essay, 1)},
    };
    for (const QSize &screen : {QSize(1024, 768), QSize(1280, 720)}) {
        const QString size = QStringLiteral(" at %1x%2").arg(screen.width()).arg(screen.height());
        // Full-window, but checked against the screen it sizes itself from.
        QTest::newRow(qPrintable(QStringLiteral("home screen") + size))
            << sweptHome(screen) << false << screen.width() << screen.height();
        for (const auto &row : fullWindows)
            QTest::newRow(qPrintable(row.first + size))
                << row.second << true << screen.width() << screen.height();
        for (const auto &row : toolWindows)
            QTest::newRow(qPrintable(row.first + size))
                << row.second << false << screen.width() << screen.height();
    }
}

// Every screen and tool window at the small screens' sizes, without a
// window manager: a full-window screen fills the screen, nothing lies past
// the window's edge, prose wraps in its pane and shows every line (or
// scrolls), and a caption that does not fit ends with "…".
void tst_look::smallScreensPassTheLookChecks()
{
    QFETCH(SweepOpener, openWindow);
    QFETCH(bool, fullWindow);
    QFETCH(int, width);
    QFETCH(int, height);
    useScreenOf(width, height);
    QString fill;
    QStringList past;
    QStringList sideways;
    QStringList cut;
    QStringList cutShort;
    bool looked = false;
    openWindow([&](QWidget *window) {
        looked = true;
        if (fullWindow)
            fill = fullWindowFault(window, QSize(UiState::screenWidth, UiState::screenHeight));
        past = widgetsPastWindowEdge(window);
        sideways = proseScrollingSideways(window);
        cut = captionsCutWithoutEllipsis(window);
        cutShort = proseCutShort(window);
    });
    if (QTest::currentTestFailed())
        return;
    QVERIFY(looked);
    const QString separator = QStringLiteral("; ");
    QVERIFY2(fill.isEmpty(), qPrintable(fill));
    QVERIFY2(past.isEmpty(), qPrintable(past.join(separator)));
    QVERIFY2(sideways.isEmpty(), qPrintable(sideways.join(separator)));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(separator)));
    QVERIFY2(cutShort.isEmpty(), qPrintable(cutShort.join(separator)));
}

namespace {

// A shown top-level window of `size` holding what `fill` puts in it.
WindowOpener plantedWindow(const QSize &size, const std::function<void(QWidget *)> &fill)
{
    return [size, fill] {
        auto *window = new QWidget;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setFixedSize(size);
        fill(window);
        window->show();
        settle();
        return window;
    };
}

QPushButton *plantedButton(QWidget *parent, const QString &name, const QString &text, const QRect &rect)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(rect);
    return button;
}

// A scroll area over the whole window holding a wrapping label and, when
// `wide`, a widget no narrower than 500 pixels below it.
void fillPane(QWidget *window, bool wide)
{
    auto *area = new QScrollArea(window);
    area->setObjectName(QStringLiteral("passagePane"));
    area->setGeometry(window->rect());
    area->setWidgetResizable(true);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    auto *prose =
        new QLabel(QStringLiteral("Attendance rose sharply in the third quarter, when the shipwreck "
                                  "exhibition opened."));
    prose->setWordWrap(true);
    column->addWidget(prose);
    if (wide) {
        auto *strip = new QWidget;
        strip->setMinimumWidth(500);
        column->addWidget(strip);
    }
    area->setWidget(content);
}

// A table of one column, `width` wide, under the heading "Fuel (L per 100 km)".
void fillTable(QWidget *window, int width, Qt::TextElideMode elide)
{
    auto *table = new QTableWidget(1, 2, window);
    table->setObjectName(QStringLiteral("dataTable"));
    table->setGeometry(window->rect());
    table->setHorizontalHeaderLabels({QStringLiteral("Fuel (L per 100 km)"), QStringLiteral("Van")});
    table->horizontalHeader()->setTextElideMode(elide);
    table->setColumnWidth(0, width);
}

// A wrapping label of three lines or more, 180 pixels wide, 30 high; in a
// scroll area over the window when `scrolls` (it then takes its height).
void fillSqueezedProse(QWidget *window, bool scrolls)
{
    auto *prose =
        new QLabel(QStringLiteral("Click the clock at the top right to show or hide the timer, and the "
                                  "folder beside it to show or hide the question number."));
    prose->setObjectName(QStringLiteral("helpText"));
    prose->setWordWrap(true);
    if (!scrolls) {
        prose->setParent(window);
        prose->setGeometry(10, 10, 180, 30);
        return;
    }
    auto *area = new QScrollArea(window);
    area->setGeometry(10, 10, 180, 60);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(prose);
}

// A table of two columns, `first` and `second` pixels wide, over the
// window: "V-01" and "Engineering" in its one row.
void fillCells(QWidget *window, int first, int second, Qt::ScrollBarPolicy sideways)
{
    auto *table = new QTableWidget(1, 2, window);
    table->setObjectName(QStringLiteral("dataTable"));
    table->setGeometry(window->rect());
    table->setHorizontalScrollBarPolicy(sideways);
    table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("V-01")));
    table->setItem(0, 1, new QTableWidgetItem(QStringLiteral("Engineering")));
    table->setColumnWidth(0, first);
    table->setColumnWidth(1, second);
}

QStringList cellFaults(QWidget *window)
{
    return cellsNotWhole(window->findChild<QTableView *>());
}

// YES and NO in `sheet` on a window of `ground`, the keyboard focus on NO,
// the window active.
WindowOpener focusedButtonWindow(const QString &sheet,
                                 const QString &ground = QStringLiteral("rgb(0 , 107 , 169)"))
{
    return [sheet, ground] {
        QWidget *window = plantedWindow({200, 100}, [sheet, ground](QWidget *w) {
            plantedButton(w, "yesButton", "YES", {20, 30, 70, 30})->setStyleSheet(sheet);
            plantedButton(w, "noButton", "NO", {110, 30, 70, 30})->setStyleSheet(sheet);
            w->setStyleSheet(QStringLiteral("background-color:%1;").arg(ground));
        })();
        window->activateWindow();
        if (QTest::qWaitForWindowActive(window))
            window->findChild<QPushButton *>(QStringLiteral("noButton"))->setFocus(Qt::TabFocusReason);
        settle();
        return window;
    };
}

QStringList focusFaults(QWidget *window)
{
    const QString fault = focusUnmarked(window);
    return fault.isEmpty() ? QStringList() : QStringList{fault};
}

// A window with two fields in `sheet`, a third field or box `last` after
// them, active, with the keys in the first field.
WindowOpener tabbedFieldsWindow(const QString &sheet, QWidget *(*last)(QWidget *))
{
    return [sheet, last] {
        QWidget *window = plantedWindow({300, 200}, [sheet, last](QWidget *w) {
            w->setStyleSheet(QStringLiteral("background-color: white;"));
            for (int i = 0; i < 2; ++i) {
                auto *field = new QLineEdit(w);
                field->setObjectName(QStringLiteral("field%1").arg(i + 1));
                field->setGeometry(20, 20 + 40 * i, 200, 30);
                field->setStyleSheet(sheet);
            }
            last(w)->setGeometry(20, 100, 200, 80);
        })();
        window->activateWindow();
        if (QTest::qWaitForWindowActive(window))
            window->findChild<QLineEdit *>(QStringLiteral("field1"))->setFocus(Qt::TabFocusReason);
        settle();
        return window;
    };
}

QStringList windowFillFaults(QWidget *window)
{
    const QString fault = fullWindowFault(window, QSize(300, 200));
    return fault.isEmpty() ? QStringList() : QStringList{fault};
}

} // namespace

void tst_look::lookChecksFindTheirFault_data()
{
    QTest::addColumn<WindowOpener>("window");
    QTest::addColumn<LookCheck>("check");
    // What the check's report names; empty when it finds nothing.
    QTest::addColumn<QString>("named");
    const LookCheck pastEdge = widgetsPastWindowEdge;
    const LookCheck sideways = proseScrollingSideways;
    const LookCheck captions = captionsCutWithoutEllipsis;
    const QString caption = QStringLiteral("Visitor figures");

    QTest::newRow("a button past the edge") << plantedWindow({200, 100}, [](QWidget *w) {
        plantedButton(w, "farButton", "Next", {150, 10, 100, 30});
    }) << pastEdge << "QPushButton farButton at 150,10 100x30";
    QTest::newRow("a button inside") << plantedWindow({200, 100}, [](QWidget *w) {
        plantedButton(w, "nearButton", "Next", {90, 10, 100, 30});
    }) << pastEdge << "";
    QTest::newRow("a plain container past the edge, its button inside") << WindowOpener(
        plantedWindow({200, 100}, [](QWidget *w) {
            auto *container = new QWidget(w);
            container->setGeometry(0, 0, 260, 100);
            plantedButton(container, "nearButton", "Next", {90, 10, 100, 30});
        })) << pastEdge << "";
    QTest::newRow("a button past the edge in a plain container") << WindowOpener(
        plantedWindow({200, 100}, [](QWidget *w) {
            auto *container = new QWidget(w);
            container->setGeometry(0, 0, 260, 100);
            plantedButton(container, "farButton", "Next", {150, 10, 100, 30});
        })) << pastEdge << "QPushButton farButton at 150,10 100x30";
    QTest::newRow("content a scroll area scrolls")
        << plantedWindow({200, 100}, [](QWidget *w) { fillPane(w, true); }) << pastEdge << "";
    QTest::newRow("prose in a pane that scrolls sideways")
        << plantedWindow({200, 100}, [](QWidget *w) { fillPane(w, true); }) << sideways
        << "QScrollArea passagePane at 0,0 200x100 shows a sideways scroll bar";
    QTest::newRow("prose wrapped in its pane")
        << plantedWindow({200, 100}, [](QWidget *w) { fillPane(w, false); }) << sideways << "";
    QTest::newRow("a text view that does not wrap") << plantedWindow({200, 100}, [](QWidget *w) {
        auto *view = new QTextEdit(w);
        view->setObjectName(QStringLiteral("passageView"));
        view->setGeometry(w->rect());
        view->setLineWrapMode(QTextEdit::NoWrap);
        view->setPlainText(QStringLiteral("Keeping the building open one extra evening "
                                          "costs about $2,500 in staff and energy."));
    }) << sideways << "QTextEdit passageView";
    QTest::newRow("a table that scrolls sideways")
        << plantedWindow({200, 100}, [](QWidget *w) { fillTable(w, 400, Qt::ElideRight); }) << sideways << "";
    QTest::newRow("a window smaller than the screen")
        << plantedWindow({300, 150}, [](QWidget *) {}) << LookCheck(windowFillFaults)
        << "is 300x150 on a screen of 300x200";
    QTest::newRow("a window the screen's size")
        << plantedWindow({300, 200}, [](QWidget *) {}) << LookCheck(windowFillFaults) << "";
    QTest::newRow("a caption cut through a glyph") << plantedWindow({200, 100}, [caption](QWidget *w) {
        plantedButton(w, "sourceTab2", caption, {10, 10, 50, 30});
    }) << captions << "QPushButton sourceTab2: \"Visitor figures\"";
    QTest::newRow("a caption cut with an ellipsis") << plantedWindow({200, 100}, [caption](QWidget *w) {
        QPushButton *tab = plantedButton(w, "sourceTab2", QString(), {10, 10, 100, 30});
        tab->setText(tab->fontMetrics().elidedText(caption, Qt::ElideRight, 60));
    }) << captions << "";
    QTest::newRow("a caption its pane cuts") << plantedWindow({200, 100}, [caption](QWidget *w) {
        auto *pane = new QWidget(w);
        pane->setGeometry(0, 0, 60, 100);
        plantedButton(pane, "sourceTab2", caption, {10, 10, 150, 30});
    }) << captions << "QPushButton sourceTab2: \"Visitor figures\"";
    QTest::newRow("a label cut through a glyph") << plantedWindow({200, 100}, [caption](QWidget *w) {
        auto *label = new QLabel(caption, w);
        label->setObjectName(QStringLiteral("tabCaption"));
        label->setGeometry(10, 10, 40, 30);
    }) << captions << "QLabel tabCaption: \"Visitor figures\"";
    QTest::newRow("a header cut through a glyph")
        << plantedWindow({200, 100}, [](QWidget *w) { fillTable(w, 50, Qt::ElideNone); }) << captions
        << "QHeaderView of dataTable section 0: \"Fuel (L per 100 km)\"";
    QTest::newRow("a header cut with an ellipsis")
        << plantedWindow({200, 100}, [](QWidget *w) { fillTable(w, 50, Qt::ElideRight); }) << captions << "";
    const LookCheck cutShort = proseCutShort;
    QTest::newRow("prose squeezed below its lines")
        << plantedWindow({200, 100}, [](QWidget *w) { fillSqueezedProse(w, false); }) << cutShort
        << "QLabel helpText at 10,10 180x30";
    QTest::newRow("prose that scrolls")
        << plantedWindow({200, 100}, [](QWidget *w) { fillSqueezedProse(w, true); }) << cutShort << "";
    QTest::newRow("a cell cut with an ellipsis")
        << plantedWindow({200, 100}, [](QWidget *w) { fillCells(w, 60, 40, Qt::ScrollBarAsNeeded); })
        << LookCheck(cellFaults) << "0,1 \"Engineering\"";
    QTest::newRow("a cell scrolled into view")
        << plantedWindow({200, 100}, [](QWidget *w) { fillCells(w, 150, 120, Qt::ScrollBarAsNeeded); })
        << LookCheck(cellFaults) << "";
    QTest::newRow("a cell past a table that cannot scroll")
        << plantedWindow({200, 100}, [](QWidget *w) { fillCells(w, 150, 120, Qt::ScrollBarAlwaysOff); })
        << LookCheck(cellFaults) << "0,1 \"Engineering\"";
    // A drop-down whose padding above and below changes with the keys, as
    // the program's did, and one whose padding stays.
    const LookCheck listFaults = [](QWidget *window) {
        return listFaultsAtEachOpening(window->findChild<QComboBox *>());
    };
    const auto plantedBox = [](const char *focusPadding) {
        return plantedWindow({200, 100}, [focusPadding](QWidget *w) {
            auto *box = new QComboBox(w);
            box->setGeometry(10, 10, 180, 30);
            box->addItems({QStringLiteral("first"), QStringLiteral("second")});
            box->setStyleSheet(QStringLiteral("QComboBox:focus{border: 2px solid black;padding: %1;}")
                                   .arg(QLatin1String(focusPadding)));
        });
    };
    QTest::newRow("a list short of its entries")
        << plantedBox("0px 17px 0px 2px") << listFaults << "row 1 \"second\"";
    QTest::newRow("a list with room for its entries") << plantedBox("1px 17px 1px 2px") << listFaults << "";
    // The exam dialogs' buttons as they were, and as they are now.
    const QString plainButtons = QStringLiteral(
        "QPushButton{ color:white;background-color: transparent;border: 1.2px solid rgb(255 , 255 , 255);}"
        "QPushButton:hover{ color:rgb(255,255,255); background-color:rgba(14 , 150 , 254 , 20%); border: 1.2px;}");
    QTest::newRow("a focused button drawn as the others")
        << focusedButtonWindow(plainButtons) << LookCheck(focusFaults) << "QPushButton noButton";
    QTest::newRow("a focused button marked")
        << focusedButtonWindow(ExamDialog::buttonStyle()) << LookCheck(focusFaults) << "";
    // The message box's buttons with their faint light-blue frame, about
    // 2.7:1 on the white box and 1.6:1 on the button.
    const QString faintFrame = QStringLiteral(
        "QPushButton{border-style:none;color:#F0F0F0;padding:5px;min-height:20px;border-radius:5px;"
        "background:qlineargradient(spread:pad,x1:0,y1:0,x2:0,y2:1,stop:0 #0F7DBE,stop:1 #1582C3);}"
        "QPushButton:focus{border:2px solid #50A3F0;padding:3px;}");
    QTest::newRow("a focused button framed faintly")
        << focusedButtonWindow(faintFrame, QStringLiteral("white")) << LookCheck(focusFaults)
        << "QPushButton noButton";
    // Fields whose focus is a one-pixel step of colour (about 2:1), or the
    // program's dark frame; a text box that keeps the Tab for itself.
    const LookCheck tabStops = [](QWidget *window) { return tabStopsUnmarked(window); };
    const QString faintFields = QStringLiteral("QLineEdit{border:1px solid #5CACEE;background:white;}"
                                               "QLineEdit:focus{border:1px solid #1077B5;}");
    const QString framedFields = QStringLiteral("QLineEdit{border:1px solid #5CACEE;background:white;}"
                                                "QLineEdit:focus{border:2px solid #0A1F33;}");
    const auto framedButton = [](QWidget *w) -> QWidget * {
        QPushButton *button = plantedButton(w, "sendButton", "Send", {});
        button->setStyleSheet(QStringLiteral("QPushButton:focus{border:2px solid #0A1F33;}"));
        return button;
    };
    const auto tabKeepingBox = [](QWidget *w) -> QWidget * {
        auto *box = new QTextEdit(w);
        box->setObjectName(QStringLiteral("keepsTab"));
        box->setStyleSheet(QStringLiteral("QTextEdit:focus{border:2px solid #0A1F33;}"));
        return box;
    };
    QTest::newRow("Tab stops marked faintly")
        << tabbedFieldsWindow(faintFields, framedButton) << tabStops << "QLineEdit field2";
    QTest::newRow("a text box that keeps the Tab")
        << tabbedFieldsWindow(framedFields, tabKeepingBox) << tabStops << "Tab stays in QTextEdit keepsTab";
    QTest::newRow("every Tab stop marked")
        << tabbedFieldsWindow(framedFields, framedButton) << tabStops << "";
}

// Each look check reports the fault it names, naming the widget, and stays
// silent on the same window without it.
void tst_look::lookChecksFindTheirFault()
{
    QFETCH(WindowOpener, window);
    QFETCH(LookCheck, check);
    QFETCH(QString, named);
    const QStringList faults = check(window());
    const QString report = faults.join(QStringLiteral("; "));
    if (named.isEmpty())
        QVERIFY2(faults.isEmpty(), qPrintable(report));
    else
        QVERIFY2(report.contains(named), qPrintable(report));
}

void tst_look::integratedReasoningCaptionsShowWholeOnHover_data()
{
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("qNumber");
    // A source tab's name, or "dataTable:" and a column.
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("whole");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("cut");
    QTest::newRow("source tab at 1024x768") << 1 << 4 << "sourceTab2"
                                            << "Visitor figures" << 1024 << true;
    QTest::newRow("source tab at 1366x768") << 1 << 4 << "sourceTab2"
                                            << "Visitor figures" << 1366 << false;
    QTest::newRow("the shorter source tab at 1024x768") << 1 << 11 << "sourceTab1"
                                                        << "Job posting" << 1024 << false;
    QTest::newRow("the longer source tab at 1024x768") << 1 << 11 << "sourceTab2"
                                                       << "Recruiter's notes" << 1024 << true;
    // Beside short numbers a heading takes the room its words need.
    QTest::newRow("table heading at 1024x768") << 1 << 3 << "dataTable:2"
                                               << "Distance (thousand km)" << 1024 << false;
    // Beside long cells a word can be cut.
    QTest::newRow("table heading beside long cells at 1024x768")
        << 3 << 3 << "dataTable:3"
        << "Training hours per person" << 1024 << true;
    QTest::newRow("table heading beside long cells at 1366x768")
        << 3 << 3 << "dataTable:3"
        << "Training hours per person" << 1366 << false;
}

// A source tab's caption or a table's heading that does not fit ends with
// "…" and shows whole on hover; where it fits it shows whole, with no tip.
void tst_look::integratedReasoningCaptionsShowWholeOnHover()
{
    QFETCH(int, paper);
    QFETCH(int, qNumber);
    QFETCH(QString, where);
    QFETCH(QString, whole);
    QFETCH(int, width);
    QFETCH(bool, cut);
    useScreenOf(width, 768);
    QString shown;
    QString tip;
    sweptDemoQuestion(qNumber, false, false, paper)([&](QWidget *window) {
        if (where.startsWith(QLatin1String("dataTable:"))) {
            auto *table = part<QTableWidget>(window, QStringLiteral("dataTable"));
            QVERIFY(table);
            QTableWidgetItem *heading = table->horizontalHeaderItem(where.mid(10).toInt());
            QVERIFY(heading);
            shown = heading->text();
            tip =
                table->model()->headerData(where.mid(10).toInt(), Qt::Horizontal, Qt::ToolTipRole).toString();
        } else {
            auto *tab = part<QPushButton>(window, where);
            QVERIFY(tab);
            shown = tab->text();
            tip = tab->toolTip();
        }
    });
    if (QTest::currentTestFailed())
        return;
    if (cut) {
        QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
        QCOMPARE(tip, whole);
    } else {
        QCOMPARE(shown, whole);
        QCOMPARE(tip, QString());
    }
}

void tst_look::integratedReasoningPicturesFitTheirPane_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("1024x768") << 1024 << 768;
    QTest::newRow("1280x720") << 1280 << 720;
    QTest::newRow("1366x768") << 1366 << 768;
}

// The chart of a source (420 pixels wide as written) is drawn whole inside
// the passage view, smaller where the view is narrower, in proportion.
void tst_look::integratedReasoningPicturesFitTheirPane()
{
    QFETCH(int, width);
    QFETCH(int, height);
    useScreenOf(width, height);
    QSizeF picture;
    int room = 0;
    bool sideways = true;
    sweptDemoQuestion(4, false, true)([&](QWidget *window) {
        auto *view = part<QTextBrowser>(window, QStringLiteral("passageView"));
        QVERIFY(view);
        room = view->viewport()->width();
        sideways = view->horizontalScrollBar()->isVisible();
        for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextImageFormat image = it.fragment().charFormat().toImageFormat();
                if (image.isValid())
                    picture = QSizeF(image.width(), image.height());
            }
        }
    });
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!picture.isEmpty());
    QVERIFY2(!sideways, qPrintable(QStringLiteral("%1 wide in %2").arg(picture.width()).arg(room)));
    QVERIFY2(picture.width() <= room,
             qPrintable(QStringLiteral("%1 wide in %2").arg(picture.width()).arg(room)));
    QVERIFY(picture.width() <= 420);
    QVERIFY2(qAbs(picture.height() / picture.width() - 260.0 / 420.0) < 0.01,
             qPrintable(QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height())));
    if (room >= 420 + 20)
        QCOMPARE(picture.width(), 420.0);
}

void tst_look::integratedReasoningCellsShowWhole_data()
{
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("qNumber");
    QTest::addColumn<bool>("analysis");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    for (const QSize &screen : {QSize(1024, 768), QSize(1280, 720)}) {
        for (const auto &table : qAsConst(demoTables)) {
            for (const bool analysis : {false, true}) {
                QTest::addRow("paper %d, Location %d, %s at %dx%d", table.first, table.second - 1,
                              analysis ? "analysis viewer" : "runner", screen.width(), screen.height())
                    << table.first << table.second << analysis << screen.width() << screen.height();
            }
        }
    }
}

// Every value of every data table of the demo bank shows whole, in the
// runner and in the analysis viewer: its column is at least as wide as its
// cells, and where the columns do not fit the pane the table scrolls
// sideways to them. Headings may wrap or end with "…" after their first
// letters; the passage pane
// itself never scrolls sideways.
void tst_look::integratedReasoningCellsShowWhole()
{
    QFETCH(int, paper);
    QFETCH(int, qNumber);
    QFETCH(bool, analysis);
    QFETCH(int, width);
    QFETCH(int, height);
    useScreenOf(width, height);
    int cells = 0;
    QStringList notWhole;
    QStringList unreachable;
    QStringList cut;
    QStringList sideways;
    QStringList past;
    QStringList bareHeadings;
    sweptDemoQuestion(qNumber, analysis, false, paper)([&](QWidget *window) {
        auto *table = part<QTableWidget>(window, QStringLiteral("dataTable"));
        QVERIFY(table && table->isVisible());
        cells = table->rowCount() * table->columnCount();
        // A cut heading word keeps its first four letters: a bare "S…"
        // cannot tell the candidate which column is which.
        for (int c = 0; c < table->columnCount(); ++c) {
            const QString shown = table->horizontalHeaderItem(c)->text();
            for (const QString &word :
                 shown.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
                if (word.endsWith(QChar(0x2026)) && word.size() - 1 < 4)
                    bareHeadings << shown;
            }
        }
        notWhole = cellsNotWhole(table);
        unreachable = unreachableColumns(table);
        cut = captionsCutWithoutEllipsis(window);
        sideways = proseScrollingSideways(window);
        past = widgetsPastWindowEdge(window);
    });
    if (QTest::currentTestFailed())
        return;
    QVERIFY(cells >= 6);
    const QString separator = QStringLiteral("; ");
    QVERIFY2(notWhole.isEmpty(), qPrintable(notWhole.join(separator)));
    QVERIFY2(unreachable.isEmpty(), qPrintable(unreachable.join(separator)));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(separator)));
    QVERIFY2(sideways.isEmpty(), qPrintable(sideways.join(separator)));
    QVERIFY2(past.isEmpty(), qPrintable(past.join(separator)));
    QVERIFY2(bareHeadings.isEmpty(), qPrintable(bareHeadings.join(separator)));
}

void tst_look::examHelpGrowsOnlyWhereItsTextNeedsIt_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("longText");
    QTest::addColumn<bool>("grows");
    QTest::newRow("1920x1080") << 1920 << 1080 << false << false;
    QTest::newRow("1366x768") << 1366 << 768 << false << false;
    QTest::newRow("1280x720") << 1280 << 720 << false << true;
    QTest::newRow("1024x768") << 1024 << 768 << false << true;
    QTest::newRow("a text taller than the screen") << 1024 << 768 << true << true;
}

// The help dialog keeps its third of the screen where its text fits; where
// it does not, the dialog grows downwards to it, no taller than the
// screen, and a text taller still scrolls, its Close button in view.
void tst_look::examHelpGrowsOnlyWhereItsTextNeedsIt()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, longText);
    QFETCH(bool, grows);
    useScreenOf(width, height);
    const QSize part = ExamDialog::sizeFor(UiState::screenWidth, UiState::screenHeight);
    QPointer<ExamDialog> dialog =
        longText ? ExamDialog::createHelpDialog(veryLongPrompt) : ExamDialog::createHelpDialog();
    dialog->show();
    settle();
    QCOMPARE(dialog->width(), part.width());
    if (grows)
        QVERIFY2(dialog->height() > part.height(), qPrintable(rectText(dialog->geometry())));
    else
        QCOMPARE(dialog->height(), part.height());
    QVERIFY(dialog->height() <= UiState::screenHeight);
    auto *area = dialog->findChild<QScrollArea *>();
    QCOMPARE(area != nullptr, longText);
    if (longText) {
        QCOMPARE(dialog->height(), UiState::screenHeight);
        QVERIFY(area->verticalScrollBar()->isVisible());
        QVERIFY(area->isAncestorOf(dialog->mainText()));
    }
    const QString separator = QStringLiteral("; ");
    const QStringList cutShort = proseCutShort(dialog);
    QVERIFY2(cutShort.isEmpty(), qPrintable(cutShort.join(separator)));
    const QStringList past = widgetsPastWindowEdge(dialog);
    QVERIFY2(past.isEmpty(), qPrintable(past.join(separator)));
    const QStringList sideways = proseScrollingSideways(dialog);
    QVERIFY2(sideways.isEmpty(), qPrintable(sideways.join(separator)));
    dialog->close();
}

void tst_look::focusedDialogButtonMarked_data()
{
    QTest::addColumn<WindowOpener>("openDialog");
    // Tab presses from the button the dialog opens on; -1: the button is
    // given the focus directly (a text field before it takes Tab itself).
    QTest::addColumn<int>("tabs");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<double>("readable"); // least contrast of the focused button's word
    const WindowOpener end = [] {
        ExamDialog *dialog = ExamDialog::createEndDialog();
        dialog->show();
        return dialog;
    };
    const auto question = [](bool destructive) {
        return WindowOpener([destructive] {
            auto *box = new frmMessageBox;
            box->setStyleSheet(UiState::styleSheet);
            box->setTextAndKind(QStringLiteral("确定删除此套题目的做题记录重新做题？"), 1);
            if (destructive)
                box->startOnCancel();
            box->show();
            return box;
        });
    };
    const WindowOpener errorReport = [] {
        QPointer<ErrorReportForm> form;
        ErrorReportForm::open(nullptr, ErrorReport::Host::PracticeRunner, form);
        return form.data();
    };
    QTest::newRow("End dialog, NO") << end << 0 << "NO" << 4.5;
    QTest::newRow("End dialog, YES after Tab") << end << 1 << "YES" << 4.5;
    QTest::newRow("help dialog, Close") << WindowOpener([] {
        ExamDialog *dialog = ExamDialog::createHelpDialog();
        dialog->show();
        return dialog;
    }) << 0 << "Close" << 4.5;
    // The box's buttons are lighter blue: their words read at 3.9 unmarked.
    QTest::newRow("message box, OK") << question(false) << 0 << "确定(&O)" << 3.0;
    QTest::newRow("message box, Cancel after Tab") << question(false) << 1 << "取消(&C)" << 3.0;
    QTest::newRow("destructive question, Cancel") << question(true) << 0 << "取消(&C)" << 3.0;
    QTest::newRow("destructive question, OK after Tab") << question(true) << 1 << "确定(&O)" << 3.0;
    QTest::newRow("error-report form, 提交") << errorReport << -1 << "提交" << 3.0;
    QTest::newRow("error-report form, 关闭") << errorReport << -1 << "关闭" << 3.0;
    const int noted = readingSet.answerIds.value(1);
    QTest::newRow("note window, 保存并退出 after Tab") << WindowOpener([noted] {
        QPointer<QuestionNoteDialog> note;
        return QuestionNoteDialog::open(nullptr, QuestionTable::PracticeReading, noted, note);
    }) << 1 << "保存并退出" << 3.0;
}

// The button Enter or Space would press is the one drawn marked, by a mark
// that stands out at least 3:1 from the button and from the dialog around
// it, and its word stays readable on the mark.
void tst_look::focusedDialogButtonMarked()
{
    QFETCH(WindowOpener, openDialog);
    QFETCH(int, tabs);
    QFETCH(QString, focused);
    QFETCH(double, readable);
    QWidget *dialog = openDialog();
    QVERIFY(dialog);
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    if (tabs < 0) {
        auto *wanted = qobject_cast<QPushButton *>(DialogDriver::findButton(dialog, focused));
        QVERIFY(wanted);
        wanted->setFocus(Qt::TabFocusReason);
    }
    for (int i = 0; i < tabs; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    settle();
    auto *button = qobject_cast<QPushButton *>(QApplication::focusWidget());
    QVERIFY(button);
    QCOMPARE(button->text(), focused);
    const FocusMark mark = focusMark(dialog);
    QCOMPARE(mark.rect, QRect(button->mapTo(dialog, QPoint(0, 0)), button->size()));
    QVERIFY2(mark.againstControl >= kFocusMarkContrast && mark.againstGround >= kFocusMarkContrast,
             qPrintable(QStringLiteral("%1:1 against the button, %2:1 against the dialog")
                            .arg(mark.againstControl, 0, 'f', 2)
                            .arg(mark.againstGround, 0, 'f', 2)));
    QVERIFY2(focusUnmarked(dialog).isEmpty(), qPrintable(focusUnmarked(dialog)));
    QRect rect;
    const QImage image = grabWithRect(button, &rect);
    // The ground beside the word, inside the mark: a small button's word
    // covers more of it than any one row of a gradient does.
    const QColor ground = dominantColour(image, QRect(rect.left() + 3, rect.top() + 4, 2, rect.height() - 8));
    const QColor word = button->palette().color(button->foregroundRole());
    QVERIFY2(contrast(word, ground) >= readable, qPrintable(word.name() + QLatin1Char(' ') + ground.name()));
    dialog->close();
}

void tst_look::focusedChoiceMarked_data()
{
    QTest::addColumn<WindowOpener>("openWindow");
    QTest::addColumn<QString>("control"); // object name of the control given the keys
    const WindowOpener runner = [this] { return open(Shown::Runner, plainPaper.testId, 4); };
    const WindowOpener tableRunner = [this] { return open(Shown::Runner, plainPaper.testId, 2); };
    const WindowOpener tableViewer = [this] { return open(Shown::AnalysisViewer, plainPaper.testId, 2); };
    const WindowOpener errorReport = [] {
        QPointer<ErrorReportForm> form;
        ErrorReportForm::open(nullptr, ErrorReport::Host::PracticeRunner, form);
        return form.data();
    };
    const WindowOpener home = [] { return openHome(); };
    const WindowOpener calculator = [] {
        auto *window = new Calculator(nullptr);
        window->show();
        return window;
    };
    QTest::newRow("runner, answer drop-down") << runner << "dropDown1";
    QTest::newRow("runner, sort box") << tableRunner << "sortBox";
    QTest::newRow("analysis viewer, sort box") << tableViewer << "sortBox";
    QTest::newRow("error-report form, type box") << errorReport << "feedbackTypeCombo";
    QTest::newRow("home screen, exam date") << home << "examDateEdit";
    QTest::newRow("calculator, function key") << calculator << "fun_Sin_pushButton";
    QTest::newRow("calculator, number key") << calculator << "numSeven_pushButton";
    QTest::newRow("calculator, equals key") << calculator << "result_pushButton";
    QTest::newRow("calculator, Clear All") << calculator << "clear_pushButton";
}

// Where a candidate answers or chooses, the control the keys go to is drawn
// marked as the dialogs' buttons are: at least 3:1 against the control and
// against what lies around it.
void tst_look::focusedChoiceMarked()
{
    QFETCH(WindowOpener, openWindow);
    QFETCH(QString, control);
    // Room for the whole runner: its answer column lies past the test
    // platform's 800x600 screen.
    const PrimaryScreenSize screenSize(QSize(1366, 768));
    QVERIFY(screenSize.isValid());
    QWidget *window = openWindow();
    QVERIFY(window);
    showWithoutWindowManager(window);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto *focused = window->findChild<QWidget *>(control);
    QVERIFY(focused && focused->isVisible());
    focused->setFocus(Qt::TabFocusReason);
    settle();
    QVERIFY(focused->hasFocus());
    const FocusMark mark = focusMark(window);
    QCOMPARE(mark.rect, QRect(focused->mapTo(window, QPoint(0, 0)), focused->size()));
    QVERIFY2(mark.againstControl >= kFocusMarkContrast && mark.againstGround >= kFocusMarkContrast,
             qPrintable(QStringLiteral("%1:1 against the control, %2:1 around it")
                            .arg(mark.againstControl, 0, 'f', 2)
                            .arg(mark.againstGround, 0, 'f', 2)));
    delete window; // before the screen takes its own size again
}

void tst_look::everyTabStopMarked_data()
{
    QTest::addColumn<SweepOpener>("openWindow");
    const SweepOpener drill = [](const LookAt &look) {
        QWidget *window = openWordDrill();
        QVERIFY(window);
        settle();
        look(window);
    };
    const SweepOpener messageBox = [](const LookAt &look) {
        auto *box = new frmMessageBox;
        box->setStyleSheet(UiState::styleSheet);
        box->setTextAndKind(QStringLiteral("确定删除此套题目的做题记录重新做题？"), 1);
        box->show();
        settle();
        look(box);
    };
    // The update box as a candidate Tabs through it: a newer version's
    // release notes and the button that downloads it.
    const SweepOpener update = [](const LookAt &look) {
        LocalHttpServer server;
        const QString base = ServiceSettings::makerServiceBase();
        QVERIFY(ServiceSettings::setMakerServiceBase(server.baseUrl().toString()));
        server.setReply(
            QStringLiteral("/zep/softcheck"), 200,
            "<soft><tip><![CDATA[<b>新题库</b>：四套新的模拟题<br>更快的列表]]></tip>"
            "<versionNo>1.0.9</versionNo><ptip><![CDATA[]]></ptip><ptipUrl><![CDATA[]]>"
            "</ptipUrl><versionUrl><![CDATA[[windows]http://127.0.0.1/s.exe]]></versionUrl></soft>");
        QPointer<UpDate> dialog = new UpDate(nullptr);
        dialog->show();
        auto *button = dialog->findChild<QPushButton *>(QStringLiteral("updateButton"));
        QTRY_VERIFY(button && button->isVisible());
        look(dialog);
        delete dialog;
        QVERIFY(ServiceSettings::setMakerServiceBase(base));
    };
    const SweepOpener download = [](const LookAt &look) {
        auto *dialog = new DownLoad(nullptr);
        dialog->show();
        settle();
        look(dialog);
        delete dialog;
    };
    const QList<QPair<QString, SweepOpener>> windows{
        {"home screen", sweptHome(QSize(1366, 768))},
        {"paper list", sweptScreen(Screen::PaperList, false)},
        {"order choice", sweptScreen(Screen::OrderChoice, false)},
        {"instructions", sweptScreen(Screen::Instructions, false)},
        {"runner, Integrated Reasoning table", sweptScreen(Screen::Runner, false, 2)},
        {"runner, Integrated Reasoning drop-downs", sweptScreen(Screen::Runner, false, 4)},
        {"runner, Quant", sweptScreen(Screen::Runner, false, 14)},
        {"runner, Verbal", sweptScreen(Screen::Runner, false, 45)},
        {"essay", sweptScreen(Screen::Essay, false)},
        {"score report", sweptScreen(Screen::ScoreReport, false)},
        {"review list", sweptScreen(Screen::Review, false)},
        {"analysis viewer, Integrated Reasoning table", sweptScreen(Screen::AnalysisViewer, false, 2)},
        {"analysis viewer, Verbal", sweptScreen(Screen::AnalysisViewer, false, 45)},
        {"wrong-answer book", sweptScreen(Screen::WrongBook, false)},
        {"collection book", sweptScreen(Screen::CollectBook, false)},
        {"practice list", sweptScreen(Screen::PracticeList, true)},
        {"practice runner", sweptScreen(Screen::PracticeRunner, true)},
        {"practice report", sweptScreen(Screen::PracticeReport, true)},
        {"practice review", sweptScreen(Screen::PracticeReview, true)},
        {"practice viewer", sweptScreen(Screen::PracticeViewer, true)},
        {"practice wrong-answer book", sweptScreen(Screen::PracticeWrongBook, true)},
        {"practice collection book", sweptScreen(Screen::PracticeCollectBook, true)},
        {"error-report form", sweptFromPracticeRunner("fankuiButton", "ErrorReportForm", false)},
        {"reading-font dialog", sweptFromPracticeRunner("zitiButton", "ReadingFontDialog", true)},
        {"note window", sweptFromPracticeRunner("noteButton", "QuestionNoteDialog", false)},
        {"word book", sweptFromPracticeRunner("shengcibenButton", "DanCiBen", false)},
        {"sentence book", sweptFromPracticeRunner("juzibenButton", "JuZiBen_Widget", false)},
        {"dictionary", sweptFromPracticeRunner("zidianButton", "Dictionary", false)},
        {"calculator", sweptFromPracticeRunner("calculatorButton", "Calculator", true)},
        {"word drill", drill},
        {"message box", messageBox},
        {"update box", update},
        {"download box", download},
        {"runner's help", sweptExamHelp(Screen::Runner, 14)},
    };
    for (const auto &row : windows)
        QTest::newRow(qPrintable(row.first)) << row.second;
}

// Tab once around every window as a candidate who works with the keys
// does: wherever the focus stops, the control is drawn marked, at least
// 3:1 against its unfocused look and against what lies around it, and Tab
// always moves on.
void tst_look::everyTabStopMarked()
{
    QFETCH(SweepOpener, openWindow);
    QStringList faults;
    QStringList stops;
    bool looked = false;
    openWindow([&](QWidget *window) {
        looked = true;
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        faults = tabStopsUnmarked(window, &stops);
    });
    if (QTest::currentTestFailed())
        return;
    QVERIFY(looked);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; ")) + QStringLiteral("\nstops: ")
                                          + stops.join(QStringLiteral(", "))));
}

QTEST_MAIN(tst_look)
#include "tst_look.moc"
