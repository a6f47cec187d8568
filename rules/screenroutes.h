#pragma once

class QString;

// Every full-window screen of the program, as the routes between screens
// name them. Opening one is navigation's work (ui/navigation.h); which one
// comes next is decided here and next to the runs (rules/practicerun.h).
enum class Screen {
    Home,
    PaperList,
    OrderChoice,
    Instructions,
    Runner,
    Essay,
    ScoreReport,
    Review,
    AnalysisViewer,
    WrongBook,
    CollectBook,
    PracticeList,
    PracticeRunner,
    PracticeReport,
    PracticeReview,
    PracticeViewer,
    PracticeWrongBook,
    PracticeCollectBook,
};

// The screen named by a stored origin text ("test_List", "test_Ctb",
// "test_Scb", "test_Pingfen", "practice_List", ...). False when the text
// names no screen.
bool screenForOrigin(const QString &origin, Screen *screen);
