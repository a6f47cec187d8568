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

// Whether the candidate is in another program now: asked of the window
// system where it can tell (on X), not only taken from what the program has
// heard, which is late after the program was busy. A window of the
// program's that shows meanwhile (a screen that opens by itself, a window
// opened to type in) shows under that program's window without taking its
// keys, and comes up as the candidate comes back.
bool candidateIsElsewhere();

// The program's window that held the keys last among those on show; null
// when there is none. A box that opened while none of the program's
// windows held the keys (the candidate in another program) gives them back
// there, and so does one whose window to give them to went meanwhile.
QWidget *windowThatHeldTheKeys();
