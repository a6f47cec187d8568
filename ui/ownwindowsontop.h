#pragma once

class QWidget;

// A dialog or box the program runs over its own windows stays above them,
// the tool windows that stay on top included (the dictionary, the books,
// the calculator), or a window manager would open it under one of them
// with its buttons out of reach. Only while the program is the one in use:
// once the candidate has gone on to another program, it is an ordinary
// window that never covers that program's, and it comes back on top as
// the candidate comes back. Without a window manager, where the last
// window raised is on top, it is raised as the candidate comes back.
// One that opens by itself while the candidate is in another program (a
// failure, a question, a reply from the service, a word as the program
// ends) waits under the others without taking the keys, the program's own
// windows taking no input meanwhile; it comes up in front, holding the
// keys, as the candidate comes back. The candidate has gone to another
// program when the keys left a window of the program that is still on
// show; while none of its windows holds them only because a box or menu
// of its own went (without a window manager they then go to no window),
// the program is still in use.
void keepOverOwnWindows(QWidget *dialog);

// The program's window that held the keys last, while it is on show; null
// when there is none. A box that opened while none of the program's
// windows held the keys (the candidate in another program) gives them back
// there.
QWidget *windowThatHeldTheKeys();
