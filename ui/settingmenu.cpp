/*
 * Builds a right-click menu to suit the menu mode and the current screen, and carries out the item
 * chosen. The constructor takes the names from itemNamesFor, makes an action for each and connects
 * it to its slot by name. The slots that open tools read the shared state again before they act.
 * In menu mode 1 the dictionary is left to whoever listens to the signal; otherwise it opens as a
 * tool window.
 */
#include "ui/settingmenu.h"

#include "store/examsession.h"
#include "store/programend.h"
#include "ui/aboutdialog.h"
#include "ui/navigation.h"
#include "ui/uistate.h"

#include <QAction>
#include <QCursor>
#include <QLabel>
#include <QPointer>
#include <QTextEdit>

namespace {

bool isQuestionScreen(const QString &screen)
{
    return screen == QLatin1String("test") || screen == QLatin1String("practice")
           || screen == QLatin1String("test_Jiexi") || screen == QLatin1String("practice_Jiexi");
}

} // namespace

QStringList SettingMenu::itemNamesFor(int menuMode, const QString &currentScreen)
{
    // Mode 1 on "practice" gives all five items; mode 1 on "test", or any other mode, gives the
    // last two.
    if (menuMode == 1 && currentScreen != QLatin1String("test")) {
        return {tr("查字典"), tr("生词本"), tr("句子本"), tr("关于"), tr("退出")};
    }
    return {tr("关于"), tr("退出")};
}

SettingMenu::SettingMenu(QWidget *parent)
    : QMenu(parent)
{
    itemNames = itemNamesFor(UiState::menuMode, ExamSession::currentScreen);
    for (const QString &name : qAsConst(itemNames)) {
        auto *action = new QAction(name, this);
        actionList << action;
        actionByName.insert(name, action);
    }
    addActions(actionList);

    const struct
    {
        QString name;
        void (SettingMenu::*slot)();
    } wiring[] = {
        {tr("查字典"), &SettingMenu::showSettingDialog}, {tr("生词本"), &SettingMenu::danciben},
        {tr("句子本"), &SettingMenu::juziben},           {tr("关于"), &SettingMenu::showAboutUs},
        {tr("退出"), &SettingMenu::closeMainWindow},
    };
    for (const auto &item : wiring) {
        // A name this menu leaves out has no action, so value() gives null and its row is skipped.
        // The match is by translated text, so a name changed here must change in itemNamesFor too.
        if (QAction *action = actionByName.value(item.name))
            connect(action, &QAction::triggered, this, item.slot);
    }
}

void SettingMenu::popUp(QWidget *parent, const std::function<void()> &onDictionary)
{
    // exec runs an event loop in which the parent, and the menu with it, may be destroyed; the
    // guarded pointer then turns null and the menu is not touched again.
    QPointer<SettingMenu> menu = new SettingMenu(parent);
    menu->setStyleSheet(UiState::styleSheet);
    if (onDictionary)
        connect(menu, &SettingMenu::zaixianzidian, menu, onDictionary);
    menu->exec(QCursor::pos());
    if (menu)
        menu->deleteLater();
}

void SettingMenu::leaveTextMenusToScreen(QWidget *screen)
{
    if (!screen)
        return;
    // Finds just the views that exist now; one added later keeps its own menu.
    const auto views = screen->findChildren<QTextEdit *>();
    for (QTextEdit *view : views)
        view->setContextMenuPolicy(Qt::PreventContextMenu);
    const auto labels = screen->findChildren<QLabel *>();
    for (QLabel *label : labels)
        label->setContextMenuPolicy(Qt::PreventContextMenu);
}

void SettingMenu::showSettingDialog()
{
    if (UiState::dictionaryOpen == 1)
        return;
    if (UiState::menuMode == 1) {
        emit zaixianzidian();
    } else if (isQuestionScreen(ExamSession::currentScreen)) {
        openToolWindow(ToolWindow::Dictionary, parentWidget());
    } else {
        return;
    }
    close();
}

void SettingMenu::showAboutUs()
{
    auto *about = new AboutDialog;
    about->setStyleSheet(UiState::styleSheet);
    about->exec();
}

void SettingMenu::danciben()
{
    if (!isQuestionScreen(ExamSession::currentScreen))
        return;
    openToolWindow(ToolWindow::WordBook, parentWidget());
    close();
}

void SettingMenu::juziben()
{
    if (!isQuestionScreen(ExamSession::currentScreen))
        return;
    openToolWindow(ToolWindow::SentenceBook, parentWidget());
    close();
}

void SettingMenu::closeMainWindow()
{
    // Ends the program once what the candidate typed is kept.
    ProgramEnd::request();
}
