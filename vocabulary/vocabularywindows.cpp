#include "vocabulary/vocabularywindows.h"

#include "question/questionscreen.h"
#include "ui/uistate.h"
#include "ui/windowkeys.h"
#include "vocabulary/dictionary.h"
#include "vocabulary/sentencebook.h"
#include "vocabulary/wordbook.h"
#include "vocabulary/worddrill.h"

namespace {

// A book window without parent, made only while its pointer is null.
template<typename Book>
Book *openBookOnce(QPointer<Book> &openWindow, QWidget *opener)
{
    if (openWindow)
        return nullptr;
    auto *window = new Book(nullptr);
    openWindow = window;
    showWithKeys(window, opener);
    return window;
}

} // namespace

DanCiBen *openWordBook(QWidget *opener)
{
    return openBookOnce(UiState::wordBookWindow, opener);
}

JuZiBen_Widget *openSentenceBook(QWidget *opener)
{
    return openBookOnce(UiState::sentenceBookWindow, opener);
}

Dictionary *openDictionary(QWidget *host)
{
    if (UiState::dictionaryOpen == 1)
        return nullptr;
    auto *window = new Dictionary(host);
    showWithKeys(window, host);
    return window;
}

void releaseDictionary(QWidget *goingHost)
{
    Dictionary *window = Dictionary::openWindow();
    if (window && goingHost && window->parentWidget() == goingHost)
        window->moveToHost(nullptr);
}

void takeOverDictionary(QWidget *questionScreen)
{
    Dictionary *window = Dictionary::openWindow();
    if (!window)
        return;
    // One opened from a list closes with that list: only a window a question
    // screen holds, or let go of, passes on.
    QWidget *host = window->parentWidget();
    if (!host || qobject_cast<QuestionScreen *>(host))
        window->moveToHost(questionScreen);
}

BeiDanCi *openWordDrill(QWidget *opener)
{
    auto *window = new BeiDanCi(nullptr);
    showWithKeys(window, opener);
    return window;
}
