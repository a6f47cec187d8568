#pragma once

#include "ui/fullwindowscreen.h"
#include <QPointer>

class ListRowModel;
class ListTableView;
struct PaperCounts;
struct PaperRow;
struct ListRow;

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

public:
    // The paper table: one row per paper, its TestId kept as the row's id.
    ListTableView *table() const;

private:
    static ListRow paperRow(const PaperRow &paper, const PaperCounts &counts);
    void rowButtonClicked(const QVariant &testId, int action);
    // The paper's row shows its stored figures again.
    void refreshPaper(int testId);
    int senderTestId() const;
    void lookUpPaper();
    void loadOrders();
    void activate();

    ListRowModel *papers = nullptr;
    QPointer<ListTableView> paperTable;
    int clickedTestId = 0; // the paper of the row button being handled
};
