#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>

class QWidget;

// Answers the next modal dialog or message box from a timer, so a test can
// run code that calls exec(). Arm it before the call:
//
//     DialogDriver driver;
//     driver.clickButton("确定");          // object name or button text
//     widget.someSlotThatAsks();           // runs exec() inside
//     QVERIFY(driver.hasHandled());
//     QCOMPARE(driver.dialogText(), ...);
//
// Several calls queue up, one step per dialog, in order. The dialog is the
// application's active modal widget, else a newly shown top-level dialog.
// A step waits for its dialog however late it comes (a loaded machine, a
// process held off the processor) until it is answered, dropped
// (dropPendingSteps()) or the driver goes; what patience a step has starts
// when its dialog appears (pressKeys()).
// When a step does not find its button it closes the dialog (so the test
// cannot hang) and reports failure. A box that opens while no step waits
// fails the test at once (unansweredboxes.h).
class DialogDriver : public QObject
{
    Q_OBJECT
public:
    explicit DialogDriver(QObject *parent = nullptr);
    ~DialogDriver() override;

    // Clicks the button whose object name or text (without "&") is
    // `nameOrText`.
    void clickButton(const QString &nameOrText);
    // Sends an Escape key press to the dialog.
    void pressEscape();
    // Closes the dialog as the window's close button does.
    void closeWindow();
    // Runs `action` on the dialog (fill in fields, then accept, ...).
    void run(const std::function<void(QWidget *)> &action);
    // Once the dialog is the active window, presses `keys` in turn on
    // whatever has the keyboard focus in it, as a candidate's keyboard does:
    // each a Qt::Key, with modifiers or'ed in (Qt::ALT | Qt::Key_O);
    // Qt::Key_Enter comes from the keypad. Stops when the dialog closes. A
    // dialog that has not become the active window `patienceMs` after it
    // appeared is closed, and the step fails.
    void pressKeys(const QList<int> &keys, int patienceMs = 30000);

    // Drops the steps still waiting for a dialog. For an action that may or
    // may not ask: its boxes are modal, so once the action has returned,
    // any box it showed has been answered and none is still to come.
    void dropPendingSteps();

    bool isIdle() const;      // no step left
    int handledCount() const; // dialogs answered so far
    bool hasHandled() const { return handledCount() > 0; }
    bool hasFailed() const; // a button was missing, or the dialog never took the keys
    QString failure() const;

    // Whether any driver alive has a step waiting for a dialog (a box that
    // opens now has someone to answer it), or has taken `dialog` to answer.
    static bool isAnyStepWaiting();
    static bool isTakenByAStep(const QWidget *dialog);

    // About the last dialog answered.
    QString dialogText() const;  // message-box text, else all label texts joined by "\n"
    QString dialogTitle() const; // window title
    QString dialogClass() const; // class name
    QString dialogObjectName() const;
    // The button the first of pressKeys()' keys fell on (its text), empty
    // when no button had the focus.
    QString firstKeyButton() const { return m_firstKeyButton; }

    // Finds the button of `dialog` named or labelled `nameOrText`.
    static class QAbstractButton *findButton(QWidget *dialog, const QString &nameOrText);
    // The dialog a step would act on now, or null.
    QWidget *currentDialog() const;
    // What `dialog` says: a message box's text, else its labels' texts
    // joined by "\n".
    static QString textOf(QWidget *dialog);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void dialogHandled(int count);

private:
    using Step = std::function<bool(QWidget *, QString *)>;

    void enqueue(const Step &step);
    void poll();
    void startStep();

    QTimer m_timer;
    QList<Step> m_steps;
    QList<QPointer<QWidget>> m_handled;
    QList<QPointer<QWidget>> preexisting;
    int m_handledCount = 0;
    QString m_failure;
    QString m_text;
    QString m_title;
    QString m_class;
    QString m_objectName;
    QString m_firstKeyButton;
};
