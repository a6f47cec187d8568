#pragma once

#include "app/fullwindowscreen.h"

// Practice score report. Stand-in until the screen is built: a title and the way back.
class practice_pingfen : public FullWindowScreen
{
    Q_OBJECT
public:
    explicit practice_pingfen(QWidget *parent = nullptr);

protected:
    void closeEvent(QCloseEvent *event) override;
};
