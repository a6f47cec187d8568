#pragma once

#include <QDialog>

// Practice runner. Stand-in until the screen is built: a title and the way back.
class practice : public QDialog
{
    Q_OBJECT
public:
    explicit practice(QWidget *parent = nullptr);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
