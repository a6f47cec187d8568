#include "results/fullwindowdialog.h"

#include "app/uistate.h"

#include <QKeyEvent>

FullWindowDialog::FullWindowDialog(QWidget *parent)
    : QDialog(parent, Qt::WindowFlags())
{
}

void FullWindowDialog::setUpWindow(Qt::WindowFlags flags)
{
    setWindowFlags(flags);
    setMinimumSize(800, 600);
    setWindowTitle(UiState::windowTitle);
    setWindowState(UiState::fullScreen ? Qt::WindowFullScreen : Qt::WindowMaximized);
    setAttribute(Qt::WA_DeleteOnClose);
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
