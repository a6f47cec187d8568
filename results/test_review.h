#pragma once

#include "app/fullwindowscreen.h"

// Review list. Stand-in until the screen is built: a title and the way back.
class test_review : public FullWindowScreen
{
    Q_OBJECT
public:
    explicit test_review(QWidget *parent = nullptr);

protected:
    void closeEvent(QCloseEvent *event) override;
};
