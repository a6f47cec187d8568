#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Drives a mock-test paper through the real screens as a candidate would:
// each runner question gets a fixed answer of its layout and Next is
// confirmed, each instruction page is left with Next, the essay is written
// and submitted. Start it inside a running event loop with the first
// exam screen on show (a runner, an instruction page or the essay).
//
//     PaperDriver::Result result = PaperDriver::run(PaperDriver::Stop::AtScoreReport);
class PaperDriver
{
public:
    enum class Stop {
        AfterRunners,   // at the first screen after the runners other than an instruction page
        AtScoreReport,  // through the essay up to the score report
        AtSectionStart, // at the first runner or essay screen the walk opens, before any answer
    };

    struct Result
    {
        // "position:screen class" each time a runner handed over.
        QStringList handOvers;
        bool reachedEnd = false;
        QString failure; // empty when every step went as expected
    };

    static Result run(Stop stop, int maxSteps = 400);

    // The answers given: Y;N;Y for yes/no tables, first and second item of
    // the drop-downs, B;D for two-part tables, option B otherwise.
    static void answerQuestion(QWidget *runner);

    // The visible top-level window of this class, or null.
    static QWidget *visibleScreen(const char *className);
};
