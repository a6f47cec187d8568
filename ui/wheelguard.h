#pragma once

#include <QObject>

class QWidget;

// Keeps the mouse wheel from ever changing a control that holds an answer,
// a sort or a setting: over it, focused or not, the wheel scrolls the pane
// it lies in, as it does anywhere else in that pane (and does nothing where
// no pane scrolls). The control changes by a click on its list or by the
// keyboard only: a candidate who chose and reads on with the pointer where
// it was must not change the choice without seeing it.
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
