#pragma once

#include "question/examcontrols.h"
#include "store/recorddatabaseerror.h"
#include "ui/fullwindowscreen.h"

class QLabel;
class QPushButton;

// Choice of the section order of a paper before its test starts. A click
// stores the order in the paper at once; Next opens the instructions.
class test_xuanze : public FullWindowScreen
{
    Q_OBJECT
public:
    explicit test_xuanze(QWidget *parent = nullptr);

private slots:
    void next_clicked();
    void btn_no_clicked();
    void btn_yes_clicked();
    void help_btn_no_clicked();
    void help_clicked();
    void end_clicked();
    void btn_xuanze1_clicked();
    void btn_xuanze2_clicked();
    void btn_xuanze3_clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void markChosen(const QString &kind);
    void chooseKind(const QString &kind);
    // Reads the paper's orders and kind into the session; the failure when
    // they could not be read (then no order is stored or run).
    RecordWrite readPaperOrders();
    // A choice or Next while the orders are unread reads them again (and
    // tells when it still cannot); the click itself does nothing more.
    void readOrdersAgain();

    QLabel *titleLabel = nullptr;
    QPushButton *helpButton = nullptr;
    QPushButton *endButton = nullptr;
    QPushButton *nextButton = nullptr;
    QPushButton *orderButtons[3] = {nullptr, nullptr, nullptr};
    // Help and End dialogs as the runner has them; no clock here.
    ExamControls controls;
    bool ordersRead = false;
};
