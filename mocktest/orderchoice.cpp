/*
 * Offers three section orders as radio-like buttons and keeps the database, the session and the
 * marked button in step. The constructor reads the paper into ExamSession and marks the stored
 * kind; a click goes through chooseKind, which writes to the paper first and changes the session
 * only when that succeeded. ordersRead guards both choosing and Next: until a read has succeeded,
 * either click only tries the read again. Next turns the active order and the position into the
 * question number that the instruction screen starts from.
 */
#include "mocktest/orderchoice.h"

#include "question/examframe.h"
#include "store/examsession.h"
#include "store/paperstore.h"
#include "store/recorddatabase.h"
#include "store/sectionorder.h"
#include "ui/focusring.h"
#include "ui/navigation.h"
#include "ui/recordfailurebox.h"
#include "ui/screenswitch.h"
#include "ui/sharedicon.h"
#include "ui/uistate.h"

#include <QCloseEvent>
#include <QCursor>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

const char *const kWhiteStyle =
    "border-width:0;border-style:outset;border-radius:0px;background-color: rgb(255, 255, 255);";

QString instructionHtml()
{
    return QStringLiteral(
        "<p align='center'><strong>Section Ordering</strong></p>"
        "<p><strong>Section the order in which the exam sections are to be administrated</strong></p>"
        "<p><span style='color:red;'>In the real exam you have 2 minutes to choose an order; when "
        "the time runs out, the first order is taken for you. Here you must make a choice "
        "before you go on.</span></p>"
        "<p>Once you have chosen an order, you will see all the questions of each section in "
        "that order, and you cannot return to this screen.</p>");
}

QLabel *whiteLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QString::fromLatin1(kWhiteStyle));
    label->setWordWrap(true);
    return label;
}

} // namespace

test_xuanze::test_xuanze(QWidget *parent)
    : FullWindowScreen(parent)
{
    connectRecordDatabase();

    const RecordWrite read = readPaperOrders();
    // The lambda keeps its own copy of the result, so it can still report the failure after the
    // constructor has returned. The screen is built all the same, with ordersRead false.
    if (!read)
        whenDrawn([read] { showRecordWriteFailure(read, RecordItem::Read); });

    ExamFrame frame(this);
    titleLabel = frame.titleLabel();
    titleLabel->setText(QStringLiteral("考试题型顺序选择"));

    auto *scroll = new QScrollArea(frame.panel());
    scroll->setStyleSheet(
        QStringLiteral("background-color: rgb(255, 255, 255);border-width:0;border-style:outset"));
    scroll->setWidgetResizable(true);
    // Tab stops there (the keys scroll it on a small screen): a frame shows it.
    FocusRing::install(scroll);
    // Created without a parent because setWidget below hands it to the scroll area, which then
    // owns it.
    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->addWidget(whiteLabel(instructionHtml(), content));
    contentLayout->addSpacing(10);

    // These texts are fixed and not derived from the paper. Entry i belongs to the button named i
    // + 1, so their sequence has to match the kinds that chooseKind stores.
    static const char *const kOrderTexts[3] = {
        "1.Analytical Writing Assessment<br><br>2.Integrated Reasoning<br><br>3.Quantitative<br><br>4.Verbal",
        "1.Verbal<br><br>2.Quantitative<br><br>3.Integrated Reasoning<br><br>4.Analytical Writing Assessment",
        "1.Quantitative<br><br>2.Verbal<br><br>3.Integrated Reasoning<br><br>4.Analytical Writing Assessment",
    };
    auto *orderRow = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        auto *button = new QPushButton(content);
        // The name is the kind itself, "1" to "3"; markChosen compares it with the chosen kind, so
        // renaming a button would leave it unmarked.
        button->setObjectName(QString::number(i + 1));
        button->setFlat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QString::fromLatin1(kWhiteStyle));
        button->setIconSize(QSize(30, 30));
        orderButtons[i] = button;
        orderRow->addSpacing(20);
        orderRow->addWidget(button);
        orderRow->addSpacing(10);
        orderRow->addWidget(whiteLabel(QString::fromLatin1(kOrderTexts[i]), content));
    }
    orderRow->addStretch();
    contentLayout->addLayout(orderRow);
    contentLayout->addSpacing(10);

    auto *browser = new QTextBrowser(content);
    browser->setStyleSheet(QString::fromLatin1(kWhiteStyle));
    browser->setTextInteractionFlags(Qt::NoTextInteraction);
    // One line that neither scrolls nor selects: no key has anything to do
    // there, so Tab passes it by.
    browser->setFocusPolicy(Qt::NoFocus);
    browser->setHtml(
        QStringLiteral("<p >Click<img src=':/image/next.png' align='absmiddle'/>button to start the exam."
                       "You will begin the ZELK exam on the next screen.</p>"));
    // One line of text: no room left to scroll through.
    limitHeightToText(browser);
    contentLayout->addWidget(browser);
    // Qt wants the content's layout in place before setWidget; a layout added afterwards would
    // leave the content invisible.
    scroll->setWidget(content);

    helpButton = frame.helpButton();
    endButton = frame.endButton();
    nextButton = frame.nextButton();

    QVBoxLayout *layout = frame.panelLayout();
    layout->addSpacing(20);
    layout->addWidget(scroll);
    layout->addSpacing(20);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(helpButton);
    buttonRow->addWidget(endButton);
    buttonRow->addStretch();
    buttonRow->addWidget(nextButton);
    layout->addLayout(buttonRow);
    layout->addSpacing(10);

    // The stored kind is preselected; anything else leaves the first order.
    markChosen(QStringLiteral("1"));
    // A negative index means the kind names no known order. Then button 1 stays marked, and the
    // active order is the one readPaperOrders set, or the opener's if no paper was read.
    const int kind = sectionOrderIndex(ExamSession::testKind);
    if (kind >= 0) {
        markChosen(ExamSession::testKind);
        ExamSession::activeOrder = ExamSession::sectionOrders[kind];
    }

    controls.attach({this});

    connect(nextButton, &QPushButton::clicked, this, &test_xuanze::next_clicked);
    connect(helpButton, &QPushButton::clicked, this, &test_xuanze::help_clicked);
    connect(endButton, &QPushButton::clicked, this, &test_xuanze::end_clicked);
    connect(orderButtons[0], &QPushButton::clicked, this, &test_xuanze::btn_xuanze1_clicked);
    connect(orderButtons[1], &QPushButton::clicked, this, &test_xuanze::btn_xuanze2_clicked);
    connect(orderButtons[2], &QPushButton::clicked, this, &test_xuanze::btn_xuanze3_clicked);
}

// There are three outcomes. A failed read changes nothing and leaves ordersRead false; a missing
// paper counts as read but leaves the session alone; a found paper replaces choice, orders, active
// order and kind.
RecordWrite test_xuanze::readPaperOrders()
{
    // A missing paper leaves the orders and the kind the opener left.
    const RecordRead<PaperRow> paper = PaperStore::loadPaper(ExamSession::testId);
    if (paper.failed())
        return paper.failure;
    // Nothing sets this back to false, so one successful read opens choosing and Next for the life
    // of the screen.
    ordersRead = true;
    if (paper) {
        ExamSession::choice = paper->choice;
        ExamSession::sectionOrders = parseSectionOrders(paper->choice);
        // A provisional value: both callers replace it with the order of the stored kind when that
        // kind is known.
        ExamSession::activeOrder = ExamSession::sectionOrders[0];
        ExamSession::testKind = paper->testKind;
    }
    return RecordWrite::success();
}

void test_xuanze::readOrdersAgain()
{
    // For example, if the opening read failed and the candidate clicks order 2, that click only
    // loads and marks the stored order; a second click is needed to choose 2.
    const RecordWrite read = readPaperOrders();
    if (!read) {
        showRecordWriteFailure(read, RecordItem::Read);
        return;
    }
    // The stored kind shows as chosen, as on an opening that could read it.
    const int kind = sectionOrderIndex(ExamSession::testKind);
    markChosen(kind >= 0 ? ExamSession::testKind : QStringLiteral("1"));
    if (kind >= 0)
        ExamSession::activeOrder = ExamSession::sectionOrders[kind];
}

void test_xuanze::markChosen(const QString &kind)
{
    // Going through all the buttons keeps at most one selected. A kind that matches no name would
    // leave none selected, which is why callers fall back to "1".
    for (QPushButton *button : orderButtons) {
        button->setIcon(sharedIcon(button->objectName() == kind
                                       ? QStringLiteral(":/image/radio_selected.png")
                                       : QStringLiteral(":/image/radio_normal.png")));
    }
}

void test_xuanze::chooseKind(const QString &kind)
{
    // An order chosen among orders that could not be read is not stored.
    if (!ordersRead) {
        readOrdersAgain();
        return;
    }
    markChosen(kind);
    const RecordWrite chosen =
        PaperStore::updatePaper(ExamSession::testId, {{QStringLiteral("TestKind"), kind}});
    // The session still holds the previous kind here, so the mark can be put back from it. With
    // "1" stored and a click on 3 that fails, the mark moves to 3 and returns to 1, while
    // activeOrder never changed.
    if (!chosen) {
        // Continue would take the stored order: show and run that one.
        markChosen(sectionOrderIndex(ExamSession::testKind) >= 0 ? ExamSession::testKind
                                                                 : QStringLiteral("1"));
        showRecordWriteFailure(chosen, RecordItem::Order);
        return;
    }
    // The index is used unchecked, since the three button slots pass only "1", "2" or "3". A new
    // kind must be known to sectionOrderIndex and have its entry in sectionOrders first.
    ExamSession::activeOrder = ExamSession::sectionOrders[sectionOrderIndex(kind)];
    ExamSession::testKind = kind;
}

void test_xuanze::btn_xuanze1_clicked()
{
    chooseKind(QStringLiteral("1"));
}
void test_xuanze::btn_xuanze2_clicked()
{
    chooseKind(QStringLiteral("2"));
}
void test_xuanze::btn_xuanze3_clicked()
{
    chooseKind(QStringLiteral("3"));
}

void test_xuanze::next_clicked()
{
    if (!ordersRead) {
        readOrdersAgain();
        return;
    }
    // Positions count from 1, the value the paper list sets when it opens this screen. The number
    // must be set before openScreen, because the instruction screen reads it while it is being
    // built. If activeOrder[1] is 1, the instructions lead to the essay; 2 to 80 lead to the
    // runner.
    ExamSession::questionNumber = ExamSession::activeOrder[ExamSession::position];
    qDebug() << ExamSession::questionNumber;
    openScreen(Screen::Instructions, this);
}

void test_xuanze::help_clicked()
{
    controls.showHelp([this] { help_btn_no_clicked(); });
}

void test_xuanze::help_btn_no_clicked()
{
    controls.closeHelp();
}

void test_xuanze::end_clicked()
{
    controls.showEnd([this] { btn_yes_clicked(); }, [this] { btn_no_clicked(); });
    // YES may have closed this screen meanwhile: touch nothing here.
}

void test_xuanze::btn_no_clicked()
{
    controls.closeEnd();
}

void test_xuanze::btn_yes_clicked()
{
    // The dialog is closed before the screen is left. An order chosen earlier stays in the paper,
    // as chooseKind has already written it.
    controls.closeEnd();
    returnToListOrigin(this);
}

void test_xuanze::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::RightButton)
        return;
    popUpSettingMenu();
}

void test_xuanze::closeEvent(QCloseEvent *event)
{
    // Counterpart of connectRecordDatabase in the constructor, run whenever the screen receives a
    // close event.
    closeRecordDatabase();
    event->accept();
}
