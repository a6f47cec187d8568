#pragma once

#include "app/screenhandover.h"

class QString;
class QWidget;

// Every full-window screen of the program. The one place that knows how to
// build each of them is navigation.cpp; screens never include the screens
// they lead to.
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

// Builds a new parentless screen, not yet shown.
QWidget *createScreen(Screen screen);

// Leaves `current` (closed, or hidden) and opens `next` through the one
// hand-over that keeps the program running between them. Returns the new
// screen, or null when `current` refused to close.
QWidget *openScreen(Screen next, QWidget *current, LeaveMode mode = LeaveMode::Close);

// The screen named by a stored origin text ("test_List", "test_Ctb",
// "test_Scb", "test_Pingfen", "practice_List", ...). False when the text
// names no screen.
bool screenForOrigin(const QString &origin, Screen *screen);
