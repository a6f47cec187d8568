/*
 * Pages through the text shown before questions begin, then opens the essay or the question
 * runner. ExamSession::introPage holds the step: the constructor sets it to 1, a click on Next
 * adds one, and at the start of a test the page or screen to show follows from its value.
 * ExamSession::position picks the path: at 1 the general pages come first, otherwise the
 * constructor goes straight to the section page. Position and question number must therefore be
 * set before this screen is built.
 */
#include "mocktest/instructionscreen.h"

#include "question/examframe.h"
#include "rules/instructionpages.h"
#include "store/examsession.h"
#include "store/recorddatabase.h"
#include "ui/navigation.h"
#include "ui/screenswitch.h"
#include "ui/uistate.h"

#include <QCloseEvent>
#include <QCursor>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

test_jieshao::test_jieshao(QWidget *parent)
    : FullWindowScreen(parent)
{
    connectRecordDatabase();
    ExamSession::introPage = 1;

    // The frame lives only as long as the constructor; the widgets taken from it stay in use
    // through the member pointers.
    ExamFrame frame(this);
    titleLabel = frame.titleLabel();
    titleLabel->setText(InstructionPages::generalTitle(1));

    pageText = new QTextBrowser(frame.panel());
    pageText->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));
    pageText->setTextInteractionFlags(Qt::NoTextInteraction);

    helpButton = frame.helpButton();
    endButton = frame.endButton();
    skipButton = frame.iconButton(QStringLiteral(":/image/tiaoguo.png"), QSize(125, 27));
    skipButton->setObjectName(QStringLiteral("skipButton"));
    nextButton = frame.nextButton();

    QVBoxLayout *layout = frame.panelLayout();
    layout->addSpacing(20);
    layout->addWidget(pageText);
    layout->addSpacing(20);
    ExamFrame::addBottomBar(layout, {helpButton, endButton}, {skipButton, nextButton});

    // This has to follow the creation of the title, the text and the Skip button, because
    // showSectionPage uses all three.
    if (ExamSession::position == 1)
        pageText->setHtml(InstructionPages::generalText(1));
    else
        showSectionPage(ExamSession::questionNumber);

    controls.attach({this});

    connect(nextButton, &QPushButton::clicked, this, &test_jieshao::next_clicked);
    connect(helpButton, &QPushButton::clicked, this, &test_jieshao::help_clicked);
    connect(endButton, &QPushButton::clicked, this, &test_jieshao::end_clicked);
    connect(skipButton, &QPushButton::clicked, this, &test_jieshao::pause_clicked);
}

void test_jieshao::showSectionPage(int questionNumber)
{
    InstructionPages::SectionPage page;
    // Without a page for this number nothing is touched: clock, title, text and Skip button stay
    // as they were.
    if (!InstructionPages::sectionPageFor(questionNumber, &page))
        return;
    ExamSession::clockSeconds = page.clockSeconds;
    skipButton->hide();
    titleLabel->setText(page.title);
    pageText->setHtml(page.text);
}

void test_jieshao::next_clicked()
{
    ExamSession::introPage += 1;
    const int q = ExamSession::questionNumber;

    if (ExamSession::position != 1) {
        if (q >= 2 && q <= 80)
            openScreen(Screen::Runner, this);
        return;
    }

    const int page = ExamSession::introPage;
    // With 3 general pages, for example, the values 2 and 3 show those pages, 4 shows the section
    // page, and 5 opens the essay for question 1 or the runner for 2 to 80.
    if (page >= 2 && page <= InstructionPages::generalPageCount) {
        titleLabel->setText(InstructionPages::generalTitle(page));
        pageText->setHtml(InstructionPages::generalText(page));
    } else if (page == InstructionPages::generalPageCount + 1) {
        showSectionPage(q);
    } else if (page == InstructionPages::generalPageCount + 2) {
        if (q == 1)
            openScreen(Screen::Essay, this);
        else if (q >= 2 && q <= 80)
            openScreen(Screen::Runner, this);
    }
}

void test_jieshao::pause_clicked()
{
    skipButton->hide();
    // Sets the counter to the value paging would have reached at the section page, so the
    // following Next adds one and opens the question.
    ExamSession::introPage = InstructionPages::generalPageCount + 1;
    // This title remains only if showSectionPage finds no page; otherwise page.title replaces it.
    titleLabel->setText(QStringLiteral("AWA题目说明"));
    showSectionPage(ExamSession::questionNumber);
}

void test_jieshao::help_clicked()
{
    controls.showHelp([this] { help_btn_no_clicked(); });
}

void test_jieshao::help_btn_no_clicked()
{
    controls.closeHelp();
}

void test_jieshao::end_clicked()
{
    controls.showEnd([this] { btn_yes_clicked(); }, [this] { btn_no_clicked(); });
    // YES may have closed this screen meanwhile: touch nothing here.
}

void test_jieshao::btn_no_clicked()
{
    controls.closeEnd();
}

void test_jieshao::btn_yes_clicked()
{
    ExamSession::introPage = 1;
    controls.closeEnd();
    returnToListOrigin(this);
}

void test_jieshao::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::RightButton)
        return;
    popUpSettingMenu();
}

void test_jieshao::closeEvent(QCloseEvent *event)
{
    closeRecordDatabase();
    event->accept();
}
