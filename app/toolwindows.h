#pragma once

class QWidget;

// The tool windows the list and question screens open from their tool
// bars. Tools that are not part of this build yet answer with a short
// notice instead.
namespace ToolWindows {

// At most one dictionary, a child of `host` that follows its selection.
void openDictionary(QWidget *host);
// At most one word book and one sentence book, without a parent.
void openWordBook();
void openSentenceBook();
// The word drill.
void openWordDrill();
// The update check, run modally.
void runUpdateCheck();

} // namespace ToolWindows
