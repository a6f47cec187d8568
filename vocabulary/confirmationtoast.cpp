/*
 * Ties a pop-up dialog without a parent to a timer that its owner window holds as a child. The
 * timeout runs the caller's callback, and destroying the timer also deletes the dialog.
 */
#include "vocabulary/confirmationtoast.h"

#include <QDialog>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>

ConfirmationToast::ConfirmationToast(QWidget *owner)
    : QTimer(owner)
{
}

ConfirmationToast *ConfirmationToast::show(QWidget *owner, const QString &text,
                                           const std::function<void(ConfirmationToast *)> &onTimeout)
{
    auto *timer = new ConfirmationToast(owner);
    QObject::connect(timer, &QTimer::timeout, owner, [timer, onTimeout] { onTimeout(timer); });
    timer->start(lifetimeMs);

    auto *toast = new QDialog;
    toast->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    toast->setAttribute(Qt::WA_DeleteOnClose);
    toast->resize(115, 60);
    toast->setStyleSheet(QStringLiteral("background-color: rgb(69, 187, 217);"));
    auto *label = new QLabel(toast);
    label->resize(115, 60);
    label->setText(text);
    label->setFont(QFont(QStringLiteral("Arial"), 14, QFont::Normal, false));
    toast->show();
    auto *layout = new QHBoxLayout(toast);
    layout->addStretch();
    layout->addWidget(label);
    layout->addStretch();

    timer->m_toast = toast;
    timer->m_label = label;
    return timer;
}

ConfirmationToast::~ConfirmationToast()
{
    // Null once the closed dialog has deleted itself.
    if (m_toast)
        delete m_toast.data();
}

void ConfirmationToast::finish()
{
    // The timer is not single-shot: unstopped, it would fire again every 1500 ms.
    stop();
    if (m_toast)
        m_toast->close();
}

void ConfirmationToast::finishFiredTimer(ConfirmationToast *fired)
{
    if (fired) {
        fired->finish();
        // Deferred, as this may run inside the timer's own timeout signal, where a direct delete
        // would destroy the sender.
        fired->deleteLater();
    }
}
