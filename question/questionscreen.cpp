#include "mocktest/questionscreen.h"

#include "app/frminput.h"
#include "app/recorddatabase.h"
#include "app/settingmenu.h"
#include "app/uistate.h"
#include "calculator/calculator.h"
#include "mocktest/questionview.h"
#include "vocabulary/vocabularywindows.h"

#include <QCloseEvent>
#include <QMouseEvent>

QuestionScreen::QuestionScreen(QWidget *parent)
    : FullWindowScreen(parent)
{
}

QuestionScreen::~QuestionScreen()
{
    // The dictionary opened here stays open for the screens that follow.
    releaseDictionary(this);
}

void QuestionScreen::followSelection(QuestionView *view)
{
    selectionView = view;
    connect(view, &QuestionView::passageSelectionChanged, this, &QuestionScreen::textchange);
    // A dictionary still open from an earlier screen follows this one.
    takeOverDictionary(this);
}

void QuestionScreen::setUpSoftKeyboard()
{
    if (!UiState::softKeyboard)
        UiState::softKeyboard = new frmInput(nullptr);
    UiState::softKeyboard->setKeyboardOptions(QStringLiteral("center"), QStringLiteral("black"), 10, 10);
}

void QuestionScreen::shengciben_clicked()
{
    openWordBook();
}

void QuestionScreen::juziben_clicked()
{
    openSentenceBook();
}

void QuestionScreen::zidian_clicked()
{
    openDictionary(this);
}

void QuestionScreen::calculator_clicked()
{
    // The calculator deletes itself when it closes.
    auto *calculator = new Calculator(nullptr);
    calculator->exec();
}

void QuestionScreen::textchange(const QString &selection)
{
    UiState::selectedText = selection;
    if (!selection.isEmpty())
        emit selectedsignal(UiState::selectedText);
}

void QuestionScreen::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::RightButton)
        return;
    UiState::selectedText = selectionView ? selectionView->selectedText() : QString();
    SettingMenu::popUp(nullptr, [this] { zidian_clicked(); });
}

void QuestionScreen::closeEvent(QCloseEvent *event)
{
    closeRecordDatabase();
    event->accept();
}
