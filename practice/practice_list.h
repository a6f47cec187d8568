#pragma once
// The list of practice sets by section. For now it shows the sets' names
// and the way back to the home screen; the actions on a set come with the
// practice mode.
#include "app/fullwindowscreen.h"

class practice_list : public FullWindowScreen
{
    Q_OBJECT

public:
    explicit practice_list(QWidget *parent = nullptr);

public slots:
    void fanhui_clicked();

protected:
    void closeEvent(QCloseEvent *event) override;
};
