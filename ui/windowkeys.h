#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class QDialog;
class KeysWatch;

// A window the candidate opens to type in holds the keys once it is on
// show, and gives them back when it goes. A window manager may leave a new
// tool window behind the screen it was opened from, with the keys still
// there, and without a window manager nothing makes a window active at
// all: what the candidate types next would land in the screen, or
// nowhere. Every such window opens through these.
//
// When the window goes while it holds the keys, they go back to the
// window of `opener`, to the control that had them there; without an
// opener, to the window that held them when it opened (when none did, as
// the candidate was in another program, to the program's window that held
// them last). A window that goes while the candidate works elsewhere
// leaves the keys where they are.

// Shows `window` in front of the others and makes it the active window.
void showWithKeys(QWidget *window, QWidget *opener);

// From now on the open `window` gives the keys back to `opener` (a window
// that passed to another screen).
void returnKeysTo(QWidget *window, QWidget *opener);

// Runs `dialog` modally (a modal window is made active as it shows) and,
// once it has ended, gives the keys back to `opener`. Returns exec()'s
// result; `dialog` may have deleted itself by then.
int execWithKeys(QDialog *dialog, QWidget *opener);

// The same around a modal run that is not execWithKeys() (a dialog whose
// own exec() runs this way): as it ends, the keys go back to `opener` when
// `dialog` held them as it closed. `dialog` may have deleted itself by then.
class KeysBackAfterModal
{
public:
    KeysBackAfterModal(QDialog *dialog, QWidget *opener);
    ~KeysBackAfterModal();
    KeysBackAfterModal(const KeysBackAfterModal &) = delete;
    KeysBackAfterModal &operator=(const KeysBackAfterModal &) = delete;

private:
    QPointer<QWidget> owner;
    std::unique_ptr<KeysWatch> watch;
};
