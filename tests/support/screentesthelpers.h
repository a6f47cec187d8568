#pragma once

#include <QList>
#include <QWidget>

#include <functional>

class QPushButton;
class TestEnvironment;

// What the screen tests share: records and screen size from the test
// environment, the open screens, and a clean slate between tests.

// Points the record database and pass phrase at `environment` and sets a
// 1366x728 screen, as the home screen would.
void useScreenTestSettings(const TestEnvironment &environment);

// Every visible window except the small exam dialogs.
QList<QWidget *> openScreens();

// The last open screen of one class, or null.
template <typename Screen>
Screen *openScreen()
{
    Screen *found = nullptr;
    for (QWidget *widget : openScreens()) {
        if (auto *screen = qobject_cast<Screen *>(widget))
            found = screen;
    }
    return found;
}

// Closes and deletes every window and the record connection, so the next
// test starts with none.
void closeEveryScreen();

QPushButton *namedButton(QWidget *screen, const char *name);

// Runs `action` inside the application's own event loop, as a click would
// come, and lets every deferred close, delete and quit be processed before
// the loop is ended with a code of our own: 42 means the program kept
// running (neither a quit nor the close of the last window ended it).
int runInEventLoop(const std::function<void()> &action);

// runInEventLoop() ended with 42.
bool survivesInEventLoop(const std::function<void()> &action);
