#pragma once

#include "app/fullwindowscreen.h"

// Practice wrong-answer book. Stand-in until the screen is built: a title and the way back.
class practice_ctb : public FullWindowScreen
{
    Q_OBJECT
public:
    explicit practice_ctb(QWidget *parent = nullptr);

protected:
    void closeEvent(QCloseEvent *event) override;
};
