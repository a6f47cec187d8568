#pragma once

#include "app/fullwindowscreen.h"

// Practice runner. Stand-in until the screen is built: a title and the way back.
class practice : public FullWindowScreen
{
    Q_OBJECT
public:
    explicit practice(QWidget *parent = nullptr);

protected:
    void closeEvent(QCloseEvent *event) override;
};
