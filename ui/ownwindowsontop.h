#pragma once

class QWidget;

// A dialog or box the program runs over its own windows stays above them,
// the tool windows that stay on top included (the dictionary, the books,
// the calculator), or a window manager would open it under one of them
// with its buttons out of reach. Only while the program is the one in use:
// once the candidate has gone on to another program, it is an ordinary
// window that never covers that program's, and it comes back on top as
// the candidate comes back. Without a window manager, where the last
// window raised is on top, it is raised as the program becomes active.
void keepOverOwnWindows(QWidget *dialog);
