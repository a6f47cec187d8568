#pragma once

#include <QDialog>

// Practice score report. Stand-in until the screen is built: a title and the way back.
class practice_pingfen : public QDialog
{
    Q_OBJECT
public:
    explicit practice_pingfen(QWidget *parent = nullptr);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
