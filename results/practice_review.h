#pragma once

#include "app/fullwindowscreen.h"

// Practice review list. Stand-in until the screen is built: a title and the way back.
class practice_review : public FullWindowScreen
{
    Q_OBJECT
public:
    explicit practice_review(QWidget *parent = nullptr);

protected:
    void closeEvent(QCloseEvent *event) override;
};
