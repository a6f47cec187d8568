#include "mocktest/examrunner.h"

#include "platform/serviceclient.h"
#include "platform/servicesettings.h"
#include "question/examframe.h"
#include "question/questionview.h"
#include "rules/irlayouts.h"
#include "rules/sectionflow.h"
#include "store/answercheck.h"
#include "store/appconfig.h"
#include "store/examsession.h"
#include "store/paperstore.h"
#include "store/questionrecord.h"
#include "store/questionstore.h"
#include "store/recorddatabase.h"
#include "store/recordtransaction.h"
#include "ui/listtable.h"
#include "ui/navigation.h"
#include "ui/recordfailurebox.h"
#include "ui/screenhandover.h"
#include "ui/screenswitch.h"
#include "ui/settingmenu.h"
#include "ui/sharedicon.h"
#include "ui/uistate.h"

#include <QAction>
#include <QCloseEvent>
#include <QDebug>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariant>

namespace {

const QString answeredMark = QStringLiteral("已做");

// Choice lists are shared with the analysis viewer; make sure the entries
// the runner writes exist.
void ensureEntries(QStringList &list, int count)
{
    while (list.size() < count)
        list << QString();
}

} // namespace

test::test(QWidget *parent)
    : QuestionScreen(parent)
{
    ExamSession::answerChosen = 0;
    ExamSession::answerConfirmed = 0;
    ExamSession::questionSeconds = 0;
    ExamSession::optionRowsDetached = 0;
    ensureEntries(ExamSession::yesNoChoices, 3);
    ensureEntries(ExamSession::twoPartChoices, 2);

    connectRecordDatabase();
    ExamSession::currentScreen = QStringLiteral("test");

    ExamFrame frame(this);
    backgroundWidget = frame.background();
    contentPanel = frame.panel();
    headerLabel = frame.titleLabel();
    headerLabel->setObjectName(QStringLiteral("headerLabel"));

    questionTimer = new QTimer(this);
    questionTimer->setObjectName(QStringLiteral("questionTimer"));
    questionTimer->setInterval(1000);
    connect(questionTimer, &QTimer::timeout, this, &test::timer_jishi);
    questionTimer->start();

    UiState::menuMode = 1;

    buildRunnerWindow();

    // The frame's title row holds the header; the clock and the location go
    // at its right end.
    frame.addClockColumn(clockButton, locationButton);
    QVBoxLayout *panelLayout = frame.panelLayout();
    panelLayout->addSpacing(20);
    panelLayout->addWidget(questionView, 1);
    panelLayout->addSpacing(20);
    ExamFrame::addBottomBar(panelLayout, {helpButton, endButton, pauseButton, resumeButton}, {nextButton});
    SettingMenu::leaveTextMenusToScreen(this);

    // A runner opens at a section's start (or where Continue resumed): its
    // seconds are held nowhere else until the first answer, so they go into
    // the records with the place at once. Not where no clock runs (a book).
    loadQuestion(controls.sectionClockRuns() ? ShownWrite::WithSecondsLeft : ShownWrite::MarkOnly);
}

test::~test() = default;

QPushButton *test::makeButton(const QString &objectName, const QString &icon, const QSize &iconSize)
{
    auto *button = new QPushButton(contentPanel);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    if (!icon.isEmpty()) {
        button->setIcon(sharedIcon(icon));
        button->setIconSize(iconSize);
    }
    return button;
}

void test::buildRunnerWindow()
{
    const int w = UiState::screenWidth;

    // Tool strip above the panel: the calculator, outside the Verbal section.
    toolStrip = new QWidget(this);
    toolStrip->setObjectName(QStringLiteral("examToolStrip"));
    toolStrip->setGeometry(0, 0, w, 80);
    calculatorButton = new QPushButton(QStringLiteral("  计算器  "), toolStrip);
    calculatorButton->setObjectName(QStringLiteral("calculatorButton"));
    ListTable::makeToolBarButton(calculatorButton);
    calculatorButton->setVisible(ExamSession::section != QLatin1String("Reading"));
    auto *stripColumn = new QVBoxLayout(toolStrip);
    stripColumn->setSpacing(5);
    stripColumn->addStretch();
    auto *stripRow = new QHBoxLayout;
    stripRow->addStretch();
    stripRow->addWidget(calculatorButton);
    stripRow->addSpacing(55);
    stripColumn->addLayout(stripRow);
    stripColumn->addStretch();
    toolStrip->show();

    // Bottom bar.
    const QString barStyle = ExamFrame::bottomButtonStyle();
    helpButton = makeButton(QStringLiteral("helpButton"), QStringLiteral(":/image/help.png"), QSize(76, 27));
    endButton = makeButton(QStringLiteral("endButton"), QStringLiteral(":/image/end.png"), QSize(127, 27));
    pauseButton =
        makeButton(QStringLiteral("pauseButton"), QStringLiteral(":/image/pause.png"), QSize(69, 27));
    resumeButton =
        makeButton(QStringLiteral("resumeButton"), QStringLiteral(":/image/resume.png"), QSize(84, 27));
    nextButton = makeButton(QStringLiteral("nextButton"), QStringLiteral(":/image/next.png"), QSize(69, 27));
    for (QPushButton *button : {helpButton, endButton, pauseButton, resumeButton, nextButton})
        button->setStyleSheet(barStyle);
    resumeButton->hide();

    // Clock and location at the top right.
    clockButton =
        makeButton(QStringLiteral("clockButton"), QStringLiteral(":/image/time.png"), QSize(23, 21));
    clockButton->setFont(UiState::uiFont);
    clockButton->setProperty("whiteText", true);
    clockButton->setText(SectionFlow::clockText(ExamSession::clockSeconds));

    sectionClockTimer = new QTimer(this);
    sectionClockTimer->setObjectName(QStringLiteral("sectionClockTimer"));
    sectionClockTimer->setInterval(1000);
    connect(sectionClockTimer, &QTimer::timeout, this, &test::timerDone);
    sectionClockTimer->start();
    if (ExamSession::listOrigin == QLatin1String("test_Ctb")
        || ExamSession::listOrigin == QLatin1String("test_Scb")) {
        // A question reopened from a book runs without a section clock.
        clockButton->hide();
        sectionClockTimer->stop();
    }

    locationButton =
        makeButton(QStringLiteral("locationButton"), QStringLiteral(":/image/num.png"), QSize(29, 21));
    locationButton->setFont(UiState::uiFont);
    locationButton->setProperty("whiteText", true);
    controls.attach(
        {this, sectionClockTimer, clockButton, locationButton, pauseButton, resumeButton, questionTimer});
    headerLabel->setFont(UiState::uiFont);

    questionView = new QuestionView(QuestionTable::Mock, QuestionView::Mode::Answering, contentPanel);
    // A run offers no dictionary: one left open elsewhere does not follow it.
    followSelection(questionView, DictionaryFollows::No);
    logSelection = true;
    copyAction = new QAction(QStringLiteral("Action_undo"), this);
    copyAction->setShortcut(QKeySequence(QStringLiteral("CTRL+C")));
    questionView->passageBrowser()->addAction(copyAction);

    connect(calculatorButton, &QPushButton::clicked, this, &test::calculator_clicked);
    connect(helpButton, &QPushButton::clicked, this, &test::help_clicked);
    connect(endButton, &QPushButton::clicked, this, &test::end_clicked);
    connect(pauseButton, &QPushButton::clicked, this, &test::pause_clicked);
    connect(resumeButton, &QPushButton::clicked, this, &test::resume_clicked);
    connect(nextButton, &QPushButton::clicked, this, &test::next_clicked);
    connect(clockButton, &QPushButton::clicked, this, &test::button_clicked);
    connect(locationButton, &QPushButton::clicked, this, &test::num_clock_clicked);
    connect(questionView, &QuestionView::optionChosen, this, &test::xuanxiang_clicked);
    connect(questionView, &QuestionView::choicesChanged, this, &test::copyChoiceState);
    connect(copyAction, &QAction::triggered, this, &test::undo);
}

// ---------------------------------------------------------------- loading

bool test::readQuestion()
{
    // The wait for a held file, and the time until the question can be
    // read, are taken from neither the section nor the question.
    controls.holdClocks();
    const RecordReadOutcome read = questionView->load(ExamSession::testId, ExamSession::questionNumber);
    questionFound = read.found();
    unreadQuestion = read.failed();
    if (!unreadQuestion)
        controls.releaseClocks();
    if (!questionFound) {
        // No such question, or none that could be read: an empty question,
        // and nothing is written for it.
        currentQuestion.clear();
        ExamSession::answerChosen = 0;
        ExamSession::optionRowsDetached = 0;
        locationButton->setText(SectionFlow::locationText(ExamSession::location, ExamSession::locationTotal));
    }
    if (unreadQuestion) {
        // Said once it can be seen; Next reads the question again.
        const RecordWrite failure = read.failure;
        whenDrawn([failure] { showRecordWriteFailure(failure, RecordItem::Read); });
    }
    return !unreadQuestion;
}

void test::loadQuestion(ShownWrite write)
{
    if (!readQuestion() || !questionFound)
        return;
    currentQuestion = questionView->question();
    ExamSession::section = currentQuestion.questionKind;
    ExamSession::answerChosen = currentQuestion.personalAnswer.isEmpty() ? 0 : 1;

    const SectionFlow::SectionPlace place =
        SectionFlow::sectionPlace(ExamSession::testKind, ExamSession::section, ExamSession::position);
    if (place.known) {
        headerLabel->setText(tr("<font color = white>%1%2</font>")
                                 .arg(ExamSession::testName.toHtmlEscaped(), place.headerSuffix));
        ExamSession::locationTotal = place.locationTotal;
        ExamSession::location = place.location;
        calculatorButton->setVisible(place.calculatorShown);
    }
    // Rendering always writes the location, so a location hidden with the
    // toggle shows again on the next question.
    locationButton->setText(SectionFlow::locationText(ExamSession::location, ExamSession::locationTotal));
    ExamSession::optionRowsDetached = questionView->optionRowsInColumn() ? 0 : 1;
    copyChoiceState();

    const auto markShown = [] {
        return QuestionStore::updateQuestion(QuestionTable::Mock, currentQuestion.answerId,
                                             {{QStringLiteral("Answered"), answeredMark}});
    };
    const RecordWrite shown = write == ShownWrite::WithSecondsLeft ? runInRecordTransaction([&] {
        return combinedRecordWrite(markShown(), [this] { return storeSecondsLeft(); });
    })
                                                                   : markShown();
    if (!shown && !progressFailureShown) {
        // Told once: every later question of this run would fail alike.
        progressFailureShown = true;
        whenDrawn([shown] { showRecordWriteFailure(shown, RecordItem::Progress); });
    }
}

// The choices of the yes/no and two-part layouts stay readable in the
// session while their question is on screen.
void test::copyChoiceState()
{
    ensureEntries(ExamSession::yesNoChoices, 3);
    ensureEntries(ExamSession::twoPartChoices, 2);
    const QuestionView::AnswerForm form = questionView->answerForm();
    if (form == QuestionView::AnswerForm::YesNo) {
        const QStringList choices = questionView->yesNoChoices();
        for (int k = 0; k < 3; ++k)
            ExamSession::yesNoChoices[k] = choices.value(k);
        ExamSession::yesNoAnswer = IrLayouts::joinChoices(ExamSession::yesNoChoices);
    } else if (form == QuestionView::AnswerForm::TwoPart) {
        const QStringList choices = questionView->twoPartChoices();
        for (int k = 0; k < 2; ++k)
            ExamSession::twoPartChoices[k] = choices.value(k);
        ExamSession::twoPartAnswer = IrLayouts::joinChoices(ExamSession::twoPartChoices);
    }
}

// ------------------------------------------------------ answer recording

void test::xuanxiang_clicked(const QString &letter)
{
    const RecordWrite stored = storeAnswer(letter);
    if (!stored) {
        showStoredAnswer();
        showRecordWriteFailure(stored);
        return;
    }
    ExamSession::answerChosen = 1;
    currentQuestion.personalAnswer = letter;
}

void test::showStoredAnswer()
{
    // A choice that could not be saved is not shown as made; the rest of
    // the question stays as the candidate has it. (The question is not
    // drawn again: currentQuestion holds it as shown, an Integrated
    // Reasoning question without a passage group with its text moved into
    // the passage, which a second showing would leave empty.)
    ExamSession::answerChosen = currentQuestion.personalAnswer.isEmpty() ? 0 : 1;
    questionView->showChosenOption(currentQuestion.personalAnswer);
}

RecordWrite test::storeAnswer(const QString &answer)
{
    if (!questionFound)
        return RecordWrite::success();
    const bool correct = isAnswerCorrect(answer, currentQuestion.trueAnswer);
    // The seconds left go with every answer, so a crash loses at most the
    // seconds of the question on screen.
    return runInRecordTransaction([&] {
        const RecordWrite stored =
            QuestionStore::updateQuestion(QuestionTable::Mock, currentQuestion.answerId,
                                          {{QStringLiteral("PersonalAnswer"), answer},
                                           {QStringLiteral("Answered"), answeredMark},
                                           {QStringLiteral("Wrong"),
                                            SectionFlow::nextWrongCount(currentQuestion.wrong, correct)}});
        return combinedRecordWrite(stored, [this] { return storeSecondsLeft(); });
    });
}

RecordWrite test::storeSecondsLeft()
{
    if (ExamSession::testId == 0)
        return RecordWrite::success();
    return PaperStore::updatePaper(ExamSession::testId, {{QStringLiteral("TestDate"),
                                                          QString::number(ExamSession::clockSeconds)}});
}

// ------------------------------------------------------------------ Next

void test::timer_jishi()
{
    ++ExamSession::questionSeconds;
}

void test::check_btn_no_clicked()
{
    controls.closeUnanswered();
}

void test::xuanze_btn_yes_clicked()
{
    ExamSession::answerConfirmed = 1;
    controls.closeConfirm();
}

void test::xuanze_btn_no_clicked()
{
    ExamSession::answerConfirmed = 0;
    controls.closeConfirm();
}

void test::confirmUnansweredDialog()
{
    controls.showUnanswered(QStringLiteral("uncheckedDialog"), [this] { check_btn_no_clicked(); });
}

void test::confirmAnswerDialog()
{
    // Every confirmation starts undecided: only YES moves on, whatever an
    // earlier dialog left behind.
    ExamSession::answerConfirmed = 0;
    controls.showConfirm([this] { xuanze_btn_yes_clicked(); }, [this] { xuanze_btn_no_clicked(); });
}

void test::next_clicked()
{
    const QPointer<test> self(this);
    QString irAnswer;
    bool storeIrAnswer = false;
    bool letterTaken = false;

    // A question that could not be read is neither skipped nor counted:
    // Next reads it again, and the candidate answers it once it shows.
    if (unreadQuestion) {
        loadQuestion(controls.sectionClockRuns() ? ShownWrite::WithSecondsLeft : ShownWrite::MarkOnly);
        return;
    }

    if (questionFound) {
        const QuestionView::AnswerForm form = questionView->answerForm();
        bool complete = true;
        bool ask = true;
        if (form == QuestionView::AnswerForm::DropDowns || form == QuestionView::AnswerForm::YesNo
            || form == QuestionView::AnswerForm::TwoPart) {
            complete = questionView->answerComplete();
            irAnswer = questionView->answer();
            storeIrAnswer = true;
        } else if (form == QuestionView::AnswerForm::None) {
            ask = false;
        } else {
            complete = ExamSession::answerChosen == 1;
        }

        if (ask) {
            if (!complete) {
                confirmUnansweredDialog();
                return;
            }
            confirmAnswerDialog();
            if (!self || ExamSession::answerConfirmed != 1)
                return;
            letterTaken = !storeIrAnswer;
        }
    }

    questionTimer->stop();
    const int oldPosition = ExamSession::position;
    const int oldQuestionNumber = ExamSession::questionNumber;
    ExamSession::position = oldPosition + 1;
    if (oldPosition <= 79)
        ExamSession::questionNumber = ExamSession::activeOrder[size_t(ExamSession::position)];
    const bool toEssay = ExamSession::questionNumber == 1;
    const bool paperDone = !toEssay && ExamSession::position == 81;
    const SectionFlow::SectionEnd end =
        SectionFlow::sectionEndAt(ExamSession::testKind, ExamSession::position);
    const bool reportsSection = end.isEnd && !end.uploadType.isEmpty();

    // The question's answer, its time and the seconds left are kept
    // together or not at all, each tried only while the ones before it
    // were kept. The group holds the file from its start, so a held file
    // costs one wait; a section's report is read under the same hold, with
    // what was just written.
    RecordRead<QStringList> report;
    const RecordWrite kept = runInRecordTransaction([&] {
        RecordWrite stored = storeIrAnswer ? storeAnswer(irAnswer) : RecordWrite::success();
        stored = combinedRecordWrite(stored, [&] { return storeTime(paperDone); });
        stored = combinedRecordWrite(stored, [this] { return storeSecondsLeft(); });
        if (stored && reportsSection)
            report = QuestionStore::listPersonalAnswers(QuestionTable::Mock, ExamSession::testId,
                                                        end.finishedKind);
        return stored;
    });
    if (!kept) {
        // Nothing was saved: the question stays as the candidate sees it
        // (the letter chosen, the choices entered), and Next pressed again
        // takes it and goes on as this one would have.
        ExamSession::position = oldPosition;
        ExamSession::questionNumber = oldQuestionNumber;
        questionTimer->start(1000);
        showRecordWriteFailure(kept);
        return;
    }
    if (letterTaken)
        ExamSession::answerChosen = 0;

    if (reportsSection) {
        // A report of rows that could not be read is not sent as empty; the
        // section is over, and its clock with it, before that is said.
        if (report.failed()) {
            sectionClockTimer->stop();
            showRecordWriteFailure(report.failure, RecordItem::Read);
        } else {
            uploadSectionAnswers(end.uploadType, report.value);
        }
    }

    if (!self)
        return;
    if (toEssay) {
        sectionClockTimer->stop();
        ExamSession::clockSeconds = 1799;
        openScreen(Screen::Essay, this, LeaveMode::Hide);
        return;
    }
    if (paperDone) {
        sectionClockTimer->stop();
        openScreen(Screen::ScoreReport, this, LeaveMode::Hide);
        return;
    }
    if (end.isEnd && end.next == SectionFlow::NextScreen::Instructions) {
        sectionClockTimer->stop();
        openScreen(Screen::Instructions, this, LeaveMode::Hide);
        return;
    }

    ExamSession::questionSeconds = 0;
    questionTimer->start(1000);
    loadQuestion(ShownWrite::MarkOnly);
    calculatorButton->setVisible(ExamSession::section != QLatin1String("Reading"));
}

RecordWrite test::storeTime(bool markAnswered)
{
    if (!questionFound)
        return RecordWrite::success();
    QVariantMap columns{{QStringLiteral("Time"), QString::number(ExamSession::questionSeconds)}};
    if (markAnswered)
        columns.insert(QStringLiteral("Answered"), answeredMark);
    return QuestionStore::updateQuestion(QuestionTable::Mock, currentQuestion.answerId, columns);
}

// ---------------------------------------------------------------- upload

void test::uploadSectionAnswers(const QString &type, const QStringList &answers)
{
    if (answers.isEmpty() || ExamSession::postedSections.contains(type))
        return;
    ExamSession::postedSections += type;

    const QUrl url = ServiceSettings::makerServiceUrl(SectionFlow::getAnswersPath());
    if (!url.isValid()) {
        qDebug() << "getanswers: no service address set, nothing sent";
        return;
    }
    SectionFlow::GetAnswersRequest fields;
    fields.moudle = AppConfig::appName;
    fields.content = SectionFlow::sectionAnswersContent(answers);
    fields.partNumber = QStringLiteral("ZELK") + QString::number(ExamSession::testId);
    fields.softVersion = AppConfig::softVersion;
    fields.type = type;

    // The report outlives the screen and ends by itself (deadline, cap).
    ServiceClient::postForm(url, SectionFlow::getAnswersFields(fields), this,
                            [this](const ServiceReply &answer) { replyFinished1(answer); });
}

void test::replyFinished1(const ServiceReply &)
{
    // One-way report: the answer is not read.
}

// --------------------------------------------------------- help and End

void test::help_clicked()
{
    controls.showHelp([this] { help_btn_no_clicked(); });
}

void test::help_btn_no_clicked()
{
    controls.closeHelp();
}

void test::end_clicked()
{
    controls.showEnd([this] { btn_yes_clicked(); }, [this] { btn_no_clicked(); });
}

void test::btn_no_clicked()
{
    controls.closeEnd();
}

void test::btn_yes_clicked()
{
    controls.closeEnd();
    stopTimers();
    // Closing stores the seconds left (closeEvent); the list of the origin
    // opens and the paper fields are cleared.
    returnToListOrigin(this);
}

void test::closeEvent(QCloseEvent *event)
{
    stopTimers();
    // Another screen's close may have dropped the shared connection.
    connectRecordDatabase();
    // The seconds left were last kept with the latest answer; the candidate
    // learns that those of the question on screen are lost.
    const RecordWrite kept = storeSecondsLeft();
    if (!kept)
        showRecordWriteFailure(kept);
    QuestionScreen::closeEvent(event);
}

void test::hideEvent(QHideEvent *event)
{
    // A runner hidden by a hand-over does nothing more; a minimised one
    // (a spontaneous hide) keeps counting.
    if (!event->spontaneous())
        stopTimers();
    QuestionScreen::hideEvent(event);
}

void test::stopTimers()
{
    sectionClockTimer->stop();
    questionTimer->stop();
}

// ---------------------------------------------------------------- clock

void test::timerDone()
{
    controls.tick();
}

void test::button_clicked()
{
    controls.toggleClock();
}

void test::num_clock_clicked()
{
    controls.toggleLocation(SectionFlow::locationText(ExamSession::location, ExamSession::locationTotal));
}

void test::pause_clicked()
{
    controls.pause([this] { resume_clicked(); });
}

void test::resume_clicked()
{
    controls.resume();
}

// ------------------------------------------------- window-level helpers

void test::undo() { }
