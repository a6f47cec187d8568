#pragma once
// The list of practice sets by section. For now it only carries the
// entry and the way back to the home screen; the sets themselves and their
// actions come with the practice mode.
#include <QDialog>

class practice_list : public QDialog
{
    Q_OBJECT

public:
    explicit practice_list(QWidget *parent = nullptr);

public slots:
    void fanhui_clicked();

protected:
    void closeEvent(QCloseEvent *event) override;
};
