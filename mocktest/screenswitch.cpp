/*
 * Leads the user between top-level screens: back to the list or book the exam was opened from, or
 * to the home screen, and shows the setting menu at the cursor.
 */
#include "mocktest/screenswitch.h"

#include "app/examsession.h"
#include "app/mainwindow.h"
#include "app/settingmenu.h"
#include "app/uistate.h"
#include "books/test_ctb.h"
#include "books/test_scb.h"
#include "mocktest/test_list.h"

#include <QCursor>

bool returnToListOrigin(QWidget *screen)
{
    const QString origin = ExamSession::listOrigin;
    QWidget *list = nullptr;
    if (origin == QLatin1String("test_List"))
        list = closeAndOpen<test_list>(screen);
    else if (origin == QLatin1String("test_Ctb"))
        list = closeAndOpen<test_ctb>(screen);
    else if (origin == QLatin1String("test_Scb"))
        list = closeAndOpen<test_scb>(screen);

    // The fields are cleared after the switch because a runner closing in it still needs testId to
    // store its clock.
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
    menu.exec(QCursor::pos());
}

void openHomeScreen(QWidget *current)
{
    closeAndOpen<MainWindow>(current);
}
