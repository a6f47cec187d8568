#pragma once

#include "app/fullwindowscreen.h"

// A screen not built yet: its title and the way back to the practice list.
class StandInScreen : public FullWindowScreen
{
    Q_OBJECT
public:
    StandInScreen(const QString &title, QWidget *parent = nullptr);

protected:
    void closeEvent(QCloseEvent *event) override;
};
