#pragma once

#include "app/fullwindowscreen.h"

// Practice analysis. Stand-in until the screen is built: a title and the way back.
class practice_jiexi : public FullWindowScreen
{
    Q_OBJECT
public:
    explicit practice_jiexi(QWidget *parent = nullptr);

protected:
    void closeEvent(QCloseEvent *event) override;
};
