#pragma once

#include "results/standinscreen.h"

// Practice review list. Stand-in until the screen is built.
class practice_review : public StandInScreen
{
    Q_OBJECT
public:
    explicit practice_review(QWidget *parent = nullptr)
        : StandInScreen(QStringLiteral("Practice review list."), parent)
    {
    }
};
