#pragma once

#include <QDialog>

// Review list. Stand-in until the screen is built: a title and the way back.
class test_review : public QDialog
{
    Q_OBJECT
public:
    explicit test_review(QWidget *parent = nullptr);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
