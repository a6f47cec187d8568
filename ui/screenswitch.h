#pragma once

#include "ui/navigation.h"

class QWidget;

// End of a run from an exam screen: closes the screen and opens the list
// the paper was taken from (ExamSession::listOrigin: "test_List",
// "test_Ctb" or "test_Scb"), then clears the paper fields. With any other
// origin no list opens and the screen stays. Returns whether a list opened.
bool returnToListOrigin(QWidget *screen);

// The right-click menu of the exam and list screens, at the cursor.
void popUpSettingMenu();

// Closes `current` and opens a new home screen.
void openHomeScreen(QWidget *current);
