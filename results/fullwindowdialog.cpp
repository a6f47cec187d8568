#include "results/fullwindowdialog.h"

#include "app/screenhandover.h"

#include <QKeyEvent>

FullWindowDialog::FullWindowDialog(QWidget *parent)
    : QDialog(parent, Qt::WindowFlags())
{
}

void FullWindowDialog::setUpWindow(Qt::WindowFlags flags)
{
    setUpFullWindowScreen(this);
    setWindowFlags(flags);
    QPalette pal = palette();
    pal.setColor(QPalette::All, QPalette::Window, QColor(240, 248, 251));
    setPalette(pal);
    setAutoFillBackground(true);
}

void FullWindowDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
