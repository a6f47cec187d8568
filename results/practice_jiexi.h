#pragma once

#include <QDialog>

// Practice analysis. Stand-in until the screen is built: a title and the way back.
class practice_jiexi : public QDialog
{
    Q_OBJECT
public:
    explicit practice_jiexi(QWidget *parent = nullptr);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
