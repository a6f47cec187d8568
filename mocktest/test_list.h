#ifndef TEST_LIST_H
#define TEST_LIST_H

#include "app/fullwindowscreen.h"
#include <QPointer>

class QTableWidget;

// The list of mock-test papers with progress, correct rate and score, and
// the actions that start, continue, browse, redo or report a paper.
class test_list : public FullWindowScreen
{
    Q_OBJECT
public:
    explicit test_list(QWidget *parent = nullptr);

    // Builds the Test.Choice text of a redo for the paper in
    // ExamSession::testId into redoOrderText().
    static void buildRedoOrder();
    static QString redoOrderText();

private slots:
    void shengciben_clicked();
    void juziben_clicked();
    void zidian_clicked();
    void cuotiben_clicked();
    void shoucangben_clicked();
    void fanhui_clicked();
    void Ui_Layout();
    void Date_Table();
    void show_menu();
    void onButtonClicked();
    void onButton_cxcsClicked();
    void onButton_llsjClicked();
    void onButton_jxksClicked();
    void button_print_Clicked();
    void jcgx_clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    int senderTestId() const;
    void lookUpPaper();
    void loadOrders();
    void activate();
    QWidget *paperButton(int testId, const QString &icon, void (test_list::*slot)());

    QPointer<QTableWidget> paperTable;
};

#endif // TEST_LIST_H
