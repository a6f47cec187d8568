#include "app/toolwindows.h"

#include "app/frmmessagebox.h"
#include "app/uistate.h"
#include "vocabulary/danciben.h"
#include "vocabulary/dictionary.h"
#include "vocabulary/juziben_widget.h"

namespace {

void notAvailableYet()
{
    showMessageBoxOfKind(QStringLiteral("not available yet"), 0);
}

} // namespace

namespace ToolWindows {

void openDictionary(QWidget *host)
{
    if (UiState::dictionaryOpen == 1)
        return;
    (new Dictionary(host))->show();
}

// An open word book or sentence book is left as it is, not raised.
void openWordBook()
{
    if (UiState::wordBookWindow)
        return;
    UiState::wordBookWindow = new DanCiBen(nullptr);
    UiState::wordBookWindow->show();
}

void openSentenceBook()
{
    if (UiState::sentenceBookWindow)
        return;
    UiState::sentenceBookWindow = new JuZiBen_Widget(nullptr);
    UiState::sentenceBookWindow->show();
}

void openWordDrill()
{
    notAvailableYet();
}

void runUpdateCheck()
{
    notAvailableYet();
}

} // namespace ToolWindows
