#pragma once

#include "ui/fullwindowscreen.h"

// A full-window screen of the reports and lists: the shared window set-up
// with its own flags, and the light background.
class FullWindowDialog : public FullWindowScreen
{
    Q_OBJECT
public:
    explicit FullWindowDialog(QWidget *parent);

protected:
    void setUpWindow(Qt::WindowFlags flags);
};
