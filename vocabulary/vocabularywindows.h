#pragma once

class BeiDanCi;
class DanCiBen;
class Dictionary;
class JuZiBen_Widget;
class QWidget;

// The one set of openers for the vocabulary tool windows: every tool bar and
// the right-click menu call these. Each returns the window it made, or null
// when it made none. A window made opens in front holding the keys, and
// gives them back to `opener` (the screen the press was on) when it closes.

// The word book and the sentence book exist at most once, without a parent;
// while one is open its opener does nothing (the window is not raised).
DanCiBen *openWordBook(QWidget *opener = nullptr);
JuZiBen_Widget *openSentenceBook(QWidget *opener = nullptr);

// The dictionary window is a child of `host`, the screen that opens it, and
// follows that screen's selection; at most one exists at a time.
Dictionary *openDictionary(QWidget *host);

// The open dictionary window outlives the question screen it was opened
// from: a screen that is going lets it go (it stays open without a parent),
// and a question screen that opens takes it over and is followed from then
// on. One opened from a list is not taken over: it closes with the list.
void releaseDictionary(QWidget *goingHost);
void takeOverDictionary(QWidget *questionScreen);

// A new word drill without a parent on every call.
BeiDanCi *openWordDrill(QWidget *opener = nullptr);
