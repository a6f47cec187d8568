#include "mocktest/essayscreen.h"

#include "platform/serviceclient.h"
#include "platform/servicesettings.h"
#include "question/examdialog.h"
#include "question/examframe.h"
#include "rules/essayflow.h"
#include "rules/sectionflow.h"
#include "store/appconfig.h"
#include "store/examsession.h"
#include "store/questionstore.h"
#include "store/recorddatabase.h"
#include "store/recordtransaction.h"
#include "ui/navigation.h"
#include "ui/recordfailurebox.h"
#include "ui/screenhandover.h"
#include "ui/settingmenu.h"
#include "ui/sharedicon.h"
#include "ui/uistate.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDebug>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QVector>

#include <functional>
#include <QVariant>

namespace {

const int essayClockSeconds = 1799;
// How often the screen looks whether the draft is due: text typed is kept
// within this time.
const int keepIntervalMs = 2000;

QWidget *openScreenFor(EssayFlow::Target target)
{
    switch (target) {
    case EssayFlow::Target::Runner: return createScreen(Screen::Runner);
    case EssayFlow::Target::AnalysisViewer: return createScreen(Screen::AnalysisViewer);
    case EssayFlow::Target::PaperList: return createScreen(Screen::PaperList);
    case EssayFlow::Target::ScoreReport: return createScreen(Screen::ScoreReport);
    case EssayFlow::Target::WrongAnswerBook: return createScreen(Screen::WrongBook);
    case EssayFlow::Target::CollectionBook: return createScreen(Screen::CollectBook);
    case EssayFlow::Target::None: break;
    }
    return nullptr;
}

QPushButton *pictureButton(QWidget *parent, const QString &objectName, const QString &icon, const QSize &size)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton{background-color: transparent;}"));
    button->setIcon(sharedIcon(icon));
    button->setIconSize(size);
    button->setFixedSize(size);
    return button;
}

} // namespace

test_xiezuo::test_xiezuo(QWidget *parent)
    : FullWindowScreen(parent)
    , paperId(ExamSession::testId)
    , paperName(ExamSession::testName)
    , origin(ExamSession::listOrigin)
{
    connectRecordDatabase();
    viewingMode = EssayFlow::isViewingMode(ExamSession::currentScreen, origin, ExamSession::browseMode);
    // Opening writes nothing: the essay is marked shown only where it is
    // handed in. Left before that (its window closed, End, a crash), the
    // paper resumes where it was before the essay, and the essay opens
    // again with what was kept of it, with no more time than it had.
    std::optional<EssayDraft> draft;
    if (!viewingMode) {
        draft = EssayDraftStore::loadDraft(paperId);
        ExamSession::clockSeconds =
            EssayFlow::openingSeconds(ExamSession::clockSeconds, draft ? draft->secondsLeft : std::nullopt);
    }
    buildScreen();
    loadPromptAndEssay(draft);
}

QString test_xiezuo::essayText() const
{
    return essayEditor->toPlainText();
}

// ------------------------------------------------------------------ building

void test_xiezuo::buildScreen()
{
    ExamFrame frame(this);
    backgroundWidget = frame.background();
    contentPanel = frame.panel();
    headerLabel = frame.titleLabel();
    headerLabel->setObjectName(QStringLiteral("headerLabel"));

    // Only the viewing mode has a way back.
    auto *listReturnButton = new QPushButton(this);
    listReturnButton->setObjectName(QStringLiteral("listReturnButton"));
    listReturnButton->setGeometry(0, 0, 146, 60);
    listReturnButton->setFlat(true);
    listReturnButton->setIcon(sharedIcon(QStringLiteral(":/image/fanhui.png")));
    listReturnButton->setIconSize(QSize(146, 60));
    listReturnButton->setFocusPolicy(Qt::NoFocus);
    listReturnButton->setCursor(Qt::PointingHandCursor);
    listReturnButton->setVisible(viewingMode);

    // Bottom bar.
    QPushButton *nextButton = frame.nextButton();
    helpButton = frame.helpButton();
    endButton = frame.endButton();
    pauseButton = frame.pauseButton();
    resumeButton = frame.resumeButton();
    endButton->setVisible(!viewingMode);
    pauseButton->setVisible(!viewingMode);

    // Header: location and clock.
    locationButton = new QPushButton(QStringLiteral("Location 1 of 1"), contentPanel);
    locationButton->setObjectName(QStringLiteral("locationButton"));
    locationButton->setIcon(sharedIcon(QStringLiteral(":/image/num.png")));
    locationButton->setIconSize(QSize(29, 21));
    clockButton = new QPushButton(SectionFlow::clockText(ExamSession::clockSeconds), contentPanel);
    clockButton->setObjectName(QStringLiteral("clockButton"));
    clockButton->setIcon(sharedIcon(QStringLiteral(":/image/time.png")));
    clockButton->setIconSize(QSize(23, 21));
    for (QPushButton *button : {locationButton, clockButton}) {
        button->setFlat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::PointingHandCursor);
        button->setFont(UiState::uiFont);
        button->setProperty("whiteText", true);
    }
    clockButton->setVisible(!viewingMode);

    sectionClockTimer = new QTimer(this);
    sectionClockTimer->setObjectName(QStringLiteral("sectionClockTimer"));
    connect(sectionClockTimer, &QTimer::timeout, this, &test_xiezuo::timerDone);
    if (!viewingMode)
        sectionClockTimer->start(1000);
    controls.attach({this, sectionClockTimer, clockButton, locationButton, pauseButton, resumeButton});

    // The paper's name is data: shown as text inside the white markup.
    headerLabel->setText(tr("<font color = white>%1</font>").arg(paperName.toHtmlEscaped()));
    headerLabel->setFont(UiState::uiFont);

    promptBrowser = new QTextBrowser(contentPanel);
    promptBrowser->setObjectName(QStringLiteral("promptBrowser"));
    promptBrowser->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));
    promptBrowser->setTextInteractionFlags(Qt::NoTextInteraction);
    promptBrowser->setOpenLinks(false);
    promptBrowser->setFocusPolicy(Qt::NoFocus);

    essayEditor = new QTextEdit(contentPanel);
    essayEditor->setObjectName(QStringLiteral("essayEditor"));
    essayEditor->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));
    // The essay is plain text: pasted formatting is dropped.
    essayEditor->setAcceptRichText(false);
    essayEditor->setFont(UiState::readingFont);
    // Nothing written while viewing would be kept, so nothing can be written.
    essayEditor->setReadOnly(viewingMode);

    essayEditor->setFocus();

    auto *clipboardBar = new QWidget(contentPanel);
    clipboardBar->setObjectName(QStringLiteral("clipboardBar"));
    clipboardBar->setAttribute(Qt::WA_StyledBackground);
    clipboardBar->setStyleSheet(QStringLiteral("background-color: rgb(126, 175, 225);"));
    QPushButton *copyButton = pictureButton(clipboardBar, QStringLiteral("copyButton"),
                                            QStringLiteral(":/image/copy.png"), QSize(111, 43));
    QPushButton *cutButton = pictureButton(clipboardBar, QStringLiteral("cutButton"),
                                           QStringLiteral(":/image/cut.png"), QSize(90, 43));
    QPushButton *pasteButton = pictureButton(clipboardBar, QStringLiteral("pasteButton"),
                                             QStringLiteral(":/image/paste.png"), QSize(115, 43));
    cutButton->setEnabled(!viewingMode);
    pasteButton->setEnabled(!viewingMode);
    wordCountLabel = new QLabel(EssayFlow::wordCountText(0), clipboardBar);
    wordCountLabel->setObjectName(QStringLiteral("wordCountLabel"));
    wordCountLabel->setFont(UiState::uiFont);
    auto *barLayout = new QHBoxLayout(clipboardBar);
    barLayout->setContentsMargins(0, 0, 10, 0);
    barLayout->setSpacing(0);
    barLayout->addWidget(copyButton);
    barLayout->addWidget(cutButton);
    barLayout->addWidget(pasteButton);
    barLayout->addStretch();
    barLayout->addWidget(wordCountLabel);

    // Layout of the panel: header row (title from the frame, then the
    // clock above the location), prompt, clipboard bar, editor, bottom bar.
    frame.addClockColumn(clockButton, locationButton, -1);

    QVBoxLayout *layout = frame.panelLayout();
    layout->addSpacing(20);
    // The prompt takes what its text needs, up to the larger share of the
    // height; the essay gets the rest.
    limitHeightToText(promptBrowser);
    layout->addWidget(promptBrowser, 3);
    layout->addSpacing(20);
    layout->addWidget(clipboardBar);
    layout->addWidget(essayEditor, 2);
    layout->addSpacing(20);
    ExamFrame::addBottomBar(layout, {helpButton, endButton, pauseButton, resumeButton}, {nextButton});

    connect(nextButton, &QPushButton::clicked, this, &test_xiezuo::next_clicked);
    connect(listReturnButton, &QPushButton::clicked, this, &test_xiezuo::fanhui_clicked);
    connect(helpButton, &QPushButton::clicked, this, &test_xiezuo::help_clicked);
    connect(endButton, &QPushButton::clicked, this, &test_xiezuo::end_clicked);
    connect(pauseButton, &QPushButton::clicked, this, &test_xiezuo::pause_clicked);
    connect(resumeButton, &QPushButton::clicked, this, &test_xiezuo::resume_clicked);
    connect(locationButton, &QPushButton::clicked, this, &test_xiezuo::num_clock_clicked);
    connect(clockButton, &QPushButton::clicked, this, &test_xiezuo::button_clicked);
    connect(copyButton, &QPushButton::clicked, this, &test_xiezuo::COPY_clicked);
    connect(cutButton, &QPushButton::clicked, this, &test_xiezuo::CUT_clicked);
    connect(pasteButton, &QPushButton::clicked, this, &test_xiezuo::PASTE_clicked);
    // The Alt keys the instruction pages promise beside the Ctrl ones; left
    // to the editor, Alt+T would type a "t" over the selection. Ctrl+Y is
    // the editor's redo only on some platforms.
    const QVector<QPair<QKeySequence, std::function<void()>>> editingKeys = {
        {QKeySequence(Qt::CTRL + Qt::Key_Y), [this] { essayEditor->redo(); }},
        {QKeySequence(Qt::ALT + Qt::Key_T), [this] { CUT_clicked(); }},
        {QKeySequence(Qt::ALT + Qt::Key_C), [this] { COPY_clicked(); }},
        {QKeySequence(Qt::ALT + Qt::Key_A), [this] { PASTE_clicked(); }},
        {QKeySequence(Qt::ALT + Qt::Key_U), [this] { essayEditor->undo(); }},
        {QKeySequence(Qt::ALT + Qt::Key_R), [this] { essayEditor->redo(); }},
    };
    for (const auto &key : editingKeys) {
        auto *shortcut = new QShortcut(key.first, essayEditor);
        shortcut->setContext(Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, key.second);
    }
    SettingMenu::leaveTextMenusToScreen(this);

    keepTimer = new QTimer(this);
    keepTimer->setObjectName(QStringLiteral("keepTimer"));
    keepTimer->setInterval(keepIntervalMs);
    connect(keepTimer, &QTimer::timeout, this, &test_xiezuo::keepDraftWhenDue);
}

void test_xiezuo::loadPromptAndEssay(const std::optional<EssayDraft> &draft)
{
    // A paper without an essay row shows an empty prompt and essay, never
    // what an earlier lookup left behind.
    const std::optional<QuestionRecord> prompt =
        QuestionStore::loadQuestionOfType(QuestionTable::Mock, paperId, QStringLiteral("WR"));
    promptBrowser->setHtml(prompt ? prompt->question : QString());

    const std::optional<QuestionRecord> essay = QuestionStore::loadQuestion(QuestionTable::Mock, paperId, 1);
    essayRowFound = bool(essay);
    // Being written, the essay goes on from its draft; viewed, it is the
    // essay handed in.
    if (draft && essay) {
        keptEssay = draft->essay;
        keptSeconds = draft->secondsLeft;
    } else {
        keptEssay = essay ? essay->personalAnswer : QString();
    }
    // Shown as the characters stored, even when they look like markup;
    // writing goes on at the end.
    essayEditor->setPlainText(keptEssay);
    essayEditor->moveCursor(QTextCursor::End);

    // Last, once the essay is in the editor; the count shows its words from
    // the start.
    connect(essayEditor, &QTextEdit::textChanged, this, &test_xiezuo::xiezuo_daan_textchanged);
    xiezuo_daan_textchanged();
    if (!viewingMode && essayRowFound)
        keepTimer->start();
}

// ------------------------------------------------------------- word count

void test_xiezuo::xiezuo_daan_textchanged()
{
    wordCountLabel->setText(EssayFlow::wordCountText(EssayFlow::wordCount(essayText())));
}

// -------------------------------------------------------------- clipboard

void test_xiezuo::COPY_clicked()
{
    QString selected = essayEditor->textCursor().selectedText();
    if (selected.isEmpty())
        return;
    // The selection marks line ends with U+2029; the clipboard gets "\n".
    QGuiApplication::clipboard()->setText(selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
}

void test_xiezuo::CUT_clicked()
{
    if (essayEditor->isReadOnly())
        return;
    QTextCursor cursor = essayEditor->textCursor();
    QString selected = cursor.selectedText();
    if (selected.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
    cursor.removeSelectedText();
    essayEditor->setTextCursor(cursor);
}

void test_xiezuo::PASTE_clicked()
{
    if (essayEditor->isReadOnly())
        return;
    essayEditor->insertPlainText(QGuiApplication::clipboard()->text());
}

// ----------------------------------------------------- viewing mode exits

void test_xiezuo::leaveViewingMode(bool fromNext)
{
    const EssayFlow::Target target =
        EssayFlow::viewingTarget(fromNext, ExamSession::position, ExamSession::currentScreen, origin,
                                 ExamSession::browseMode);
    if (target == EssayFlow::Target::None)
        return;
    if (target == EssayFlow::Target::AnalysisViewer) {
        // The analysis goes on with the first question after the essay.
        ExamSession::position = 2;
        ExamSession::questionNumber = ExamSession::activeOrder[2];
    }
    leavingByOwnWay = true;
    handOverScreen(this, LeaveMode::Close, [target] { return openScreenFor(target); });
}

void test_xiezuo::fanhui_clicked()
{
    leaveViewingMode(false);
}

// ------------------------------------------------------ Next and hand-over

ExamDialog *test_xiezuo::buildNextDialog(const QString &message)
{
    auto *dialog = new ExamDialog;
    dialog->setTitleAndMessage(QStringLiteral("Answer Confirmation"), message);
    dialog->addButton(QStringLiteral("YES"))->setObjectName(QStringLiteral("YES"));
    dialog->addButton(QStringLiteral("NO"))->setObjectName(QStringLiteral("NO"));
    return dialog;
}

void test_xiezuo::next_clicked()
{
    if (viewingMode) {
        leaveViewingMode(true);
        return;
    }
    // Blanks only are an answer here; only a truly empty essay asks whether
    // to go on unanswered.
    if (essayText().isEmpty()) {
        ExamDialog *dialog = buildNextDialog(
            QStringLiteral("Are you sure you want continue with the writing session unanswered?"));
        dialog->setObjectName(QStringLiteral("unansweredDialog"));
        unansweredDialog = dialog;
        connect(dialog->findChild<QPushButton *>(QStringLiteral("YES")), &QPushButton::clicked, this,
                &test_xiezuo::next_btn_yes_clicked);
        connect(dialog->findChild<QPushButton *>(QStringLiteral("NO")), &QPushButton::clicked, this,
                &test_xiezuo::next_btn_no_clicked);
        dialog->exec();
    } else {
        ExamDialog *dialog = buildNextDialog(
            QStringLiteral("Click YES to confirm your answer and continue to the next question"));
        dialog->setObjectName(QStringLiteral("confirmDialog"));
        confirmDialog = dialog;
        connect(dialog->findChild<QPushButton *>(QStringLiteral("YES")), &QPushButton::clicked, this,
                &test_xiezuo::next1_btn_yes_clicked);
        connect(dialog->findChild<QPushButton *>(QStringLiteral("NO")), &QPushButton::clicked, this,
                &test_xiezuo::next1_btn_no_clicked);
        dialog->exec();
    }
}

void test_xiezuo::next_btn_no_clicked()
{
    if (unansweredDialog)
        unansweredDialog->close();
}

void test_xiezuo::next1_btn_no_clicked()
{
    if (confirmDialog)
        confirmDialog->close();
}

void test_xiezuo::next_btn_yes_clicked()
{
    if (unansweredDialog)
        unansweredDialog->close();
    const RecordWrite stored = storeEssay(essayText());
    if (!stored) {
        showRecordWriteFailure(stored);
        return;
    }
    submitAndHandOver(false);
}

void test_xiezuo::next1_btn_yes_clicked()
{
    const QString essay = essayText();
    if (confirmDialog)
        confirmDialog->close();
    // An essay that could not be saved stays in the editor, with the reason.
    const RecordWrite stored = storeEssay(essay);
    if (!stored) {
        showRecordWriteFailure(stored);
        return;
    }
    sectionClockTimer->stop();
    uploadEssay(essay);
    submitAndHandOver(true);
}

void test_xiezuo::submitAndHandOver(bool uploaded)
{
    sectionClockTimer->stop();
    keepTimer->stop();
    const EssayFlow::Target target = EssayFlow::submitTarget(ExamSession::position);
    if (target == EssayFlow::Target::Runner) {
        // The essay opened the order: Integrated Reasoning follows at once,
        // with a fresh clock and without an instruction page.
        ExamSession::clockSeconds = essayClockSeconds;
        ExamSession::position = 2;
        ExamSession::questionNumber = ExamSession::activeOrder[2];
    }
    // A screen with a report under way stays alive, hidden, until it is done.
    leavingByOwnWay = true;
    handOverScreen(this, uploaded ? LeaveMode::Hide : LeaveMode::Close,
                   [target] { return openScreenFor(target); });
}

RecordWrite test_xiezuo::storeEssay(const QString &essay)
{
    // The essay's own row (question 1 of the paper); no row, no write.
    const std::optional<QuestionRecord> row = QuestionStore::loadQuestion(QuestionTable::Mock, paperId, 1);
    if (!row)
        return RecordWrite::success();
    const RecordWrite stored = runInRecordTransaction([&] {
        const RecordWrite answer =
            QuestionStore::updateQuestion(QuestionTable::Mock, row->answerId,
                                          {{QStringLiteral("Answered"), QStringLiteral("已做")},
                                           {QStringLiteral("PersonalAnswer"), essay}});
        return answer ? EssayDraftStore::dropDraft(paperId) : answer;
    });
    if (!stored)
        qDebug() << "sql_query2.lastError";
    return stored;
}

void test_xiezuo::keepDraftWhenDue()
{
    if (EssayFlow::draftKeepDue(essayText(), ExamSession::clockSeconds, keptEssay, keptSeconds))
        keepDraft(true);
}

void test_xiezuo::keepDraft(bool withSeconds)
{
    if (viewingMode || !essayRowFound)
        return;
    EssayDraft draft;
    draft.essay = essayText();
    if (withSeconds)
        draft.secondsLeft = ExamSession::clockSeconds;
    const RecordWrite kept = EssayDraftStore::keepDraft(paperId, draft);
    if (kept) {
        keptEssay = draft.essay;
        keptSeconds = draft.secondsLeft;
        return;
    }
    // Every later keep would fail alike: told once, and the candidate
    // writes on while the next keeps try again.
    if (keepFailureShown)
        return;
    keepFailureShown = true;
    showRecordWriteFailure(kept);
}

void test_xiezuo::uploadEssay(const QString &essay)
{
    const QUrl url = ServiceSettings::makerServiceUrl(SectionFlow::getAnswersPath());
    if (!url.isValid()) {
        qDebug() << "getanswers: no service address set, nothing sent";
        return;
    }
    // The report outlives the screen and ends by itself (deadline, cap).
    ServiceClient::postForm(url,
                            SectionFlow::getAnswersFields(EssayFlow::essayUpload(essay, paperId,
                                                                                 AppConfig::appName,
                                                                                 AppConfig::softVersion)),
                            this, [this](const ServiceReply &reply) { replyFinished(reply); });
}

void test_xiezuo::replyFinished(const ServiceReply &)
{
    // One-way report: the answer is not read.
}

// -------------------------------------------------------------------- End

void test_xiezuo::end_clicked()
{
    controls.showEnd([this] { btn_yes_clicked(); }, [this] { btn_no_clicked(); });
}

void test_xiezuo::btn_no_clicked()
{
    controls.closeEnd();
}

void test_xiezuo::btn_yes_clicked()
{
    ExamSession::introPage = 1;
    controls.closeEnd();
    sectionClockTimer->stop();
    keepTimer->stop();
    // End neither hands the essay in nor reports it: what was written is
    // kept for the next time, without the clock, which starts afresh then.
    keepDraft(false);

    const EssayFlow::Target target = EssayFlow::endTarget(origin);
    if (target != EssayFlow::Target::None) {
        leavingByOwnWay = true;
        handOverScreen(this, target == EssayFlow::Target::PaperList ? LeaveMode::Hide : LeaveMode::Close,
                       [target] { return openScreenFor(target); });
    }
    ExamSession::testId = 0;
    ExamSession::testName.clear();
    ExamSession::location.clear();
    ExamSession::locationTotal.clear();
    ExamSession::questionNumber = 0;
}

// ------------------------------------------------------------------- help

void test_xiezuo::help_clicked()
{
    controls.showHelp([this] { help_btn_no_clicked(); });
}

void test_xiezuo::help_btn_no_clicked()
{
    controls.closeHelp();
}

// ------------------------------------------------------------------ clock

void test_xiezuo::timerDone()
{
    controls.tick();
}

void test_xiezuo::button_clicked()
{
    controls.toggleClock();
}

void test_xiezuo::num_clock_clicked()
{
    controls.toggleLocation(QStringLiteral("Location 1 of 1"));
}

void test_xiezuo::pause_clicked()
{
    controls.pause([this] { resume_clicked(); });
}

void test_xiezuo::resume_clicked()
{
    controls.resume();
}

// --------------------------------------------------------- window events

void test_xiezuo::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::RightButton)
        return;
    SettingMenu menu(nullptr);
    menu.setStyleSheet(UiState::styleSheet);
    menu.exec(QCursor::pos());
}

void test_xiezuo::hideEvent(QHideEvent *event)
{
    // Hidden by a hand-over, the screen does nothing more; minimised (a
    // spontaneous hide) it keeps counting and keeping.
    if (!event->spontaneous()) {
        sectionClockTimer->stop();
        keepTimer->stop();
    }
    QDialog::hideEvent(event);
}

void test_xiezuo::closeEvent(QCloseEvent *event)
{
    sectionClockTimer->stop();
    keepTimer->stop();
    // Closed by its frame during a test: the essay and its seconds are kept
    // as its draft, and the paper is not finished: the essay can still be
    // written, with no more time than it has now.
    if (!viewingMode && !leavingByOwnWay) {
        // Another screen's close may have dropped the shared connection.
        connectRecordDatabase();
        keepDraft(true);
    }
    event->accept();
    closeRecordDatabase();
}
