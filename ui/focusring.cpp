/*
 * Lays a transparent child over a pane and shows it while that pane itself has the focus. The
 * event filter on the pane calls follow(), which hides the ring or fits and raises it;
 * paintEvent() then fills four strips.
 */
#include "ui/focusring.h"

#include <QEvent>
#include <QPainter>

void FocusRing::install(QWidget *pane)
{
    // The pane is the parent and deletes the ring with itself.
    new FocusRing(pane);
}

FocusRing::FocusRing(QWidget *pane)
    : QWidget(pane)
{
    setObjectName(QStringLiteral("focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    pane->installEventFilter(this);
}

bool FocusRing::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::Resize:
    case QEvent::ChildAdded: follow(); break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::follow()
{
    QWidget *pane = parentWidget();
    if (!pane->hasFocus()) {
        hide();
        return;
    }
    setGeometry(pane->rect());
    // Above the viewport and the scroll bars, also those made after it.
    raise();
    show();
}

void FocusRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect edge = rect();
    painter.fillRect(edge.left(), edge.top(), edge.width(), kWidth, Qt::black);
    // bottom() is the last row inside: with a height of 100 it is 99, so the strip covers rows 98
    // and 99.
    painter.fillRect(edge.left(), edge.bottom() - kWidth + 1, edge.width(), kWidth, Qt::black);
    painter.fillRect(edge.left(), edge.top(), kWidth, edge.height(), Qt::black);
    painter.fillRect(edge.right() - kWidth + 1, edge.top(), kWidth, edge.height(), Qt::black);
}
