/*
 * Takes wheel events from a control and sends a copy to the nearest scroll area above it in the
 * same window. The filter is a child of the control it watches, so it is destroyed with it.
 */
#include "ui/wheelguard.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QWheelEvent>
#include <QWidget>

void WheelGuard::install(QWidget *control)
{
    control->setFocusPolicy(Qt::StrongFocus);
    control->installEventFilter(new WheelGuard(control));
}

WheelGuard::WheelGuard(QWidget *control)
    : QObject(control)
{
}

bool WheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel)
        return false;
    auto *control = static_cast<QWidget *>(watched);
    // Passed on to the pane's scroll area directly: Qt hands a wheel event
    // on to the parents only when the window system sent it.
    QAbstractScrollArea *pane = nullptr;
    // The window is tested before the walk stops, so a scroll area that is itself the window still
    // counts.
    for (QWidget *up = control->parentWidget(); up && !pane; up = up->parentWidget()) {
        pane = qobject_cast<QAbstractScrollArea *>(up);
        if (up->isWindow())
            break;
    }
    if (pane) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        QWidget *viewport = pane->viewport();
        // The local position is worked out afresh for the viewport, which receives the copy.
        QWheelEvent passed(viewport->mapFromGlobal(wheel->globalPosition().toPoint()),
                           wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(),
                           wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(),
                           wheel->source());
        QCoreApplication::sendEvent(viewport, &passed);
    }
    // Returning true keeps the event from the control even when no pane was found.
    event->accept();
    return true;
}
