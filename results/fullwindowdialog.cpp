#include "results/fullwindowdialog.h"

#include "app/screenhandover.h"

FullWindowDialog::FullWindowDialog(QWidget *parent)
    : FullWindowScreen(parent)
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
