#pragma once

#include <QDialog>

// Practice collection book. Stand-in until the screen is built: a title and the way back.
class practice_scb : public QDialog
{
    Q_OBJECT
public:
    explicit practice_scb(QWidget *parent = nullptr);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
