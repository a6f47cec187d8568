#include "question/examdialog.h"

#include "ui/ownwindowsontop.h"
#include "ui/uistate.h"
#include "ui/windowkeys.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariant>

ExamDialog::ExamDialog()
    : QDialog(nullptr)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    // Above the tool windows that stay on top (the dictionary, the books,
    // the calculator): opened under one of them, its buttons could not be
    // reached, and the screen it blocks would take no input at all. Never
    // over another program the candidate went on to.
    keepOverOwnWindows(this);
    // exec() deletes the dialog on its way out; nobody else owns it.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(sizeFor(UiState::screenWidth, UiState::screenHeight));
    setStyleSheet(QStringLiteral("background-color:rgb(0 , 107 , 169);"));

    auto *rule = new QLabel(this);
    rule->setFixedHeight(2);
    rule->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));

    m_topRow = new QHBoxLayout;
    m_middleRow = new QHBoxLayout;
    buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_topRow);
    layout->addWidget(rule);
    layout->addStretch();
    layout->addLayout(m_middleRow);
    layout->addStretch();
    layout->addLayout(buttonRow);
    layout->addSpacing(10);
}

int ExamDialog::exec()
{
    // As the dialog goes, the window system gives the keys to no window
    // (without a window manager they follow the pointer, into whatever lies
    // under the dialog's buttons) or to one of its own choosing.
    const KeysBackAfterModal keysBack(this, nullptr);
    return QDialog::exec();
}

QPushButton *ExamDialog::addButton(const QString &text)
{
    auto *button = new QPushButton(text, this);
    button->setStyleSheet(buttonStyle());
    button->setCursor(Qt::PointingHandCursor);
    // Keep the closing stretch last.
    const int at = buttonRow->count() - 1;
    if (at > 1) {
        buttonRow->insertSpacing(at, 10);
        buttonRow->insertWidget(at + 1, button);
    } else {
        buttonRow->insertWidget(at, button);
    }
    return button;
}

void ExamDialog::setTitleAndMessage(const QString &title, const QString &message)
{
    auto *titleLabel = new QLabel(title, this);
    titleLabel->setProperty("whiteText", true);
    titleLabel->setFont(UiState::largeFont);
    m_topRow->addWidget(titleLabel);
    m_topRow->addStretch();

    auto *icon = new QLabel(this);
    icon->setStyleSheet(QStringLiteral("border-image: url(:/image/error.png)"));
    icon->setFixedSize(68, 68);
    auto *text = new QLabel(message, this);
    text->setWordWrap(true);
    text->setProperty("whiteText", true);
    m_middleRow->addWidget(icon);
    m_middleRow->addWidget(text);
    m_mainText = text;
}

ExamDialog *ExamDialog::createHelpDialog()
{
    return createHelpDialog(helpText());
}

ExamDialog *ExamDialog::createHelpDialog(const QString &text)
{
    auto *dialog = new ExamDialog;
    auto *icon = new QLabel(dialog);
    icon->setStyleSheet(QStringLiteral("border-image: url(:/image/help.png)"));
    icon->setFixedSize(76, 27);
    dialog->m_topRow->addWidget(icon);
    dialog->m_topRow->addStretch();

    auto *label = new QLabel(text, dialog);
    label->setWordWrap(true);
    label->setProperty("whiteText", true);
    label->setFont(UiState::uiFont);
    dialog->m_middleRow->addWidget(label);
    dialog->m_mainText = label;

    dialog->m_closeButton = dialog->addButton(QStringLiteral("Close"));
    return dialog;
}

ExamDialog *ExamDialog::createEndDialog()
{
    return createSafeQuestion(QStringLiteral("End Quiz"),
                              QStringLiteral("Are you sure you want to end the quiz?"));
}

ExamDialog *ExamDialog::createSafeQuestion(const QString &title, const QString &message)
{
    auto *dialog = new ExamDialog;
    dialog->setTitleAndMessage(title, message);
    dialog->m_yesButton = dialog->addButton(QStringLiteral("YES"));
    dialog->m_yesButton->setObjectName(QStringLiteral("YES"));
    dialog->m_noButton = dialog->addButton(QStringLiteral("NO"));
    dialog->m_noButton->setObjectName(QStringLiteral("NO"));
    // YES ends something for good: a stray Enter or Space lands on NO.
    // The candidate reaches YES by a click or by Tab.
    dialog->m_noButton->setDefault(true);
    dialog->m_noButton->setFocus();
    return dialog;
}

void ExamDialog::showEvent(QShowEvent *event)
{
    // Before QDialog centres the dialog, so it centres the size it shows at.
    growToShowText();
    QDialog::showEvent(event);
}

void ExamDialog::growToShowText()
{
    ensurePolished();
    QLayout *column = layout();
    const int needed = column->hasHeightForWidth() ? column->totalHeightForWidth(width())
                                                   : column->totalMinimumSize().height();
    if (needed <= height())
        return;
    const int most = qMax(height(), UiState::screenHeight);
    setFixedHeight(qMin(needed, most));
    if (needed <= most || !m_mainText || m_mainText->parentWidget() != this)
        return;
    // Taller than the screen: the text scrolls between the fixed rows.
    auto *area = new QScrollArea(this);
    area->setObjectName(QStringLiteral("mainTextArea"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The keyboard stays on the buttons, where Enter presses the marked one.
    area->setFocusPolicy(Qt::NoFocus);
    delete column->replaceWidget(m_mainText, area);
    area->setWidget(m_mainText);
}

QSize ExamDialog::sizeFor(int screenWidth, int screenHeight)
{
    return QSize(int(screenWidth / 3.1), screenHeight / 3);
}

// The pictures are drawn at text height, so the four lines take no more
// room than text would.
QString ExamDialog::helpText()
{
    return QStringLiteral(
        "• 点击右上角的时钟图标<img src=':/image/time.png' width='19' height='18' align='absmiddle'/>，可以显示或隐藏计时器<br>"
        "• 点击右上角的文件夹图标<img src=':/image/num.png' width='25' height='18' align='absmiddle'/>，可以显示或隐藏当前题号<br>"
        "• 点击右下角的<img src=':/image/next.png' width='46' height='18' align='absmiddle'/>进入下一题，"
        "注意：如果你没有做当前题目，你将不可以进入下一题<br>"
        "• 点击左下角的<img src=':/image/end.png' width='85' height='18' align='absmiddle'/>即可退出练习");
}

// The button Enter or Space presses is marked: a thicker white frame on a
// slightly brighter ground, its word still clear against it. The frame
// takes the room of the padding around it, so the word keeps its room.
QString ExamDialog::buttonStyle()
{
    return QStringLiteral(
        "QPushButton{ color:white;background-color: transparent;border: 1.2px solid rgb(255 , 255 , 255);"
        "padding: 2px;}"
        "QPushButton:hover{ color:rgb(255,255,255); background-color:rgba(14 , 150 , 254 , 20%); border: 1.2px;}"
        "QPushButton:focus{ background-color: rgba(255, 255, 255, 10%); border: 3px solid rgb(255, 255, 255);"
        "padding: 0px;}");
}
