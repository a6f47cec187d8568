/*
 * Applies the shared full-window set-up, the caller's window flags and the light look, in that
 * order; the constructor does none of it.
 */
#include "results/fullwindowdialog.h"

#include "ui/screenhandover.h"

#include <QVariant>

FullWindowDialog::FullWindowDialog(QWidget *parent)
    : FullWindowScreen(parent)
{
}

void FullWindowDialog::setUpWindow(Qt::WindowFlags flags)
{
    setUpFullWindowScreen(this);
    setWindowFlags(flags);
    setLightScreen(this);
}
