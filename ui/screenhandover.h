#pragma once

#include <functional>

class QWidget;

// What happens to the screen that hands over.
enum class LeaveMode {
    Close, // closed (and deleted when it has delete-on-close)
    Hide,  // hidden without its close handling, does nothing more, and is
           // deleted as soon as control is back in the event loop
};

// The one way from one screen to the next. The current screen is closed or
// hidden first, so its close event releases the shared connection before
// the next screen's constructor takes it again; then `openNext` builds the
// next screen (and may show it), and a next screen left hidden is shown.
// The event loop is held alive throughout: Qt's quit on the last closed
// window cannot strike between the two screens. `current` may be null.
// Returns the next screen; null when `openNext` gave none or when the
// current screen refused to close (then nothing is opened).
QWidget *handOverScreen(QWidget *current, LeaveMode mode, const std::function<QWidget *()> &openNext);

// The window set-up every full-window screen shares: a plain top-level
// window with minimise, maximise and close buttons, at least 800 x 600, the
// shared title, deleted on close, covering the screen (fullWindowGeometry)
// and full screen (UiState::fullScreen) or maximised once shown.
void setUpFullWindowScreen(QWidget *screen);

// Shows a full-window screen the way every such screen opens: the shared
// window title, full screen when UiState::fullScreen is set, else
// maximised.
void showFullWindowScreen(QWidget *screen);

// The light window colour of the home screen, the lists and the reports,
// taken from the style sheet (the screen is styled again: it may have been
// polished already).
void setLightScreen(QWidget *screen);
