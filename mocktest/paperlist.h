#pragma once

#include "ui/rowlistscreen.h"

struct PaperCounts;
struct PaperRow;
struct ListRow;

// The list of mock-test papers with progress, correct rate and score, and
// the actions that start, continue, browse, redo or report a paper.
class test_list : public RowListScreen
{
    Q_OBJECT
public:
    explicit test_list(QWidget *parent = nullptr);

    // Builds the Test.Choice text of a redo for the paper in
    // ExamSession::testId into redoOrderText().
    static void buildRedoOrder();
    static QString redoOrderText();

private slots:
    void fanhui_clicked();
    void Ui_Layout();
    void Date_Table();
    void onButtonClicked();
    void onButton_cxcsClicked();
    void onButton_llsjClicked();
    void onButton_jxksClicked();
    void button_print_Clicked();

public:
    // The paper table: one row per paper, its TestId kept as the row's id.
    ListTableView *table() const;

private:
    static ListRow paperRow(const PaperRow &paper, const PaperCounts &counts);
    void rowAction(int action) override;
    // The paper's row shows its stored figures again.
    void refreshPaper(int testId);
    int senderTestId() const;
    void lookUpPaper();
    void loadOrders();
    void activate();
};
