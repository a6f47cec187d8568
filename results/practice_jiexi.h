#pragma once

#include "results/standinscreen.h"

// Practice analysis. Stand-in until the screen is built.
class practice_jiexi : public StandInScreen
{
    Q_OBJECT
public:
    explicit practice_jiexi(QWidget *parent = nullptr)
        : StandInScreen(QStringLiteral("Practice analysis."), parent)
    {
    }
};
