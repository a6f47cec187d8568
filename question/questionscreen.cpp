/*
 * Keeps UiState::selectedText in step with the passage from two sides: textchange() stores what
 * the view reports, and mousePressEvent() reads the view afresh before the menu opens. Both depend
 * on followSelection(), which alone sets the view and its connection. The tool slots just hand
 * this screen to openToolWindow().
 */
#include "question/questionscreen.h"

#include "question/questionview.h"
#include "store/recorddatabase.h"
#include "ui/inputpad.h"
#include "ui/navigation.h"
#include "ui/settingmenu.h"
#include "ui/uistate.h"

#include <QCloseEvent>
#include <QDebug>
#include <QMouseEvent>

QuestionScreen::QuestionScreen(QWidget *parent)
    : FullWindowScreen(parent)
{
}

QuestionScreen::~QuestionScreen()
{
    // The dictionary opened here stays open for the screens that follow.
    releaseDictionaryWindow(this);
}

void QuestionScreen::followSelection(QuestionView *view, DictionaryFollows dictionary)
{
    // A QPointer: it turns null if the view is deleted first, which mousePressEvent() checks.
    selectionView = view;
    connect(view, &QuestionView::passageSelectionChanged, this, &QuestionScreen::textchange);
    if (dictionary == DictionaryFollows::Yes)
        takeOverDictionaryWindow(this);
}

void QuestionScreen::setUpSoftKeyboard()
{
    // Without a parent the keyboard outlives this screen; later screens reuse it and only set its
    // options again.
    if (!UiState::softKeyboard)
        UiState::softKeyboard = new frmInput(nullptr);
    UiState::softKeyboard->setKeyboardOptions(QStringLiteral("center"), QStringLiteral("black"), 10, 10);
}

void QuestionScreen::shengciben_clicked()
{
    openToolWindow(ToolWindow::WordBook, this);
}

void QuestionScreen::juziben_clicked()
{
    openToolWindow(ToolWindow::SentenceBook, this);
}

void QuestionScreen::zidian_clicked()
{
    openToolWindow(ToolWindow::Dictionary, this);
}

void QuestionScreen::calculator_clicked()
{
    openToolWindow(ToolWindow::Calculator, this);
}

void QuestionScreen::textchange(const QString &selection)
{
    // An empty selection is stored too, clearing the shared text, but is not signalled.
    UiState::selectedText = selection;
    if (!selection.isEmpty())
        emit selectedsignal(UiState::selectedText);
    if (logSelection)
        qDebug() << UiState::selectedText;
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
    // Tied to the close event: hiding or deleting the screen does not come through here.
    closeRecordDatabase();
    event->accept();
}
