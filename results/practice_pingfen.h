#pragma once

#include "results/standinscreen.h"

// Practice score report. Stand-in until the screen is built.
class practice_pingfen : public StandInScreen
{
    Q_OBJECT
public:
    explicit practice_pingfen(QWidget *parent = nullptr)
        : StandInScreen(QStringLiteral("Practice score report."), parent)
    {
    }
};
