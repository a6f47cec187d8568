/*
 * Builds the window in which an answered question is read together with its explanation, and
 * carries out the tool bar actions that stay on that question. Construction runs
 * buildViewerWindow() first, because showRow() and the small setters use the widgets without
 * checking for null. showRow() then copies a row that was read into shown and currentQuestion, and
 * the note and collect handlers take shown.answerId as the key for their work. Those handlers
 * change both copies together, so the two agree on note and mark. questionFound is the gate: while
 * it is false, neither handler does anything.
 */
#include "results/analysisviewer.h"

#include "feedback/errorreportform.h"
#include "feedback/readingfontdialog.h"
#include "question/examframe.h"
#include "question/questionnotedialog.h"
#include "question/questionview.h"
#include "rules/analysistext.h"
#include "rules/practicerun.h"
#include "rules/sectionflow.h"
#include "store/appconfig.h"
#include "store/examsession.h"
#include "store/recorddatabase.h"
#include "ui/focusring.h"
#include "ui/listtable.h"
#include "ui/recordfailurebox.h"
#include "ui/settingmenu.h"
#include "ui/sharedicon.h"
#include "ui/uistate.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// The value stored in the Collect column and compared for equality. A different text here would
// make rows already marked look uncollected. The button uses the same word as its caption for a
// question that is not collected, so the caption must not be taken for the mark.
const QString collectedMark = QStringLiteral("收藏");

const QString stepButtonStyle = QStringLiteral(
    "QPushButton{ color:white;background-color: transparent;border: 1.2px solid rgb(255 , 255 , 255);"
    "border-radius:8px;}QPushButton:hover{ color:rgb(255,255,255); background-color:rgba(14 , 150 , 254 , 20%); "
    "border: 1.2px solid rgba(14 , 150 , 254 , 20%); border-radius:8px;}");
const QString locationStyle = QStringLiteral(
    "QPushButton{background-color: transparent; text-align : center;color: rgb(255, 255, 255);}");

// Without focus the buttons are left out of the Tab order, and a click on one leaves the keyboard
// focus where it was. The caller puts the button into a layout and connects it.
QPushButton *stepButton(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setFont(QFont(QStringLiteral("宋体"), 12, QFont::Bold));
    button->setStyleSheet(stepButtonStyle);
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

AnalysisViewer::AnalysisViewer(const Kind &kind, QWidget *parent)
    : QuestionScreen(parent)
    , m_kind(kind)
{
    dialogs.attach({this});
    connectRecordDatabase();
    buildViewerWindow();
    // A note window an earlier screen left open may be about a question
    // this viewer shows.
    for (QuestionNoteDialog *note : QuestionNoteDialog::openNotes(m_kind.table))
        connect(note, &QuestionNoteDialog::noteSaved, this, &AnalysisViewer::noteSaved);
}

AnalysisViewer::~AnalysisViewer() = default;

void AnalysisViewer::buildViewerWindow()
{
    ExamFrame frame(this);
    UiState::menuMode = 1;

    // The second text of each entry becomes the lookup key used further down. The lambdas capture
    // this, so they must not outlive the viewer.
    QWidget *bar = ListTable::addToolBar(
        this, 80,
        {{QStringLiteral("  计算器  "), QStringLiteral("calculatorButton"), [this] { calculator_clicked(); }},
         {QStringLiteral("  问题反馈  "), QStringLiteral("fankuiButton"), [this] { fankui_clicked(); }},
         {QStringLiteral("  字体设置  "), QStringLiteral("zitiButton"), [this] { ziti_clicked(); }},
         {QStringLiteral("笔记本"), QStringLiteral("noteButton"), [this] { zuotibiji_clicked(); }},
         {QStringLiteral("收藏"), QStringLiteral("collectButton"), [this] { shoucang_clicked(); }},
         {QStringLiteral("  句子本  "), QStringLiteral("juzibenButton"), [this] { juziben_clicked(); }},
         {QStringLiteral("  生词本  "), QStringLiteral("shengcibenButton"), [this] { shengciben_clicked(); },
          10},
         {QStringLiteral("  在线字典  "), QStringLiteral("zidianButton"), [this] { zidian_clicked(); }, 10},
         {QStringLiteral("  Review  "), QStringLiteral("reviewButton"), [this] { Review_clicked(); }}},
        0, QStringLiteral("toolBar"));
    // The names have to match the list above exactly: findChild() returns null for an unknown
    // name, and several of these pointers are used at once.
    btn_calculator = bar->findChild<QPushButton *>(QStringLiteral("calculatorButton"));
    btn_fankui = bar->findChild<QPushButton *>(QStringLiteral("fankuiButton"));
    btn_ziti = bar->findChild<QPushButton *>(QStringLiteral("zitiButton"));
    btn_biji = bar->findChild<QPushButton *>(QStringLiteral("noteButton"));
    btn_biji->setIconSize(QSize(36, 16));
    btn_shoucang = bar->findChild<QPushButton *>(QStringLiteral("collectButton"));
    btn_shoucang->setIconSize(QSize(36, 22));
    btn_review = bar->findChild<QPushButton *>(QStringLiteral("reviewButton"));
    // A first guess from the section left in the session, so a viewer opened in Reading starts
    // without the calculator. The derived viewer can correct it through setCalculatorShown() when
    // it knows the place of its question.
    btn_calculator->setVisible(ExamSession::section != QLatin1String("Reading"));
    // Both buttons start with the look of a question that has no note and no mark, until showRow()
    // sets them from a row.
    setNoteLook(false);
    setCollectLook(false);

    // Over the left end of the tool bar.
    btn_fanhui = ListTable::addBackButton(this);
    btn_fanhui->show();

    label_title = frame.titleLabel();
    label_title->setObjectName(QStringLiteral("titleLabel"));
    btn_location = frame.iconButton(QStringLiteral(":/image/num.png"), QSize(29, 21));
    btn_location->setObjectName(QStringLiteral("locationButton"));
    btn_location->setFont(UiState::uiFont);
    btn_location->setStyleSheet(locationStyle);
    frame.titleRow()->addWidget(btn_location);

    view = new QuestionView(m_kind.table, QuestionView::Mode::Analysis, frame.panel());
    view->setReadingFont(UiState::readingFont);
    // Links in stored texts lead nowhere inside the program.
    view->passageBrowser()->setOpenLinks(false);
    view->passageBrowser()->setOpenExternalLinks(false);

    text_analysis = new QTextBrowser;
    text_analysis->setObjectName(QStringLiteral("analysisView"));
    text_analysis->setMinimumHeight(350);
    text_analysis->setAlignment(Qt::AlignVCenter);
    text_analysis->setFont(UiState::readingFont);
    text_analysis->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);border-width:1;"));
    // The explanation can be neither selected nor clicked with the mouse.
    text_analysis->setTextInteractionFlags(Qt::NoTextInteraction);
    text_analysis->setOpenLinks(false);
    text_analysis->setOpenExternalLinks(false);
    // Tab stops there (the keys scroll a long explanation): a frame shows it.
    FocusRing::install(text_analysis);
    view->addBelowAnswers(text_analysis);

    btn_back = stepButton(QStringLiteral(" 上一题 "), QStringLiteral("previousButton"), frame.panel());
    btn_next = stepButton(QStringLiteral(" 下一题 "), QStringLiteral("nextButton"), frame.panel());
    auto *bottomRow = new QHBoxLayout;
    // btn_help stays null for a kind without the help icon, so code that uses it must check first.
    // The stretch added after it keeps Back and Next at the right in both cases.
    if (m_kind.helpButton) {
        btn_help = frame.helpButton();
        bottomRow->addWidget(btn_help);
        connect(btn_help, &QPushButton::clicked, this, &AnalysisViewer::help_clicked);
    }
    bottomRow->addStretch();
    bottomRow->addWidget(btn_back);
    bottomRow->addSpacing(10);
    bottomRow->addWidget(btn_next);

    QVBoxLayout *panelLayout = frame.panelLayout();
    panelLayout->addSpacing(20);
    // The stretch factor of 1 gives the question area the spare height; the button row keeps its
    // own.
    panelLayout->addWidget(view, 1);
    panelLayout->addSpacing(20);
    panelLayout->addLayout(bottomRow);
    panelLayout->addSpacing(10);

    // The three move slots are pure virtual here. Connecting them inside the base constructor
    // still works, because the call is resolved when the button is clicked, and by then the
    // derived object is complete.
    connect(btn_fanhui, &QPushButton::clicked, this, &AnalysisViewer::fanhui_clicked);
    connect(btn_location, &QPushButton::clicked, this, &AnalysisViewer::num_clock_clicked);
    connect(btn_next, &QPushButton::clicked, this, &AnalysisViewer::next_clicked);
    connect(btn_back, &QPushButton::clicked, this, &AnalysisViewer::back_clicked);
    followSelection(view);
    SettingMenu::leaveTextMenusToScreen(this);
}

// ---------------------------------------------------------------- display

bool AnalysisViewer::showRow(const RecordRead<QuestionRecord> &row)
{
    // Set before anything else, so that the handlers are blocked after a lookup without a row,
    // even if the question before it was found.
    questionFound = row.found();
    if (row.failed()) {
        // The failure is copied into the lambda, which therefore does not depend on the caller's
        // row still existing when it runs.
        const RecordWrite failure = row.failure;
        whenDrawn([failure] { showRecordWriteFailure(failure, RecordItem::Read); });
    }
    if (!row) {
        // Nothing to show and nothing to write through.
        shown = QuestionRecord();
        // Copies, panes and button looks are all reset, so that nothing of the previous question
        // stays on screen or can be taken for the current one.
        currentQuestion.clear();
        view->clear();
        text_analysis->clear();
        setNoteLook(false);
        setCollectLook(false);
        return false;
    }
    shown = *row;
    // The order matters: question() is read back from the view only after the view has been given
    // the new row.
    view->showQuestion(*row);
    currentQuestion = view->question();
    // Only currentQuestion gets the solution with rewritten image paths. shown keeps the stored
    // text, and the pane below is also built from the stored text, with the program directory
    // passed along.
    currentQuestion.solution = SectionFlow::rewriteImagePaths(row->solution, AppConfig::appDir);
    setNoteLook(!row->note.isEmpty());
    // Only the exact mark counts as collected; an empty or different value shows the open state.
    setCollectLook(row->collect == collectedMark);
    text_analysis->setHtml(
        AnalysisText::answerPaneHtml(row->personalAnswer, row->trueAnswer, row->solution, AppConfig::appDir));
    return true;
}

void AnalysisViewer::setTitle(const QString &html)
{
    label_title->setText(html);
}

void AnalysisViewer::setLocationText(const QString &text)
{
    btn_location->setText(text);
}

void AnalysisViewer::setCalculatorShown(bool shownNow)
{
    btn_calculator->setVisible(shownNow);
}

// The icon alone tells whether there is a note; the caption is the same either way.
void AnalysisViewer::setNoteLook(bool hasNote)
{
    btn_biji->setIcon(
        sharedIcon(hasNote ? QStringLiteral(":/image/biji1.png") : QStringLiteral(":/image/biji2.png")));
    btn_biji->setText(QStringLiteral("笔记本"));
}

void AnalysisViewer::setCollectLook(bool collected)
{
    btn_shoucang->setIcon(
        sharedIcon(collected ? QStringLiteral(":/image/star1.png") : QStringLiteral(":/image/star0.png")));
    btn_shoucang->setText(collected ? QStringLiteral("已收藏") : QStringLiteral("收藏"));
}

// The explanation pane is created here and not by the view, so it has to be added by hand or a
// font change would miss it.
QList<QWidget *> AnalysisViewer::readingFontTargets() const
{
    QList<QWidget *> targets = view->readingFontWidgets();
    targets << text_analysis;
    return targets;
}

// ---------------------------------------------------------------- marks and notes

void AnalysisViewer::shoucang_clicked()
{
    // Toggling goes in a fixed order: read the row again by its answer id, write the opposite
    // mark, and only then change the copies and the button. A row holding the mark gets an empty
    // string and the button returns to star0; a row with an empty value gets the mark and star1.
    if (!questionFound)
        return;
    // The stored mark decides, not the button.
    const RecordRead<QuestionRecord> row =
        QuestionStore::loadQuestionByAnswerId(m_kind.table, shown.answerId);
    // A failed read is told to the candidate, while a row that is simply missing is only logged.
    if (row.failed())
        showRecordWriteFailure(row.failure, RecordItem::Read);
    if (!row) {
        qDebug() << "sql_query.lastError";
        return;
    }
    const bool collect = row->collect != collectedMark;
    const RecordWrite marked =
        QuestionStore::updateQuestion(m_kind.table, row->answerId,
                                      {{QStringLiteral("Collect"), collect ? collectedMark : QString()}});
    // If the write fails, the copies and the button keep their state, so the screen does not claim
    // a change that was not stored.
    if (!marked) {
        qDebug() << "sql_query2.lastError";
        showRecordWriteFailure(marked, RecordItem::Collect);
        return;
    }
    // currentQuestion must follow shown here, since both hold the mark separately.
    shown.collect = collect ? collectedMark : QString();
    currentQuestion.collect = shown.collect;
    setCollectLook(collect);
}

void AnalysisViewer::zuotibiji_clicked()
{
    // Without a question there is no valid answer id to attach a note to.
    if (!questionFound)
        return;
    // The result can be null, so the signal is connected only when there is a window. The note
    // comes back later through noteSaved(), not from this call.
    QuestionNoteDialog *dialog = QuestionNoteDialog::open(this, m_kind.table, shown.answerId, dialog_note);
    if (dialog)
        connect(dialog, &QuestionNoteDialog::noteSaved, this, &AnalysisViewer::noteSaved);
}

// Writes nothing to the store; it only brings the copies and the icon into line with the note it
// is given. An empty note turns the icon back to the one without a note.
void AnalysisViewer::noteSaved(int answerId, const QString &note)
{
    // The note may belong to a question the candidate has left.
    if (!questionFound || answerId != shown.answerId)
        return;
    shown.note = note;
    currentQuestion.note = note;
    setNoteLook(!note.isEmpty());
    btn_biji->show();
}

// ---------------------------------------------------------------- tool bar

void AnalysisViewer::fankui_clicked()
{
    ErrorReportForm::open(this, m_kind.reportHost, feedbackDialog);
}

void AnalysisViewer::ziti_clicked()
{
    // The targets are passed as a function, so the list can be built from the widgets that exist
    // when it is asked for.
    ReadingFontDialog::run(
        this, [this] { return readingFontTargets(); }, fontDialog);
}

void AnalysisViewer::Review_clicked()
{
    // The viewer stays hidden for good; the review list opens a new one.
    openScreen(m_kind.reviewScreen, this, LeaveMode::Hide);
}

void AnalysisViewer::num_clock_clicked()
{
    // The empty caption itself is the hidden state; no separate flag is kept. Showing it again
    // builds the text from the session, so it gives the current values. A later setLocationText()
    // with text also ends the hidden state.
    if (!btn_location->text().isEmpty())
        btn_location->setText(QString());
    else
        btn_location->setText(SectionFlow::locationText(ExamSession::location, ExamSession::locationTotal));
}

void AnalysisViewer::help_clicked()
{
    dialogs.showHelp(PracticeRun::helpText(), 0, [this] { help_btn_no_clicked(); });
}

void AnalysisViewer::help_btn_no_clicked()
{
    dialogs.closeHelp();
}
