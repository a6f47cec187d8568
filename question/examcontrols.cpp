/*
 * Runs the one-second section clock and opens the modal boxes a question screen needs. attach()
 * has to come first, because the methods work through the widgets it hands over. The seconds left
 * live in ExamSession::clockSeconds, which tick() and toggleClock() both count down, taking one
 * off after the value was due for display. The show methods wait in exec() while their buttons
 * call back into the screen, and the matching close method ends that wait. Pausing and holding are
 * separate states, and the section clock runs again only when neither is in force.
 */
#include "question/examcontrols.h"

#include "question/examdialog.h"
#include "rules/sectionflow.h"
#include "store/examsession.h"
#include "ui/messagebox.h"
#include "ui/uistate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVariant>

// The display is one step ahead of the counter: with 2 left, the tick writes the text for 2 and
// stores 1. The tick that finds 0 waits in the box and then stores -1, and the one after that
// stops the timer.
void ExamControls::tick()
{
    const int seconds = ExamSession::clockSeconds;
    if (seconds == 0) {
        // Written even when the candidate has hidden the clock, so running out of time always
        // becomes visible.
        m.clock->setText(SectionFlow::timedOutText());
        // Only one box opens.
        if (timeOutBoxOpen)
            return;
        timeOutBoxOpen = true;
        // The screen (and this object with it) may be gone when the box
        // returns.
        const QPointer<QWidget> owner(m.owner);
        auto *box = new frmMessageBox(nullptr);
        box->setObjectName(QStringLiteral("timeOutBox"));
        box->setStyleSheet(UiState::styleSheet);
        box->setTextAndKind(QStringLiteral("Time is out."), 0);
        box->exec();
        if (!owner)
            return;
        timeOutBoxOpen = false;
    }
    if (ExamSession::clockSeconds >= 0) {
        // An empty text means hidden. The count goes on below, but the clock must not reappear by
        // itself.
        if (!m.clock->text().isEmpty())
            m.clock->setText(SectionFlow::clockText(seconds));
        --ExamSession::clockSeconds;
    } else {
        m.clock->setText(SectionFlow::timedOutText());
        m.sectionClock->stop();
    }
}

void ExamControls::toggleClock()
{
    // The button's text is the only record of whether the clock is shown, so anything that writes
    // a text to it also makes it visible.
    if (!m.clock->text().isEmpty()) {
        m.clock->setText(QString());
        return;
    }
    if (ExamSession::clockSeconds >= 0) {
        m.clock->setText(SectionFlow::clockText(ExamSession::clockSeconds));
        // Taking one off here keeps the next tick from showing the same value again: 90 is shown
        // now, 89 at the next tick.
        --ExamSession::clockSeconds;
    } else {
        m.clock->setText(SectionFlow::timedOutText());
    }
}

void ExamControls::toggleLocation(const QString &shownText)
{
    if (!m.location->text().isEmpty())
        m.location->setText(QString());
    else
        m.location->setText(shownText);
}

// Does not return until the pause box has gone. The screen's onResume is expected to call
// resume(), which clears the paused flag and closes the box.
void ExamControls::pause(const std::function<void()> &onResume)
{
    paused = true;
    m.sectionClock->stop();
    m.pause->hide();
    m.resume->show();

    auto *dialog = new ExamDialog;
    dialog->setObjectName(QStringLiteral("pauseDialog"));
    pauseDialog = dialog;
    auto *title = new QLabel(QStringLiteral("Pause"), dialog);
    title->setProperty("whiteText", true);
    title->setFont(UiState::largeFont);
    dialog->topRow()->addWidget(title);
    dialog->topRow()->addStretch();
    auto *icon = new QLabel(dialog);
    icon->setStyleSheet(QStringLiteral("border-image: url(:/image/info.png)"));
    icon->setFixedSize(68, 68);
    auto *text =
        new QLabel(QStringLiteral(
                       "You have pause your practice exam. Click the Resume button below to continue."),
                   dialog);
    text->setWordWrap(true);
    text->setProperty("whiteText", true);
    dialog->middleRow()->addWidget(icon);
    dialog->middleRow()->addWidget(text);
    QPushButton *resume = dialog->addButton(QStringLiteral("Resume"));
    // The click itself closes nothing. With the screen as context, the connection ends when the
    // screen is destroyed.
    QObject::connect(resume, &QPushButton::clicked, m.owner, onResume);
    const QPointer<QWidget> owner(m.owner);
    // The box deletes itself as exec() returns, so it must not be touched afterwards. The owner is
    // tested before the flag because the flag belongs to this object, which goes with the screen.
    // After a click on Resume the flag is already false, so onResume does not run twice.
    dialog->exec();
    // However the box went (Escape too), the candidate is back at work: a
    // clock left stopped would hide the time spent from here on.
    if (owner && paused)
        onResume();
}

void ExamControls::resume()
{
    paused = false;
    // During a hold the timer must stay stopped. Marking it as held makes releaseClocks() start
    // it, even if it was paused when the hold began.
    if (clocksHeld)
        sectionClockHeld = true; // goes on once the question shows
    else
        m.sectionClock->start(1000);
    m.pause->show();
    m.resume->hide();
    if (pauseDialog)
        pauseDialog->close();
}

void ExamControls::holdClocks()
{
    // A second pass would find both timers stopped and forget which of them had been running.
    if (clocksHeld)
        return;
    clocksHeld = true;
    // The timers may be null here, since a screen can hand over no clock or no stopwatch.
    sectionClockHeld = m.sectionClock && m.sectionClock->isActive();
    stopwatchHeld = m.stopwatch && m.stopwatch->isActive();
    if (m.sectionClock)
        m.sectionClock->stop();
    if (m.stopwatch)
        m.stopwatch->stop();
}

void ExamControls::releaseClocks()
{
    if (!clocksHeld)
        return;
    clocksHeld = false;
    // A paused clock goes on with Resume.
    if (sectionClockHeld && !paused)
        m.sectionClock->start(1000);
    // The stopwatch goes on even while the section clock is paused, because the paused flag covers
    // the section clock alone.
    if (stopwatchHeld)
        m.stopwatch->start(1000);
}

bool ExamControls::sectionClockRuns() const
{
    // During a hold the timer is always stopped, so its own state would say nothing; the
    // remembered one is used instead.
    return clocksHeld ? sectionClockHeld : m.sectionClock && m.sectionClock->isActive();
}

void ExamControls::showHelp(const std::function<void()> &onClose)
{
    showHelp(ExamDialog::helpText(), 0, onClose);
}

void ExamControls::showHelp(const QString &text, int height, const std::function<void()> &onClose)
{
    ExamDialog *dialog = ExamDialog::createHelpDialog(text);
    dialog->setObjectName(QStringLiteral("helpDialog"));
    if (height > 0)
        dialog->setFixedHeight(height);
    helpDialog = dialog;
    // Only a click on Close calls onClose. Leaving with Escape ends exec() without it, so the
    // screen cannot count on the callback running.
    QObject::connect(dialog->closeButton(), &QPushButton::clicked, m.owner, onClose);
    dialog->exec();
}

void ExamControls::closeHelp()
{
    if (helpDialog)
        helpDialog->close();
}

void ExamControls::showEnd(const std::function<void()> &onYes, const std::function<void()> &onNo)
{
    ExamDialog *dialog = ExamDialog::createEndDialog();
    endDialog = dialog;
    QObject::connect(dialog->yesButton(), &QPushButton::clicked, m.owner, onYes);
    QObject::connect(dialog->noButton(), &QPushButton::clicked, m.owner, onNo);
    dialog->exec();
}

void ExamControls::closeEnd()
{
    // The pointer turns null once the box has deleted itself, which makes a late or repeated close
    // harmless.
    if (endDialog)
        endDialog->close();
}

void ExamControls::showUnanswered(const QString &objectName, const std::function<void()> &onOk)
{
    auto *dialog = new ExamDialog;
    dialog->setObjectName(objectName);
    unansweredDialog = dialog;
    dialog->setTitleAndMessage(QStringLiteral("Answer Confirmation"),
                               QStringLiteral("You cannot leave this question unanswered!"));
    QObject::connect(dialog->addButton(QStringLiteral("OK")), &QPushButton::clicked, m.owner, onOk);
    dialog->exec();
}

void ExamControls::closeUnanswered()
{
    if (unansweredDialog)
        unansweredDialog->close();
}

void ExamControls::showConfirm(const std::function<void()> &onYes, const std::function<void()> &onNo)
{
    auto *dialog = new ExamDialog;
    dialog->setObjectName(QStringLiteral("confirmDialog"));
    confirmDialog = dialog;
    dialog->setTitleAndMessage(QStringLiteral("Answer Confirmation"),
                               QStringLiteral(
                                   "Click YES to fonfirm your answer and continue to the next question."));
    // Neither button closes the box, so both callbacks have to reach closeConfirm() or the screen
    // stays blocked.
    QObject::connect(dialog->addButton(QStringLiteral("YES")), &QPushButton::clicked, m.owner, onYes);
    QObject::connect(dialog->addButton(QStringLiteral("NO")), &QPushButton::clicked, m.owner, onNo);
    dialog->exec();
}

void ExamControls::closeConfirm()
{
    if (confirmDialog)
        confirmDialog->close();
}
