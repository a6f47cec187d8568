#pragma once

#include "rules/screenroutes.h"
#include "ui/screenhandover.h"

class QWidget;

// How screens and tool windows open one another without knowing each
// other's classes. The one place that builds them is app/screenfactory.cpp
// (it defines createScreen, openToolWindow and the dictionary's hand-over
// below); screens, the question pieces and the menu include only this.

// Builds a new parentless screen, not yet shown.
QWidget *createScreen(Screen screen);

// Leaves `current` (closed, or hidden) and opens `next` through the one
// hand-over that keeps the program running between them. Returns the new
// screen, or null when `current` refused to close.
QWidget *openScreen(Screen next, QWidget *current, LeaveMode mode = LeaveMode::Close);

// The tool windows of the tool bars and the right-click menu. `host` is the
// screen the press was on: the window opens in front of it holding the
// keys, and gives them back to it when it closes (without a host, to the
// window that held them; see ui/windowkeys.h).
enum class ToolWindow {
    WordBook,     // at most one, without a parent; an open one is left as it is
    SentenceBook, // likewise
    Dictionary,   // a child of `host`, following its selection; at most one
    WordDrill,    // a new one on every call
    Calculator,   // modal: returns once it is closed
    UpdateCheck,  // modal: returns once it is closed
};
void openToolWindow(ToolWindow window, QWidget *host = nullptr);

// The open dictionary window outlives the question screen it was opened
// from: a screen that is going lets it go (it stays open without a parent),
// and a question screen that opens takes it over and is followed from then
// on. One opened from a list is not taken over: it closes with the list.
void releaseDictionaryWindow(QWidget *goingHost);
void takeOverDictionaryWindow(QWidget *questionScreen);
