/*
 * A dialog base class that the Escape key does not close.
 */
#include "app/fullwindowscreen.h"

#include <QKeyEvent>

FullWindowScreen::FullWindowScreen(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
}

void FullWindowScreen::keyPressEvent(QKeyEvent *event)
{
    // QDialog would reject itself on Escape, so the key stops here.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
