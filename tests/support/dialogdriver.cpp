/*
 * Answers dialogs from a queue of steps, also while exec() blocks the caller, because the polling
 * timer fires inside the dialog's own event loop. Steps are therefore queued before the call that
 * opens the dialog. Each poll looks for a dialog not yet handled, records its text and title, and
 * runs the first step on it. A handled dialog is passed over until it hides, and a list of live
 * drivers lets the static queries see the steps of them all.
 */
#include "dialogdriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

namespace {

// Used on both sides of a comparison, so "&OK" on a button matches "OK" in a test.
QString withoutMnemonic(QString text)
{
    text.remove(QLatin1Char('&'));
    return text;
}

// The program's screens are non-modal QDialogs too: only modal windows
// and message boxes count as "the next dialog".
bool isDialogLike(QWidget *widget)
{
    return widget->isModal() || qobject_cast<QMessageBox *>(widget);
}

QList<const DialogDriver *> &liveDrivers()
{
    static QList<const DialogDriver *> drivers;
    return drivers;
}

} // namespace

QString DialogDriver::textOf(QWidget *dialog)
{
    if (auto *box = qobject_cast<QMessageBox *>(dialog))
        return box->text();
    QStringList texts;
    const auto labels = dialog->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        // Labels inside a hidden part of the dialog are included, as visibility is not asked.
        if (!label->text().isEmpty())
            texts << label->text();
    }
    return texts.join(QLatin1Char('\n'));
}

DialogDriver::DialogDriver(QObject *parent)
    : QObject(parent)
{
    // Only the interval is set here; the timer starts with the first queued step.
    m_timer.setInterval(20);
    connect(&m_timer, &QTimer::timeout, this, &DialogDriver::poll);
    liveDrivers().append(this);
}

DialogDriver::~DialogDriver()
{
    liveDrivers().removeOne(this);
}

// A step that is running has already left its queue and does not count as waiting.
bool DialogDriver::isAnyStepWaiting()
{
    for (const DialogDriver *driver : liveDrivers()) {
        if (!driver->m_steps.isEmpty())
            return true;
    }
    return false;
}

bool DialogDriver::isTakenByAStep(const QWidget *dialog)
{
    for (const DialogDriver *driver : liveDrivers()) {
        for (const auto &handled : driver->m_handled) {
            if (handled == dialog)
                return true;
        }
    }
    return false;
}

bool DialogDriver::eventFilter(QObject *watched, QEvent *event)
{
    // A dialog that was answered and then hidden may be shown again later
    // (exec() called twice on one object) and then counts as new.
    if (event->type() == QEvent::Hide) {
        // Backwards, so that a removal does not shift the entries still to be looked at.
        for (int i = m_handled.size() - 1; i >= 0; --i) {
            if (m_handled.at(i) == watched)
                m_handled.removeAt(i);
        }
        watched->removeEventFilter(this);
    }
    // The event is only watched, not swallowed: the dialog still gets its Hide.
    return QObject::eventFilter(watched, event);
}

void DialogDriver::clickButton(const QString &nameOrText)
{
    // The name is captured by value, because the step runs long after this call has returned.
    enqueue([nameOrText](QWidget *dialog, QString *error) {
        QAbstractButton *button = findButton(dialog, nameOrText);
        if (!button) {
            *error = QStringLiteral("no button \"%1\" in %2")
                         .arg(nameOrText, QLatin1String(dialog->metaObject()->className()));
            return false;
        }
        // Acts as a user's click, so a disabled button does nothing, yet the step still counts as
        // done.
        button->click();
        return true;
    });
}

void DialogDriver::pressEscape()
{
    enqueue([](QWidget *dialog, QString *) {
        QTest::keyClick(dialog, Qt::Key_Escape);
        return true;
    });
}

void DialogDriver::closeWindow()
{
    enqueue([](QWidget *dialog, QString *) {
        // Sends a close event, which the dialog may refuse.
        dialog->close();
        return true;
    });
}

void DialogDriver::run(const std::function<void(QWidget *)> &action)
{
    enqueue([action](QWidget *dialog, QString *) {
        action(dialog);
        return true;
    });
}

void DialogDriver::pressKeys(const QList<int> &keys, int patienceMs)
{
    enqueue([this, keys, patienceMs](QWidget *dialog, QString *error) {
        // Keys reach only the active window.
        QApplication::setActiveWindow(dialog);
        if (!QTest::qWaitForWindowActive(dialog, patienceMs)) {
            *error = QStringLiteral("%1 never became the active window")
                         .arg(QLatin1String(dialog->metaObject()->className()));
            return false;
        }
        // A key may close or even delete the dialog, as Enter on a default button does; the
        // remaining keys are then dropped.
        QPointer<QWidget> guard(dialog);
        for (int i = 0; i < keys.size() && guard && guard->isVisible(); ++i) {
            // Asked anew for each key, since Tab moves the focus. When the focus is in no widget
            // of this dialog, the dialog itself gets the key.
            QWidget *focused = QApplication::focusWidget();
            if (!focused || focused->window() != dialog)
                focused = dialog;
            // Keeps which button had the focus before any key was sent; empty when it was not a
            // button.
            if (i == 0) {
                auto *button = qobject_cast<QAbstractButton *>(focused);
                m_firstKeyButton = button ? button->text() : QString();
            }
            // One int holds both parts: Ctrl+A is 0x04000041, split into key 0x41 and the Ctrl bit
            // 0x04000000.
            const auto key = Qt::Key(keys.at(i) & ~int(Qt::KeyboardModifierMask));
            Qt::KeyboardModifiers modifiers(keys.at(i) & int(Qt::KeyboardModifierMask));
            // Key_Enter is the keypad's key, and a real press of it carries this modifier; the
            // main key is Key_Return.
            if (key == Qt::Key_Enter)
                modifiers |= Qt::KeypadModifier;
            QTest::keyClick(focused, key, modifiers);
        }
        return true;
    });
}

// A step already taken off the queue runs on, and a recorded failure stays.
void DialogDriver::dropPendingSteps()
{
    m_steps.clear();
    m_timer.stop();
}

bool DialogDriver::isIdle() const
{
    return m_steps.isEmpty();
}
int DialogDriver::handledCount() const
{
    return m_handledCount;
}
bool DialogDriver::hasFailed() const
{
    return !m_failure.isEmpty();
}
QString DialogDriver::failure() const
{
    return m_failure;
}
QString DialogDriver::dialogText() const
{
    return m_text;
}
QString DialogDriver::dialogTitle() const
{
    return m_title;
}
QString DialogDriver::dialogClass() const
{
    return m_class;
}
QString DialogDriver::dialogObjectName() const
{
    return m_objectName;
}

QAbstractButton *DialogDriver::findButton(QWidget *dialog, const QString &nameOrText)
{
    if (!dialog)
        return nullptr;
    // Object names are tried on all buttons before any text, so a name wins over another button's
    // equal label.
    const auto buttons = dialog->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        if (button->objectName() == nameOrText)
            return button;
    }
    const QString wanted = withoutMnemonic(nameOrText);
    for (QAbstractButton *button : buttons) {
        if (withoutMnemonic(button->text()) == wanted)
            return button;
    }
    return nullptr;
}

void DialogDriver::enqueue(const Step &step)
{
    m_steps.append(step);
    // Only the first step is armed at once; a later one is armed when poll() takes the step before
    // it.
    if (m_steps.size() == 1)
        startStep();
}

void DialogDriver::startStep()
{
    // Remembers what is on screen when the step is armed, so that a message box already open is
    // not mistaken for the awaited one.
    preexisting.clear();
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        if (widget->isVisible())
            preexisting.append(widget);
    }
    m_timer.start();
}

QWidget *DialogDriver::currentDialog() const
{
    auto handled = [this](QWidget *widget) {
        for (const auto &p : m_handled) {
            if (p == widget)
                return true;
        }
        return false;
    };
    // The active modal window is taken even if it was open when the step was armed, so a step
    // queued while a dialog is up can answer that dialog.
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible() && !handled(modal))
        return modal;
    QWidget *found = nullptr;
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        if (!widget->isVisible() || !isDialogLike(widget) || handled(widget))
            continue;
        bool old = false;
        for (const auto &p : preexisting)
            old = old || p == widget;
        // There is no break: of several new candidates, the last in the list is returned.
        if (!old)
            found = widget;
    }
    return found;
}

void DialogDriver::poll()
{
    if (m_steps.isEmpty()) {
        m_timer.stop();
        return;
    }
    // Clears out entries that became null because their dialog was deleted.
    for (int i = m_handled.size() - 1; i >= 0; --i) {
        if (!m_handled.at(i))
            m_handled.removeAt(i);
    }
    // However late the dialog comes, the step is still there for it.
    QWidget *dialog = currentDialog();
    if (!dialog)
        return;
    // Take the step off the queue and arm the next one first: the action may
    // start a nested event loop (a dialog opening another one).
    const Step step = m_steps.takeFirst();
    // Marked before the action runs, so that a poll in a nested event loop does not give this same
    // dialog to the next step.
    m_handled.append(dialog);
    dialog->installEventFilter(this);
    // Read now, since after the action the dialog may be gone.
    m_text = textOf(dialog);
    m_title = dialog->windowTitle();
    m_class = QLatin1String(dialog->metaObject()->className());
    m_objectName = dialog->objectName();
    ++m_handledCount;
    if (m_steps.isEmpty())
        m_timer.stop();
    else
        startStep();
    QPointer<QWidget> guard(dialog);
    QString error;
    if (!step(dialog, &error)) {
        m_failure = error;
        qWarning("DialogDriver: %s", qPrintable(error));
        // Closing lets the blocked exec() return, so a failed step does not hang the test.
        if (guard)
            guard->close();
    }
    // The total may have grown during the action: if step 1 opens a dialog that step 2 answers
    // meanwhile, the signal comes twice with 2.
    emit dialogHandled(m_handledCount);
}
