#pragma once

#include <QPointer>
#include <QString>
#include <functional>

class ExamDialog;
class QPushButton;
class QTimer;
class QWidget;

// What the question screens do alike with their controls: the section
// clock's tick and its show/hide toggle, the location toggle, Pause/Resume,
// the help and End dialogs and the answer confirmations of Next. The screens
// keep their own slots, build the buttons and the timer themselves and hand
// them over once. Screens without a clock hand over only the owner and use
// just the dialogs.
class ExamControls
{
public:
    struct Parts
    {
        QWidget *owner = nullptr;       // the screen; also the dialogs' receiver
        QTimer *sectionClock = nullptr; // ticks once a second while running
        QPushButton *clock = nullptr;
        QPushButton *location = nullptr;
        QPushButton *pause = nullptr;
        QPushButton *resume = nullptr;
        QTimer *stopwatch = nullptr; // the question's own, where there is one
    };

    void attach(const Parts &parts) { m = parts; }

    // One second of the section clock. At 0 the time-out box opens once;
    // below 0 the clock shows the timed-out text and stops.
    void tick();
    // Hides a shown clock; showing it counts like a tick.
    void toggleClock();
    // Hides a shown location, else shows `shownText`.
    void toggleLocation(const QString &shownText);

    // Stops the section clock, swaps Pause for Resume and waits in the pause
    // box, whose Resume button calls `onResume`; a box left any other way
    // (Escape) calls it too.
    void pause(const std::function<void()> &onResume);
    // Restarts the section clock, swaps the buttons back, closes the box.
    void resume();

    // While the question cannot be shown (its read failed, or waits for a
    // held file) its time belongs to nothing: the section clock and the
    // stopwatch stop. Released, those that ran (and a clock resumed
    // meanwhile) go on, a whole second from then; a section clock paused
    // then goes on with resume(). Holding again while held changes nothing.
    void holdClocks();
    void releaseClocks();
    // The section clock runs, or will once the clocks are released.
    bool sectionClockRuns() const;

    void showHelp(const std::function<void()> &onClose);
    // The help box with a screen's own text; a `height` above 0 fixes its
    // height.
    void showHelp(const QString &text, int height, const std::function<void()> &onClose);
    void closeHelp();
    void showEnd(const std::function<void()> &onYes, const std::function<void()> &onNo);
    void closeEnd();

    // Next without an answer: the box named `objectName` says so, its "OK"
    // calls `onOk`.
    void showUnanswered(const QString &objectName, const std::function<void()> &onOk);
    void closeUnanswered();
    // Next with an answer: "YES" / "NO" to go on. The screen's slots record
    // the choice; any other way out leaves it as they found it.
    void showConfirm(const std::function<void()> &onYes, const std::function<void()> &onNo);
    void closeConfirm();

private:
    Parts m;
    // Ticks that fall due while the time-out box waits are held back.
    bool timeOutBoxOpen = false;
    // Between pause() and resume().
    bool paused = false;
    // Between holdClocks() and releaseClocks(), and what ran when held.
    bool clocksHeld = false;
    bool sectionClockHeld = false;
    bool stopwatchHeld = false;
    QPointer<ExamDialog> pauseDialog;
    QPointer<ExamDialog> helpDialog;
    QPointer<ExamDialog> endDialog;
    QPointer<ExamDialog> unansweredDialog;
    QPointer<ExamDialog> confirmDialog;
};
