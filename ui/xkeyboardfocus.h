#pragma once

#include <QVector>

// Where the X server sends the keys at this very moment, asked of the
// server itself. What the program has heard of it can be late: while the
// screen's thread was busy (a press that waited for a held file) the news
// that the candidate went on to another program waits in its queue, and Qt
// tells of the keys leaving its windows only a moment after that news is
// read. GUI thread; on the display Qt uses ($DISPLAY).
namespace XKeyboardFocus {

enum class Holder {
    Unknown,  // not asked: no X display, or the server did not answer
    NoWindow, // no program's window: the keys go nowhere or follow the
              // pointer, or a window manager's or a menu's own window has them
    Own,      // one of the given windows, or a frame or child of one
    Other,    // another program's window
};

// `ownWindows`: the X ids of the program's top-level windows. Keys that
// follow the pointer, held by no window (as after a window that held them
// went without a window manager), are in no program's window.
Holder whoHoldsTheKeys(const QVector<quint32> &ownWindows);

} // namespace XKeyboardFocus
