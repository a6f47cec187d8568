#pragma once

#include <QDialog>

// A full-window screen of the reports, lists and viewers: flags, minimum
// size, title, full screen or maximised, deleted on close, the light
// background. Escape does nothing: such a screen is left only by its own
// buttons or the window's close button, whose handling runs.
class FullWindowDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FullWindowDialog(QWidget *parent);

protected:
    void setUpWindow(Qt::WindowFlags flags);
    void keyPressEvent(QKeyEvent *event) override;
};
