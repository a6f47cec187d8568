#pragma once

#include "app/fullwindowscreen.h"

// Practice collection book. Stand-in until the screen is built: a title and the way back.
class practice_scb : public FullWindowScreen
{
    Q_OBJECT
public:
    explicit practice_scb(QWidget *parent = nullptr);

protected:
    void closeEvent(QCloseEvent *event) override;
};
