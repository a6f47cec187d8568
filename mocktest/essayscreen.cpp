#include "mocktest/essayscreen.h"

#include "platform/serviceclient.h"
#include "platform/servicesettings.h"
#include "question/examdialog.h"
#include "question/examframe.h"
#include "rules/essayflow.h"
#include "rules/sectionflow.h"
#include "store/appconfig.h"
#include "store/examsession.h"
#include "store/paperstore.h"
#include "store/programend.h"
#include "store/questionstore.h"
#include "store/recorddatabase.h"
#include "store/recordstall.h"
#include "store/recordtransaction.h"
#include "ui/messagebox.h"
#include "ui/navigation.h"
#include "ui/recordfailurebox.h"
#include "ui/screenhandover.h"
#include "ui/screennotice.h"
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
// How often the screen looks whether the draft is due: a keep begins within
// this time of a key and has as long again to be on the disk.
const int keepIntervalMs = EssayFlow::keptWithinMs / 2;
// How often a draft that could not be read is read again.
const int draftReadIntervalMs = 1000;
// The longest a keep may hold the screen up as it is left; a longer keep
// is waited for with the screen running.
const int leaveWaitMs = 100;
// The last try to keep the text once the candidate chose to leave without
// it: long enough for a file just let go, or a slow disk's second.
const int lastKeepWaitMs = 1000;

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
    // again with what was kept of it, with no more time than it had. What
    // cannot be read is read again, and nothing is written meanwhile; the
    // first read that fails ends the opening's reads.
    EssayDraftRead draft;
    const RecordWrite rowAndPrompt = readRowAndPrompt();
    if (!rowAndPrompt) {
        draft = EssayDraftRead::unreadable(rowAndPrompt);
    } else if (!viewingMode && essayRowFound) {
        draft = EssayDraftStore::readDraft(paperId);
        if (draft.found())
            ExamSession::clockSeconds =
                EssayFlow::openingSeconds(ExamSession::clockSeconds, draft->secondsLeft);
    }
    buildScreen();
    loadPromptAndEssay(draft);
    ProgramEnd::takePart(this, {[this] { return programEndAsked(); }, [this] { programEndCalledOff(); },
                                [this] { handOverAtLoopEnd(); }});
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

    // Said where the candidate looks, never in a box over the essay.
    noticeLabel = createScreenNotice(contentPanel, QStringLiteral("draftNoticeLabel"));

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
    layout->addWidget(noticeLabel);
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
    draftReadTimer = new QTimer(this);
    draftReadTimer->setObjectName(QStringLiteral("draftReadTimer"));
    draftReadTimer->setSingleShot(true);
    draftReadTimer->setInterval(draftReadIntervalMs);
    connect(draftReadTimer, &QTimer::timeout, this, &test_xiezuo::readDraftAgain);
    boundTimer = new QTimer(this);
    boundTimer->setSingleShot(true);
    connect(boundTimer, &QTimer::timeout, this, &test_xiezuo::leaveBoundReached);
}

RecordWrite test_xiezuo::readRowAndPrompt()
{
    // The row first: without it there is nothing to hand in, and a row that
    // cannot be read is no paper without an essay.
    const RecordRead<QuestionRecord> essay = QuestionStore::loadQuestion(QuestionTable::Mock, paperId, 1);
    if (essay.failed())
        return essay.failure;
    const RecordRead<QuestionRecord> prompt =
        QuestionStore::loadQuestionOfType(QuestionTable::Mock, paperId, QStringLiteral("WR"));
    if (prompt.failed())
        return prompt.failure;
    // A paper without an essay row shows an empty prompt and essay, never
    // what an earlier lookup left behind.
    essayRowFound = essay.found();
    essayAnswerId = essay.found() ? essay->answerId : 0;
    handedInEssay = essay.found() ? essay->personalAnswer : QString();
    promptText = prompt.found() ? prompt->question : QString();
    rowAndPromptRead = true;
    return RecordWrite::success();
}

void test_xiezuo::loadPromptAndEssay(const EssayDraftRead &draft)
{
    promptBrowser->setHtml(promptText);

    // Being written, the essay goes on from its draft; viewed, it is the
    // essay handed in.
    QString shown = handedInEssay;
    if (draft.failed()) {
        // Neither the essay handed in nor an empty page stands for it:
        // nothing is written, or kept over it, until it has been read, and
        // the time until then is not the section's.
        draftState = DraftState::Reading;
        controls.holdClocks();
        shown.clear();
        essayEditor->setReadOnly(true);
        showNotice(rowAndPromptRead ? EssayFlow::draftUnreadableNotice(draft.failure.reason)
                                    : EssayFlow::essayUnreadableNotice(draft.failure.reason));
        draftReadTimer->start();
    } else if (viewingMode || !essayRowFound) {
        draftState = DraftState::NotKept;
    } else {
        draftState = DraftState::Read;
        kept = draftOrHandedIn(draft);
        shown = kept.essay;
    }
    // Shown as the characters stored, even when they look like markup;
    // writing goes on at the end.
    essayEditor->setPlainText(shown);
    essayEditor->moveCursor(QTextCursor::End);

    // Last, once the essay is in the editor; the count shows its words from
    // the start.
    connect(essayEditor, &QTextEdit::textChanged, this, &test_xiezuo::xiezuo_daan_textchanged);
    xiezuo_daan_textchanged();
    if (draftState == DraftState::Read)
        keepTimer->start();
}

EssayDraft test_xiezuo::draftOrHandedIn(const EssayDraftRead &read) const
{
    // Without a draft the records hold the essay handed in, and no clock.
    return read.found() ? read.value : EssayDraft{handedInEssay, std::nullopt};
}

void test_xiezuo::readDraftAgain()
{
    EssayDraftKeeper::read(paperId, this, [this](const EssayDraftRead &read) { draftReadAgain(read); });
}

void test_xiezuo::draftReadAgain(const EssayDraftRead &read)
{
    if (draftState != DraftState::Reading || isGone())
        return;
    // The draft's read, off this thread, tells when the file can be read
    // again; the row and the prompt follow here.
    RecordWrite unread = read.failed() ? read.failure : RecordWrite::success();
    if (unread && !rowAndPromptRead) {
        unread = readRowAndPrompt();
        if (unread)
            promptBrowser->setHtml(promptText);
    }
    if (!unread) {
        showNotice(rowAndPromptRead ? EssayFlow::draftUnreadableNotice(unread.reason)
                                    : EssayFlow::essayUnreadableNotice(unread.reason));
        if (!leaving)
            draftReadTimer->start();
        return;
    }
    controls.releaseClocks();
    if (viewingMode || !essayRowFound) {
        // Nothing of it is written here: it shows what was handed in.
        draftState = DraftState::NotKept;
        essayEditor->setPlainText(handedInEssay);
        essayEditor->moveCursor(QTextCursor::End);
        essayEditor->setReadOnly(viewingMode);
        showNotice(QString());
        return;
    }
    draftState = DraftState::Read;
    kept = draftOrHandedIn(read);
    // No more time than the draft had.
    ExamSession::clockSeconds = EssayFlow::openingSeconds(ExamSession::clockSeconds, kept.secondsLeft);
    if (!clockButton->text().isEmpty())
        clockButton->setText(SectionFlow::clockText(ExamSession::clockSeconds));
    essayEditor->setPlainText(kept.essay);
    essayEditor->moveCursor(QTextCursor::End);
    essayEditor->setReadOnly(false);
    showNotice(QString());
    if (!leaving)
        keepTimer->start();
}

void test_xiezuo::showNotice(const QString &text)
{
    noticeLabel->setText(text);
    noticeLabel->setVisible(!text.isEmpty());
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
    handOverScreen(this, LeaveMode::Close, [target] { return openScreenFor(target); });
}

void test_xiezuo::fanhui_clicked()
{
    leaveViewingMode(false);
}

// ------------------------------------------------------ Next and hand-over

ExamDialog *test_xiezuo::buildNextDialog(const QString &message)
{
    // YES hands the essay in: a key meant for the essay lands on NO.
    return ExamDialog::createSafeQuestion(QStringLiteral("Answer Confirmation"), message);
}

void test_xiezuo::next_clicked()
{
    if (viewingMode) {
        leaveViewingMode(true);
        return;
    }
    // Not while the draft is still to be read (an empty essay handed in
    // would take its place), nor while the screen is being left.
    if (draftState == DraftState::Reading || leaving)
        return;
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
    if (leaving)
        return;
    beginLeaving(EssayLeave::Way::HandIn);
    goOnLeaving();
}

void test_xiezuo::next1_btn_yes_clicked()
{
    if (confirmDialog)
        confirmDialog->close();
    if (leaving)
        return;
    beginLeaving(EssayLeave::Way::HandIn);
    leaving->uploads = true;
    goOnLeaving();
}

void test_xiezuo::handInNow()
{
    const QString essay = essayText();
    // An essay that could not be saved stays in the editor, with the reason,
    // and can be written on and handed in again.
    const RecordWrite stored = storeEssay(essay);
    if (!stored) {
        stayOnEssay(writingNotice());
        showRecordWriteFailure(stored);
        return;
    }
    leaving->decided = true;
    const bool uploads = leaving->uploads;
    if (uploads)
        uploadEssay(essay);
    submitAndHandOver(uploads);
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
    handOverScreen(this, uploaded ? LeaveMode::Hide : LeaveMode::Close,
                   [target] { return openScreenFor(target); });
}

RecordWrite test_xiezuo::storeEssay(const QString &essay)
{
    // The essay's own row (question 1 of the paper) as it was read when the
    // screen opened (a hand-in waits until it has been); no row, no write.
    if (!essayRowFound)
        return RecordWrite::success();
    const RecordWrite stored = runInRecordTransaction([&] {
        RecordWrite written =
            QuestionStore::updateQuestion(QuestionTable::Mock, essayAnswerId,
                                          {{QStringLiteral("Answered"), QStringLiteral("已做")},
                                           {QStringLiteral("PersonalAnswer"), essay}});
        written = combinedRecordWrite(written, [this] { return EssayDraftStore::dropDraft(paperId); });
        return combinedRecordWrite(written, [this] { return storeNextSectionStart(); });
    });
    if (!stored)
        qDebug() << "sql_query2.lastError";
    return stored;
}

RecordWrite test_xiezuo::storeNextSectionStart()
{
    // Where the essay opens the order, Continue must find the candidate on
    // Integrated Reasoning with its whole time, whenever a crash comes: the
    // runner's first mark (its question shown, the section's seconds) is
    // written here with the essay, not only once the runner has opened.
    if (EssayFlow::submitTarget(ExamSession::position) != EssayFlow::Target::Runner)
        return RecordWrite::success();
    const RecordRead<int> next =
        QuestionStore::findAnswerId(QuestionTable::Mock, paperId, ExamSession::activeOrder[2]);
    if (next.failed())
        return next.failure;
    // No such question: the runner shows it empty and writes nothing.
    if (!next.found())
        return RecordWrite::success();
    const RecordWrite shown =
        QuestionStore::updateQuestion(QuestionTable::Mock, *next,
                                      {{QStringLiteral("Answered"), QStringLiteral("已做")}});
    return combinedRecordWrite(shown, [this] {
        return PaperStore::updatePaper(paperId,
                                       {{QStringLiteral("TestDate"), QString::number(essayClockSeconds)}});
    });
}

void test_xiezuo::keepDraftWhenDue()
{
    if (draftState != DraftState::Read || isGone())
        return;
    if (leaving) {
        // While the candidate is asked whether to leave without it, what
        // leaving keeps is tried again at the usual pace: once it is kept
        // the question is no longer true and goes.
        if (leaving->question)
            offerLeavingKeep();
        return;
    }
    // While a keep is under way (one that waits for a held file, say) the
    // newest text waits to be kept next, in the place of any older one that
    // has not begun: so it is what the program's end, too, keeps.
    const EssayDraft &newest = handedOver && EssayDraftKeeper::isKeeping(paperId) ? *handedOver : kept;
    const QString essay = essayText();
    if (EssayFlow::draftKeepDue(essay, ExamSession::clockSeconds, newest.essay, newest.secondsLeft))
        offerKeep({essay, ExamSession::clockSeconds});
}

void test_xiezuo::offerLeavingKeep()
{
    const EssayDraft wanted = EssayLeave::wantedDraft(leaving->way, essayText(), ExamSession::clockSeconds);
    const bool underWay = handedOver && EssayDraftKeeper::isKeeping(paperId);
    if (!(wanted == (underWay ? *handedOver : kept)))
        offerKeep(wanted);
}

void test_xiezuo::offerKeep(const EssayDraft &draft)
{
    handedOver = draft;
    EssayDraftKeeper::keep(paperId, draft, this,
                           [this](const EssayDraftKeeper::KeepEnd &ended) { keepEnded(ended); });
}

void test_xiezuo::noteKeepEnded(const EssayDraftKeeper::KeepEnd &ended)
{
    if (ended.outcome) {
        kept = ended.draft;
        failedKeep.reset();
    } else {
        failedKeep = ended;
        if (leaving)
            leaving->keepFailed = ended;
    }
    // While the screen is left, what it says is leaving's: a keep that
    // failed with a newer one under way is no answer yet.
    if (!leaving)
        showNotice(writingNotice());
}

void test_xiezuo::keepEnded(const EssayDraftKeeper::KeepEnd &ended)
{
    if (isGone())
        return;
    noteKeepEnded(ended);
    if (leaving) {
        // A question that the keep made untrue goes; the leaving takes up
        // again once it has.
        if (leaving->question) {
            if (kept.essay == essayText())
                leaving->question->reject();
            else if (!ended.outcome)
                askedAgain(ended.outcome.reason);
            return;
        }
        goOnLeaving();
        return;
    }
    // A newer keep handed over meanwhile has the last word. Keys typed while
    // this one was under way are kept at once rather than at the next look,
    // so that a slow disk does not add up to a lost second.
    if (!EssayDraftKeeper::isKeeping(paperId) && ended.outcome && essayText() != kept.essay)
        keepDraftWhenDue();
}

QString test_xiezuo::writingNotice() const
{
    // Only text that is not kept is told about: where the keep that failed
    // held the very text the records have, only its clock is missing.
    if (!failedKeep || failedKeep->draft.essay == kept.essay)
        return QString();
    return EssayFlow::keepFailureNotice(failedKeep->outcome.reason);
}

void test_xiezuo::askedAgain(const QString &reason)
{
    // What the question tells of the latest keep stays true.
    if (auto *box = qobject_cast<frmMessageBox *>(leaving->question.data()))
        box->setTextAndKind(EssayFlow::leaveUnkeptQuestion(reason), 1);
    leaving->askedReason = reason;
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
    if (leaving)
        return;
    controls.showEnd([this] { btn_yes_clicked(); }, [this] { btn_no_clicked(); });
}

void test_xiezuo::btn_no_clicked()
{
    controls.closeEnd();
}

void test_xiezuo::btn_yes_clicked()
{
    controls.closeEnd();
    if (leaving)
        return;
    // End neither hands the essay in nor reports it: what was written is
    // kept for the next time, without the clock, which starts afresh then.
    beginLeaving(EssayLeave::Way::End);
    goOnLeaving();
}

void test_xiezuo::finishEnd()
{
    ExamSession::introPage = 1;
    sectionClockTimer->stop();
    keepTimer->stop();
    const EssayFlow::Target target = EssayFlow::endTarget(origin);
    if (target != EssayFlow::Target::None) {
        handOverScreen(this, target == EssayFlow::Target::PaperList ? LeaveMode::Hide : LeaveMode::Close,
                       [target] { return openScreenFor(target); });
    }
    ExamSession::testId = 0;
    ExamSession::testName.clear();
    ExamSession::location.clear();
    ExamSession::locationTotal.clear();
    ExamSession::questionNumber = 0;
}

// ---------------------------------------------------------------- leaving

void test_xiezuo::beginLeaving(EssayLeave::Way way)
{
    Leaving begun;
    begun.way = way;
    // The clock waits with the candidate; it runs on if they stay.
    begun.clockRan = sectionClockTimer->isActive();
    leaving = begun;
    keepTimer->stop();
    draftReadTimer->stop();
    sectionClockTimer->stop();
    // End and the window's close end as the program's end does: a keep
    // that has not ended by the same bound (a disk that does not answer)
    // is asked about.
    if (way == EssayLeave::Way::End || way == EssayLeave::Way::Close) {
        leaving->bound = QDeadlineTimer(ProgramEnd::exitWaitMs);
        boundTimer->start(ProgramEnd::exitWaitMs);
    }
    // What is handed in, or kept as the program ends, is what is on the
    // screen now.
    if (way == EssayLeave::Way::HandIn || way == EssayLeave::Way::Quit)
        essayEditor->setReadOnly(true);
}

void test_xiezuo::goOnLeaving()
{
    if (!leaving || leaving->decided || leaving->question)
        return;
    const EssayLeave::Decision next = decideLeaving();
    switch (next.step) {
    case EssayLeave::Step::Go:
        // Only the clock is not kept: its keep, begun or not, is not waited
        // for.
        if (next.clockLetGo)
            EssayDraftKeeper::settle(paperId, 0, this, {});
        leaveNow();
        return;
    case EssayLeave::Step::Wait: showNotice(next.notice); return;
    case EssayLeave::Step::Ask: break;
    }
    // The candidate is told before the screen goes, and may stay to copy
    // the text; the question alone says what would be lost. Meanwhile the
    // text is kept again at the usual pace; a keep that succeeds closes
    // the question, and the leaving goes on.
    showNotice(QString());
    boundTimer->stop();
    leaving->askedReason = next.reason;
    keepTimer->start();
    const bool leave = confirmDestructiveMessageBox(next.question, &leaving->question);
    if (!leaving || leaving->decided)
        return;
    keepTimer->stop();
    leaving->question.clear();
    if (leave) {
        keepLastTime();
        leaveNow();
    } else if (draftState == DraftState::Read && kept.essay == essayText()) {
        // Kept while the question was open: nothing would be lost now.
        goOnLeaving();
    } else {
        stayOnEssay(EssayFlow::keepFailureNotice(leaving->askedReason));
    }
}

void test_xiezuo::keepLastTime()
{
    // The candidate chose to go without what is not kept: one more try
    // first, briefly waited for; one still under way goes on after the
    // screen, and the program's end waits for it within its bound.
    if (draftState != DraftState::Read || leaving->way == EssayLeave::Way::HandIn)
        return;
    offerLeavingKeep();
    if (const std::optional<EssayDraftKeeper::KeepEnd> ended =
            EssayDraftKeeper::waitFor(paperId, lastKeepWaitMs)) {
        noteKeepEnded(*ended);
    } else if (EssayDraftKeeper::isKeeping(paperId)) {
        // That was the press's one wait: the keep still under way holds the
        // file or waits for it, and the screen the leaving opens reads
        // without waiting for it again.
        RecordStall::begin();
    }
}

EssayLeave::Decision test_xiezuo::decideLeaving()
{
    EssayLeave::Situation now;
    now.way = leaving->way;
    if (now.way == EssayLeave::Way::HandIn) {
        // After every keep of this essay: none may bring its draft back once
        // it is handed in. One held up by a slow disk is waited for with the
        // screen running; the hand-in goes on once it has ended.
        now.keeping = !EssayDraftKeeper::settle(paperId, leaveWaitMs, this, [this] { goOnLeaving(); });
        return EssayLeave::decide(now);
    }
    // Nothing could be written that is not kept.
    if (draftState != DraftState::Read)
        return {};
    for (;;) {
        now.wanted = EssayLeave::wantedDraft(now.way, essayText(), ExamSession::clockSeconds);
        now.kept = kept;
        now.keeping = EssayDraftKeeper::isKeeping(paperId);
        now.boundReached = leaving->boundReached;
        if (const std::optional<RecordWrite> held = EssayDraftKeeper::heldUp(paperId))
            now.heldUpReason = held->reason;
        if (leaving->keepFailed) {
            now.failedDraft = leaving->keepFailed->draft;
            now.failureReason = leaving->keepFailed->outcome.reason;
        }
        const EssayLeave::Decision next = EssayLeave::decide(now);
        if (next.step != EssayLeave::Step::Wait)
            return next;
        // Takes the place of a keep not begun; one under way of the same
        // draft goes on. A quick keep is waited for here, with no word.
        offerKeep(now.wanted);
        const std::optional<EssayDraftKeeper::KeepEnd> ended =
            EssayDraftKeeper::waitFor(paperId, leaveWaitMs);
        if (!ended)
            return next; // keepEnded() goes on from here
        noteKeepEnded(*ended);
    }
}

void test_xiezuo::leaveNow()
{
    switch (leaving->way) {
    case EssayLeave::Way::HandIn: handInNow(); return;
    case EssayLeave::Way::End:
        leaving->decided = true;
        finishEnd();
        return;
    case EssayLeave::Way::Close: {
        leaving->decided = true;
        // From the close event itself, the close goes on there.
        const QDeadlineTimer bound = leaving->bound;
        QTimer::singleShot(0, this, [this, bound] {
            if (!isVisible())
                return;
            // The last window's close ends the program: within the bound
            // the candidate's close began, as "退出" ends within its own,
            // not within a new one from the window's going.
            const QMetaObject::Connection last =
                connect(qGuiApp, &QGuiApplication::lastWindowClosed, this,
                        [bound] { ProgramEnd::lastWindowClosedWithin(bound); });
            close();
            disconnect(last);
        });
        return;
    }
    case EssayLeave::Way::Quit:
        leaving->decided = true;
        boundTimer->stop();
        ProgramEnd::ready(this);
        return;
    }
}

void test_xiezuo::stayOnEssay(const QString &notice)
{
    const bool clockRan = leaving && leaving->clockRan;
    const bool quitting = leaving && leaving->way == EssayLeave::Way::Quit;
    leaving.reset();
    boundTimer->stop();
    showNotice(notice);
    if (clockRan)
        sectionClockTimer->start();
    if (draftState == DraftState::Read) {
        // A hand-in and the program's end took the keys.
        essayEditor->setReadOnly(false);
        keepTimer->start();
    } else if (draftState == DraftState::Reading) {
        draftReadTimer->start();
    }
    essayEditor->setFocus();
    if (quitting)
        ProgramEnd::callOff(this);
}

// ------------------------------------------------------- the program's end

bool test_xiezuo::programEndAsked()
{
    // Nothing written here can be missing from the records: it is viewed,
    // not read yet, or handed over.
    if (viewingMode || isGone() || draftState != DraftState::Read)
        return true;
    // The program ends rather than the screen: a hand-in, End or close that
    // waits for a keep gives way, and what is written is kept as the draft,
    // with its clock, as it stands now.
    if (!leaving) {
        beginLeaving(EssayLeave::Way::Quit);
    } else {
        leaving->way = EssayLeave::Way::Quit;
        leaving->keepFailed.reset();
        leaving->boundReached = false;
        essayEditor->setReadOnly(true);
    }
    leaving->bound = ProgramEnd::deadline();
    boundTimer->start(int(qMax<qint64>(0, leaving->bound.remainingTime())));
    // An open question answers for the end too.
    if (!leaving->question)
        goOnLeaving();
    return isGone();
}

void test_xiezuo::leaveBoundReached()
{
    if (!leaving || leaving->way == EssayLeave::Way::HandIn || leaving->decided)
        return;
    // A keep still under way at the bound (held up by a held file, or by a
    // disk that does not answer): the text kept goes, text not kept is the
    // candidate's choice.
    leaving->boundReached = true;
    goOnLeaving();
}

void test_xiezuo::programEndCalledOff()
{
    if (!leaving || leaving->way != EssayLeave::Way::Quit)
        return;
    stayOnEssay(writingNotice());
}

void test_xiezuo::handOverAtLoopEnd()
{
    // The program ends without this screen having had its part (the event
    // loop ended some other way): what is written still goes to be kept,
    // within the end's bound. Not after the candidate chose to go without.
    if (viewingMode || isGone() || draftState != DraftState::Read)
        return;
    const EssayDraft final =
        EssayLeave::wantedDraft(EssayLeave::Way::Quit, essayText(), ExamSession::clockSeconds);
    if (final == kept && !EssayDraftKeeper::isKeeping(paperId))
        return;
    offerKeep(final);
}

// ------------------------------------------------------------------- help

void test_xiezuo::help_clicked()
{
    // Not while the screen is being left: it may go under the box, whose
    // button would then answer nothing.
    if (leaving)
        return;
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
    // Nor is a pause taken then: the clock waits with the leaving already.
    if (leaving)
        return;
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
        draftReadTimer->stop();
    }
    QDialog::hideEvent(event);
}

void test_xiezuo::closeEvent(QCloseEvent *event)
{
    // Closed by its frame during a test: the essay and its seconds are kept
    // as its draft, and the paper is not finished: the essay can still be
    // written, with no more time than it has now. The window goes once
    // they are kept, or once the candidate chose to leave without them;
    // while it is being left another way, the frame waits for that.
    if (!viewingMode && !isGone()) {
        if (!leaving) {
            beginLeaving(EssayLeave::Way::Close);
            goOnLeaving();
        }
        if (!isGone()) {
            event->ignore();
            return;
        }
    }
    sectionClockTimer->stop();
    keepTimer->stop();
    draftReadTimer->stop();
    event->accept();
    closeRecordDatabase();
}
