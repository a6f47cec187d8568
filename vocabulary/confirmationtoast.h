#pragma once

#include <QPointer>
#include <QTimer>

#include <functional>

class QDialog;
class QLabel;
class QWidget;

// The short-lived "added" pop-up of the add flows: a frameless 115 x 60
// tool window with its own 1500 ms timer. The timer is a child of the
// window that owns the add button; its timeout goes to that window's
// timerDone(), which calls finishFiredTimer(). A toast still showing when
// its window goes away is closed with it.
class ConfirmationToast : public QTimer
{
    Q_OBJECT

public:
    static constexpr int lifetimeMs = 1500;

    // Shows a new toast with `text` and starts its timer; `owner` gets the
    // timer as a child, and `onTimeout` (the owner's timerDone()) the timer
    // when it fires.
    static ConfirmationToast *show(QWidget *owner, const QString &text,
                                   const std::function<void(ConfirmationToast *)> &onTimeout);
    ~ConfirmationToast() override;

    QDialog *toast() const { return m_toast; }
    QLabel *label() const { return m_label; }

    // Closes the toast (which deletes it) and stops the timer.
    void finish();
    // For the owner's timerDone(): ends the toast of the timer that fired
    // and releases that timer.
    static void finishFiredTimer(ConfirmationToast *fired);

private:
    explicit ConfirmationToast(QWidget *owner);

    QPointer<QDialog> m_toast;
    QPointer<QLabel> m_label;
};
