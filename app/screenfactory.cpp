// The one file that knows every screen and tool window: it defines what
// ui/navigation.h declares, so that screens never include one another.
#include "app/homescreen.h"
#include "books/mockcollectionbook.h"
#include "books/mockwrongbook.h"
#include "books/practicecollectionbook.h"
#include "books/practicewrongbook.h"
#include "calculator/calculator.h"
#include "maintenance/updatedialog.h"
#include "mocktest/essayscreen.h"
#include "mocktest/examrunner.h"
#include "mocktest/instructionscreen.h"
#include "mocktest/orderchoice.h"
#include "mocktest/paperlist.h"
#include "practice/practicelist.h"
#include "practice/practicerunner.h"
#include "results/mockanalysisviewer.h"
#include "results/mockreviewlist.h"
#include "results/mockscorereport.h"
#include "results/practiceanalysisviewer.h"
#include "results/practicereviewlist.h"
#include "results/practicescorereport.h"
#include "ui/navigation.h"
#include "ui/windowkeys.h"
#include "vocabulary/vocabularywindows.h"

// Builds a new object on each call and keeps no pointer to it. The null parent means no other
// widget will delete it, so its lifetime has to be settled by the caller or the screen itself.
QWidget *createScreen(Screen screen)
{
    // There is no default case, so a compiler that checks switches over enums can point out a
    // Screen value added without a case here.
    switch (screen) {
    case Screen::Home: return new MainWindow(nullptr);
    case Screen::PaperList: return new test_list(nullptr);
    case Screen::OrderChoice: return new test_xuanze(nullptr);
    case Screen::Instructions: return new test_jieshao(nullptr);
    case Screen::Runner: return new test(nullptr);
    case Screen::Essay: return new test_xiezuo(nullptr);
    case Screen::ScoreReport: return new test_pingfen(nullptr);
    case Screen::Review: return new test_review(nullptr);
    case Screen::AnalysisViewer: return new test_jiexi(nullptr);
    case Screen::WrongBook: return new test_ctb(nullptr);
    case Screen::CollectBook: return new test_scb(nullptr);
    case Screen::PracticeList: return new practice_list(nullptr);
    case Screen::PracticeRunner: return new practice(nullptr);
    case Screen::PracticeReport: return new practice_pingfen(nullptr);
    case Screen::PracticeReview: return new practice_review(nullptr);
    case Screen::PracticeViewer: return new practice_jiexi(nullptr);
    case Screen::PracticeWrongBook: return new practice_ctb(nullptr);
    case Screen::PracticeCollectBook: return new practice_scb(nullptr);
    }
    // Reached only for a value that none of the cases lists; the caller then gets null instead of
    // a widget.
    return nullptr;
}

// The book, dictionary and drill functions receive host directly. The calculator and the update
// dialog are built without a parent, and host reaches them only through execWithKeys.
void openToolWindow(ToolWindow window, QWidget *host)
{
    switch (window) {
    case ToolWindow::WordBook: openWordBook(host); return;
    case ToolWindow::SentenceBook: openSentenceBook(host); return;
    case ToolWindow::Dictionary: openDictionary(host); return;
    case ToolWindow::WordDrill: openWordDrill(host); return;
    // Made with new for each opening because it deletes itself: an object on the stack would be
    // destroyed a second time on leaving the scope. The pointer must not be used after
    // execWithKeys.
    case ToolWindow::Calculator:
        // The calculator deletes itself when it closes.
        execWithKeys(new Calculator(nullptr), host);
        return;
    case ToolWindow::UpdateCheck:
        // The dialog deletes itself when it closes.
        execWithKeys(new UpDate(nullptr), host);
        return;
    }
}

// Passes the pointer on unchecked, null included; releaseDictionary decides what happens to the
// window. Callers need only the navigation header, not the vocabulary one.
void releaseDictionaryWindow(QWidget *goingHost)
{
    releaseDictionary(goingHost);
}

// The counterpart for the screen that is to have the dictionary next, forwarded in the same way.
void takeOverDictionaryWindow(QWidget *questionScreen)
{
    takeOverDictionary(questionScreen);
}
