/*
 * Moves from a screen to a list or the home screen through openScreen, and runs the right-click
 * menu.
 */
#include "ui/screenswitch.h"

#include "store/examsession.h"
#include "ui/settingmenu.h"
#include "ui/uistate.h"

#include <QCursor>

bool returnToListOrigin(QWidget *screen)
{
    const QString origin = ExamSession::listOrigin;
    QWidget *list = nullptr;
    if (origin == QLatin1String("test_List") || origin == QLatin1String("test_Ctb")
        || origin == QLatin1String("test_Scb")) {
        Screen target = Screen::PaperList;
        screenForOrigin(origin, &target);
        list = openScreen(target, screen);
    }

    // Reset even when no list opened, and only after openScreen has returned, so code it runs
    // still sees the old paper.
    ExamSession::testId = 0;
    ExamSession::questionNumber = 0;
    ExamSession::testName.clear();
    ExamSession::location.clear();
    ExamSession::locationTotal.clear();
    return list != nullptr;
}

void popUpSettingMenu()
{
    SettingMenu menu(nullptr);
    menu.setStyleSheet(UiState::styleSheet);
    // exec blocks until the menu closes, so a menu on the stack lives long enough.
    menu.exec(QCursor::pos());
}

void openHomeScreen(QWidget *current)
{
    openScreen(Screen::Home, current);
}
