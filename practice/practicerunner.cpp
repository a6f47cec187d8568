#include "practice/practicerunner.h"

#include "feedback/errorreportform.h"
#include "feedback/readingfontdialog.h"
#include "platform/serviceclient.h"
#include "question/examframe.h"
#include "question/questionnotedialog.h"
#include "question/questionview.h"
#include "rules/practicerun.h"
#include "rules/sectionflow.h"
#include "store/answercheck.h"
#include "store/appconfig.h"
#include "store/examsession.h"
#include "store/practicesection.h"
#include "store/practicesetstore.h"
#include "store/questionstore.h"
#include "store/recorddatabase.h"
#include "store/recordtransaction.h"
#include "ui/listtable.h"
#include "ui/messagebox.h"
#include "ui/navigation.h"
#include "ui/recordfailurebox.h"
#include "ui/settingmenu.h"
#include "ui/sharedicon.h"
#include "ui/uistate.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariant>

namespace {

const QString kShown = QStringLiteral("已做");
const QString kCollected = QStringLiteral("收藏");
const QString kShowAnswer = QStringLiteral("  显示答案  ");
const QString kHideAnswer = QStringLiteral("  隐藏答案  ");

} // namespace

practice::practice(QWidget *parent)
    : QuestionScreen(parent)
{
    connectRecordDatabase();
    ExamSession::clockSeconds = 0;
    // Seconds left over from an earlier screen belong to no question here.
    ExamSession::questionSeconds = 0;
    ExamSession::currentScreen = QStringLiteral("practice");
    setUpSoftKeyboard();
    initWindow();
    // A note window an earlier screen left open may be about a question of
    // this set.
    for (QuestionNoteDialog *note : QuestionNoteDialog::openNotes(view->table()))
        connect(note, &QuestionNoteDialog::noteSaved, this, &practice::noteSaved);
}

practice::~practice() = default;

void practice::initWindow()
{
    ExamFrame frame(this);
    titleLabel = frame.titleLabel();
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    UiState::menuMode = 1;

    questionTimer = new QTimer(this);
    questionTimer->setObjectName(QStringLiteral("questionTimer"));
    connect(questionTimer, &QTimer::timeout, this, &practice::timer_jishi);
    questionTimer->start(1000);

    buildRunnerWindow(frame);
    showQuestion();
}

void practice::buildRunnerWindow(const ExamFrame &frame)
{
    QWidget *bar = ListTable::addToolBar(
        this, 80,
        {{QStringLiteral("  计算器  "), QStringLiteral("calculatorButton"), [this] { calculator_clicked(); }},
         {QStringLiteral("  问题反馈  "), QStringLiteral("fankuiButton"), [this] { fankui_clicked(); }},
         {QStringLiteral("  字体设置  "), QStringLiteral("zitiButton"), [this] { ziti_clicked(); }},
         {QStringLiteral("笔记本"), QStringLiteral("noteButton"), [this] { zuotibiji_clicked(); }},
         {QStringLiteral("收藏"), QStringLiteral("collectButton"), [this] { shoucang_clicked(); }},
         {QStringLiteral("  句子本  "), QStringLiteral("juzibenButton"), [this] { juziben_clicked(); }},
         {QStringLiteral("  生词本  "), QStringLiteral("shengcibenButton"), [this] { shengciben_clicked(); }},
         {QStringLiteral("  在线字典  "), QStringLiteral("zidianButton"), [this] { zidian_clicked(); }},
         {kShowAnswer, QStringLiteral("showAnswerButton"), [this] { xianshi_daan_clicked(); }},
         {QStringLiteral("  Review  "), QStringLiteral("reviewButton"), [this] { Review_clicked(); }}},
        0, QStringLiteral("examToolStrip"));
    calculatorButton = bar->findChild<QPushButton *>(QStringLiteral("calculatorButton"));
    noteButton = bar->findChild<QPushButton *>(QStringLiteral("noteButton"));
    noteButton->setIconSize(QSize(36, 16));
    collectButton = bar->findChild<QPushButton *>(QStringLiteral("collectButton"));
    collectButton->setIconSize(QSize(36, 22));
    showAnswerButton = bar->findChild<QPushButton *>(QStringLiteral("showAnswerButton"));

    // Bottom bar.
    helpButton = frame.helpButton();
    endButton = frame.endButton();
    pauseButton = frame.pauseButton();
    resumeButton = frame.resumeButton();
    nextButton = frame.nextButton();
    nextButton->setFont(QFont(QStringLiteral("宋体"), 12, QFont::Bold));

    // Clock and location at the top right.
    clockButton = frame.iconButton(QStringLiteral(":/image/time.png"), QSize(23, 21));
    clockButton->setObjectName(QStringLiteral("clockButton"));
    clockButton->setFont(UiState::uiFont);
    clockButton->setStyleSheet(QString());
    clockButton->setProperty("whiteText", true);
    clockButton->setText(SectionFlow::clockText(ExamSession::clockSeconds));
    clockTimer = new QTimer(this);
    clockTimer->setObjectName(QStringLiteral("clockTimer"));
    connect(clockTimer, &QTimer::timeout, this, &practice::timerDone);
    clockTimer->start(1000);
    if (origin == QLatin1String("practice_Ctb") || origin == QLatin1String("practice_Scb")) {
        // A question reopened from a book runs without the clock.
        clockButton->hide();
        clockTimer->stop();
    }
    locationButton = frame.iconButton(QStringLiteral(":/image/num.png"), QSize(29, 21));
    locationButton->setObjectName(QStringLiteral("locationButton"));
    locationButton->setFont(UiState::uiFont);
    locationButton->setStyleSheet(QString());
    locationButton->setProperty("whiteText", true);
    controls.attach(
        {this, clockTimer, clockButton, locationButton, pauseButton, resumeButton, questionTimer});

    // The question with its passage, and the explanation below the answers.
    view = new QuestionView(tables ? tables->questionTable : QuestionTable::PracticeReading,
                            QuestionView::Mode::Answering, frame.panel());
    view->setObjectName(QStringLiteral("questionView"));
    view->setReadingFont(UiState::readingFont);
    answerView = new QTextBrowser;
    answerView->setObjectName(QStringLiteral("answerView"));
    answerView->setMinimumHeight(350);
    answerView->setFont(UiState::readingFont);
    answerView->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);border-width:1;"));
    answerView->setTextInteractionFlags(Qt::NoTextInteraction);
    answerView->hide();
    view->addBelowAnswers(answerView);

    // Ctrl+C over the passage copies nothing.
    undoAction = new QAction(QStringLiteral("Action_undo"), this);
    undoAction->setShortcut(QKeySequence(QStringLiteral("CTRL+C")));
    view->passageBrowser()->addAction(undoAction);
    connect(undoAction, &QAction::triggered, this, &practice::undo);

    frame.addClockColumn(clockButton, locationButton);
    QVBoxLayout *panelLayout = frame.panelLayout();
    panelLayout->addSpacing(20);
    panelLayout->addWidget(view, 1);
    panelLayout->addSpacing(20);
    ExamFrame::addBottomBar(panelLayout, {helpButton, endButton, pauseButton, resumeButton}, {nextButton});

    connect(helpButton, &QPushButton::clicked, this, &practice::help_clicked);
    connect(endButton, &QPushButton::clicked, this, &practice::end_clicked);
    connect(pauseButton, &QPushButton::clicked, this, &practice::pause_clicked);
    connect(resumeButton, &QPushButton::clicked, this, &practice::resume_clicked);
    connect(nextButton, &QPushButton::clicked, this, &practice::next_clicked);
    connect(locationButton, &QPushButton::clicked, this, &practice::num_clock_clicked);
    connect(view, &QuestionView::optionChosen, this, &practice::xuanxiang_clicked);
    followSelection(view);
    SettingMenu::leaveTextMenusToScreen(this);
}

// ---------------------------------------------------------------- display

void practice::setCollectLook(bool collected)
{
    collectButton->setIcon(
        sharedIcon(collected ? QStringLiteral(":/image/star1.png") : QStringLiteral(":/image/star0.png")));
    collectButton->setText(collected ? QStringLiteral("已收藏") : QStringLiteral("收藏"));
}

void practice::setNoteLook(bool hasNote)
{
    noteButton->setIcon(
        sharedIcon(hasNote ? QStringLiteral(":/image/biji1.png") : QStringLiteral(":/image/biji2.png")));
    noteButton->setText(QStringLiteral("笔记本"));
}

void practice::showQuestion()
{
    // The count first (Next at the last question finishes the set), then
    // the question; the first read that fails ends it, so a held file
    // holds the screen up once. That wait, and the time until the question
    // can be read, count neither for the set's clock nor for the question.
    controls.holdClocks();
    RecordRead<QuestionRecord> row;
    if (!countRead) {
        const RecordRead<QString> total =
            PracticeRun::locationTotal(section, setId, ExamSession::locationTotal);
        if (total.found()) {
            ExamSession::locationTotal = *total;
            countRead = true;
        } else {
            row = RecordRead<QuestionRecord>::unreadable(total.failure);
        }
    }
    if (countRead && tables)
        row = QuestionStore::loadQuestion(tables->questionTable, setId, ExamSession::questionNumber);
    questionFound = row.found();
    unreadQuestion = row.failed();
    if (!unreadQuestion)
        controls.releaseClocks();
    if (!row) {
        // Nothing to show and nothing to write through.
        qDebug() << "sql_query.lastError"
                 << "no question" << setId << ExamSession::questionNumber;
        currentQuestion.clear();
        view->clear();
        if (unreadQuestion) {
            // Said once it can be seen; Next reads the question again.
            const RecordWrite failure = row.failure;
            whenDrawn([failure] { showRecordWriteFailure(failure, RecordItem::Read); });
        }
        return;
    }
    currentQuestion = *row;
    // The row's kind names its section ("Math _Calculator", ...); a kind that
    // would lead to another table is not taken.
    if (sharesQuestionTable(section, row->questionKind))
        section = row->questionKind;

    setNoteLook(!row->note.isEmpty());
    setCollectLook(row->collect == kCollected);
    qDebug() << "stored answer present:" << !row->personalAnswer.isEmpty();
    // A stored answer of blanks counts as a typed answer.
    ExamSession::answerChosen = row->personalAnswer.isEmpty() ? 0 : 1;
    titleLabel->setText(QStringLiteral("<font color = white>%1</font>").arg(setName.toHtmlEscaped()));
    ExamSession::location = QString::number(ExamSession::questionNumber);
    calculatorButton->setVisible(isMathSection(section));
    view->showQuestion(*row);
    renderQuestionText();

    const RecordWrite shown = QuestionStore::updateQuestion(tables->questionTable, row->answerId,
                                                            {{QStringLiteral("Answered"), kShown}});
    if (!shown) {
        qDebug() << "sql_query2.lastError";
        // Told once: every later question of this run would fail alike.
        if (!progressFailureShown) {
            progressFailureShown = true;
            whenDrawn([shown] { showRecordWriteFailure(shown, RecordItem::Progress); });
        }
    }
}

void practice::renderQuestionText()
{
    locationButton->setText(SectionFlow::locationText(ExamSession::location, ExamSession::locationTotal));
    showAnswerButton->setText(kShowAnswer);
    answerView->clear();
    answerView->hide();
}

// ---------------------------------------------------------------- answering

RecordWrite practice::storeAnswer(const QString &answer)
{
    if (!tables || !questionFound)
        return RecordWrite::success(); // no question, nothing to keep
    // One statement: the answer, its shown mark and the wrong count land
    // together or not at all.
    const QString wrong = SectionFlow::nextWrongCount(currentQuestion.wrong,
                                                      isAnswerCorrect(answer, currentQuestion.trueAnswer));
    const RecordWrite stored = QuestionStore::updateQuestion(tables->questionTable, currentQuestion.answerId,
                                                             {{QStringLiteral("PersonalAnswer"), answer},
                                                              {QStringLiteral("Answered"), kShown},
                                                              {QStringLiteral("Wrong"), wrong}});
    if (!stored) {
        qDebug() << "sql_query2.lastError";
        return stored;
    }
    // The wrong count stays the one read at display: it grows by at most
    // one per showing of the question.
    currentQuestion.personalAnswer = answer;
    return stored;
}

void practice::showStoredAnswer()
{
    // A choice that could not be saved is not shown as made; the rest of
    // the question stays as the candidate has it.
    ExamSession::answerChosen = currentQuestion.personalAnswer.isEmpty() ? 0 : 1;
    view->showChosenOption(currentQuestion.personalAnswer);
}

void practice::xuanxiang_clicked(const QString &letter)
{
    ExamSession::answerChosen = 1;
    const RecordWrite stored = storeAnswer(letter);
    if (!stored) {
        showStoredAnswer();
        showRecordWriteFailure(stored);
    }
}

bool practice::hasTypedAnswer() const
{
    return view->answerForm() == QuestionView::AnswerForm::FillIn && !view->answer().isEmpty();
}

RecordWrite practice::saveTypedAnswer()
{
    return hasTypedAnswer() ? storeAnswer(view->answer()) : RecordWrite::success();
}

void practice::Review_clicked()
{
    // A typed answer that could not be saved keeps the candidate here, with
    // the text still in its field.
    const RecordWrite typed = saveTypedAnswer();
    if (!typed) {
        showRecordWriteFailure(typed);
        return;
    }
    // The runner is left hidden for good: nothing of it may keep counting.
    stopTimers();
    handOverSection();
    openScreen(Screen::PracticeReview, this, LeaveMode::Hide);
}

void practice::xianshi_daan_clicked()
{
    if (showAnswerButton->text() == kShowAnswer) {
        showAnswerButton->setText(kHideAnswer);
        answerView->setText(SectionFlow::rewriteImagePaths(currentQuestion.solution, AppConfig::appDir));
        answerView->show();
    } else if (showAnswerButton->text() == kHideAnswer) {
        showAnswerButton->setText(kShowAnswer);
        answerView->clear();
        answerView->hide();
    }
}

void practice::num_clock_clicked()
{
    controls.toggleLocation(SectionFlow::locationText(ExamSession::location, ExamSession::locationTotal));
}

void practice::undo() { }

// ---------------------------------------------------------------- marks and notes

RecordRead<QuestionRecord> practice::storedQuestion() const
{
    if (!tables || !questionFound)
        return RecordRead<QuestionRecord>::notThere();
    return QuestionStore::loadQuestionByAnswerId(tables->questionTable, currentQuestion.answerId);
}

bool practice::readAgainWhenUnread()
{
    if (!unreadQuestion)
        return false;
    showQuestion();
    return true;
}

void practice::shoucang_clicked()
{
    if (readAgainWhenUnread())
        return;
    const RecordRead<QuestionRecord> row = storedQuestion();
    if (row.failed()) {
        // The mark is decided by what is stored: nothing is written.
        showRecordWriteFailure(row.failure, RecordItem::Read);
        return;
    }
    if (!tables || !row)
        return;
    const bool collect = row->collect != kCollected;
    // The button shows the mark only once it is stored.
    const RecordWrite marked =
        QuestionStore::updateQuestion(tables->questionTable, row->answerId,
                                      {{QStringLiteral("Collect"), collect ? kCollected : QString()}});
    if (!marked) {
        qDebug() << "sql_query2.lastError";
        setCollectLook(row->collect == kCollected);
        showRecordWriteFailure(marked, RecordItem::Collect);
        return;
    }
    setCollectLook(collect);
}

void practice::zuotibiji_clicked()
{
    if (readAgainWhenUnread() || !tables || !questionFound)
        return;
    // The window keeps the question it was opened for.
    QuestionNoteDialog *dialog =
        QuestionNoteDialog::open(this, tables->questionTable, currentQuestion.answerId, noteDialog);
    if (dialog)
        connect(dialog, &QuestionNoteDialog::noteSaved, this, &practice::noteSaved);
}

void practice::noteSaved(int answerId, const QString &note)
{
    if (answerId != currentQuestion.answerId)
        return;
    setNoteLook(!note.isEmpty());
    noteButton->show();
}

// ---------------------------------------------------------------- next and completion

void practice::check_btn_no_clicked()
{
    controls.closeUnanswered();
}

void practice::xuanze_btn_yes_clicked()
{
    ExamSession::answerConfirmed = 1;
    controls.closeConfirm();
}

void practice::xuanze_btn_no_clicked()
{
    ExamSession::answerConfirmed = 0;
    controls.closeConfirm();
}

void practice::confirmUnansweredDialog()
{
    controls.showUnanswered(QStringLiteral("unansweredDialog"), [this] { check_btn_no_clicked(); });
}

void practice::confirmAnswerDialog()
{
    // Only YES moves on, whatever an earlier dialog left behind.
    ExamSession::answerConfirmed = 0;
    controls.showConfirm([this] { xuanze_btn_yes_clicked(); }, [this] { xuanze_btn_no_clicked(); });
}

void practice::next_clicked()
{
    // A question that could not be read is neither skipped nor counted.
    if (readAgainWhenUnread())
        return;
    const QPointer<practice> self(this);
    // A typed fill-in answer counts as an answer.
    if (ExamSession::answerChosen == 0 && !hasTypedAnswer()) {
        confirmUnansweredDialog();
        return;
    }
    confirmAnswerDialog();
    if (!self || ExamSession::answerConfirmed == 0)
        return;

    const int total = ExamSession::locationTotal.toInt();
    const int leaving = ExamSession::questionNumber;
    const bool completes = total == leaving;
    const bool pastEnd = total < leaving;
    // The typed answer, the question's time and at the end the set's
    // "完成" are kept together or not at all, each tried only while the ones
    // before it were kept. The group holds the file from its start, so a
    // held file costs one wait; the set's report is read under the same
    // hold, with what was just written.
    const bool typed = hasTypedAnswer() && questionFound;
    const bool writes = tables && (typed || completes || (questionFound && !pastEnd));
    RecordRead<QStringList> report = RecordRead<QStringList>::of({});
    const RecordWrite kept = !writes ? RecordWrite::success() : runInRecordTransaction([&] {
        RecordWrite stored = saveTypedAnswer();
        if (completes) {
            stored = combinedRecordWrite(stored, [&] { return storeCompletion(*tables); });
            if (stored)
                report = QuestionStore::listPersonalAnswers(tables->questionTable, setId);
        } else if (!pastEnd) {
            stored = combinedRecordWrite(stored, [&] { return storeTime(*tables); });
        }
        return stored;
    });
    if (!kept) {
        // Nothing was saved: the question stays as the candidate sees it
        // (the option chosen, the text typed), and Next pressed again takes
        // it and goes on as this one would have.
        showRecordWriteFailure(kept);
        return;
    }

    ExamSession::answerChosen = 0;
    questionTimer->stop();
    ++ExamSession::questionNumber;
    if (completes) {
        completeSet(report);
        return;
    }
    if (pastEnd) {
        clockTimer->stop();
        return;
    }
    ExamSession::questionSeconds = 0;
    questionTimer->start(1000);
    showQuestion();
}

RecordWrite practice::storeTime(const PracticeTables &set)
{
    if (!questionFound)
        return RecordWrite::success();
    const RecordWrite stored =
        QuestionStore::updateQuestion(set.questionTable, currentQuestion.answerId,
                                      {{QStringLiteral("Time"),
                                        QString::number(ExamSession::questionSeconds)}});
    if (!stored)
        qDebug() << "sql_query2.lastError4";
    return stored;
}

RecordWrite practice::storeCompletion(const PracticeTables &set)
{
    const RecordWrite finished = PracticeSetStore::markSetFinished(set, setId);
    if (!finished) {
        qDebug() << "sql_query2.lastError2";
        return finished;
    }
    if (!questionFound)
        return finished;
    const RecordWrite last = QuestionStore::updateQuestion(set.questionTable, currentQuestion.answerId,
                                                           {{QStringLiteral("Answered"), kShown},
                                                            {QStringLiteral("Time"),
                                                             QString::number(ExamSession::questionSeconds)}});
    if (!last)
        qDebug() << "sql_query2.lastError4";
    return last;
}

void practice::completeSet(const RecordRead<QStringList> &report)
{
    stopTimers();
    // A report of rows that could not be read is not sent as empty.
    if (report.failed())
        showRecordWriteFailure(report.failure, RecordItem::Read);
    else
        uploadAnswers(report.value);
    handOverSection();
    openScreen(Screen::PracticeReport, this, LeaveMode::Hide);
}

void practice::uploadAnswers(const QStringList &answers)
{
    const QString uploadType = tables ? tables->uploadType : QString();
    SectionFlow::GetAnswersRequest request;
    request.moudle = AppConfig::appName;
    request.content = SectionFlow::sectionAnswersContent(answers);
    request.partNumber = setName;
    request.softVersion = AppConfig::softVersion;
    request.type = uploadType;
    // The request outlives the runner; its outcome is only logged.
    ServiceClient::postForm(ServiceClient::serviceUrl(SectionFlow::getAnswersPath()),
                            SectionFlow::getAnswersFields(request), QCoreApplication::instance(),
                            [](const ServiceReply &reply) {
                                if (reply.ok)
                                    qDebug() << "成功";
                                else
                                    qDebug() << "getanswers failed" << reply.errorText;
                            });
}

// ---------------------------------------------------------------- clock, help, pause and end

void practice::timerDone()
{
    if (ExamSession::clockSeconds < 0) {
        clockTimer->stop();
        showMessageBoxOfKind(QStringLiteral("Time is out."), 0);
        return;
    }
    if (!clockButton->text().isEmpty())
        clockButton->setText(SectionFlow::clockText(ExamSession::clockSeconds));
    ++ExamSession::clockSeconds;
}

void practice::timer_jishi()
{
    ++ExamSession::questionSeconds;
}

void practice::help_clicked()
{
    controls.showHelp(PracticeRun::helpText(), UiState::screenHeight / 2, [this] { help_btn_no_clicked(); });
}

void practice::help_btn_no_clicked()
{
    controls.closeHelp();
}

void practice::end_clicked()
{
    controls.showEnd([this] { btn_yes_clicked(); }, [this] { btn_no_clicked(); });
}

void practice::handOverSection()
{
    // The rows' own section ("Math _Calculator") goes on to what opens next.
    ExamSession::section = section;
}

void practice::btn_no_clicked()
{
    controls.closeEnd();
}

void practice::btn_yes_clicked()
{
    controls.closeEnd();
    stopTimers();
    ExamSession::testId = 0;
    ExamSession::testName.clear();
    ExamSession::location.clear();
    ExamSession::locationTotal.clear();
    ExamSession::questionNumber = 0;
    ExamSession::questionSeconds = 0;
    handOverSection();
    openScreen(PracticeRun::endTarget(origin), this);
}

void practice::pause_clicked()
{
    controls.pause([this] { resume_clicked(); });
}

void practice::resume_clicked()
{
    controls.resume();
}

void practice::stopTimers()
{
    clockTimer->stop();
    questionTimer->stop();
}

// ---------------------------------------------------------------- tools, selection and menu

void practice::fankui_clicked()
{
    handOverSection();
    ErrorReportForm::open(this, ErrorReport::Host::PracticeRunner, feedbackDialog);
}

void practice::ziti_clicked()
{
    ReadingFontDialog::run(
        this, [this] { return readingFontTargets(); }, fontDialog);
}

QList<QWidget *> practice::readingFontTargets() const
{
    QList<QWidget *> targets = view->readingFontWidgets();
    targets << answerView;
    return targets;
}

void practice::closeEvent(QCloseEvent *event)
{
    stopTimers();
    QuestionScreen::closeEvent(event);
}
