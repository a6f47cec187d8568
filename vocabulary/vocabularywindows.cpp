#include "vocabulary/vocabularywindows.h"

#include "app/uistate.h"
#include "vocabulary/beidanci.h"
#include "vocabulary/danciben.h"
#include "vocabulary/dictionary.h"
#include "vocabulary/juziben_widget.h"

DanCiBen *openWordBook()
{
    if (UiState::wordBookWindow)
        return nullptr;
    auto *window = new DanCiBen(nullptr);
    UiState::wordBookWindow = window;
    window->show();
    return window;
}

JuZiBen_Widget *openSentenceBook()
{
    if (UiState::sentenceBookWindow)
        return nullptr;
    auto *window = new JuZiBen_Widget(nullptr);
    UiState::sentenceBookWindow = window;
    window->show();
    return window;
}

Dictionary *openDictionary(QWidget *host)
{
    if (UiState::dictionaryOpen == 1)
        return nullptr;
    auto *window = new Dictionary(host);
    window->show();
    return window;
}

BeiDanCi *openWordDrill()
{
    auto *window = new BeiDanCi(nullptr);
    window->show();
    return window;
}
