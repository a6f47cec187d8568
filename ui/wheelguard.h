#pragma once

#include <QObject>

class QWidget;

// Keeps the mouse wheel from changing a control the candidate has not
// chosen: over a drop-down they have not clicked or tabbed into, the wheel
// scrolls the pane it lies in, as it does anywhere else in that pane. Once
// the control has the keyboard focus it takes the wheel as Qt gives it.
class WheelGuard : public QObject
{
    Q_OBJECT
public:
    // Guards `control` for its life: the wheel no longer gives it the focus
    // either, only a click or Tab does.
    static void install(QWidget *control);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WheelGuard(QWidget *control);
};
