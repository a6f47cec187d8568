#pragma once

#include "store/recorddatabaseerror.h"

#include "ui/ownsavewaitnotice.h"
#include "ui/rowlistscreen.h"

#include <QPointer>

class QLabel;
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
    // ExamSession::testId into redoOrderText(); fails, with the text left
    // empty, when the paper's questions could not be read.
    static RecordWrite buildRedoOrder();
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
    // The paper's row shows its stored figures again; the failure when they
    // could not be read (the row then stays as it was).
    RecordWrite refreshPaper(int testId);
    // Clears the paper's records for a redo in the order `order`, once every
    // keep of its essay has ended.
    void redoPaper(int testId, const QString &order);
    // Says below the table what a redo waits for; empty: nothing.
    void showRedoNotice(const QString &text);
    int senderTestId() const;
    // Each reads the paper in ExamSession::testId into the session: its name
    // and kind, and with the orders its Choice too. A paper not found
    // leaves the session as it was; one that could not be read too, and
    // the candidate is told (then false: nothing opens).
    bool lookUpPaper();
    bool lookUpPaperAndOrders();
    void activate();

    QPointer<QLabel> redoNotice;
    // Says why there are no rows while a save of the program's own holds
    // the records.
    OwnSaveWaitNotice readNotice{this};
};
