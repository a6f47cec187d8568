#pragma once

#include "results/fullwindowdialog.h"
#include "ui/navigation.h"

class ListRowModel;
class ListTableView;
class QPushButton;
struct QuestionRecord;

// What the mock-test and practice review lists share: the window with its
// banner, title, Back and hint, the list table, and the way out. The list
// is only ever left into a new question screen: Back, a double click, and
// the window's close button too, since the screen that opened the list
// stays hidden and the program would end with no window shown.
class ReviewListScreen : public FullWindowDialog
{
    Q_OBJECT
public:
    explicit ReviewListScreen(QWidget *parent);

public slots:
    // Back: reopens the question screen that opened the list.
    void review_fanhui_clicked();
    // A double click on a row of the list.
    virtual void review_double_clicked(int row, int column) = 0;

protected:
    // The table below the hint line, its rows drawn from a model whose
    // ids are the rows' numbers; a width of 0 stretches that column. A
    // double click on a row calls review_double_clicked().
    ListTableView *buildTable(const QStringList &headers, const QVector<int> &widths, int rows);
    QPushButton *backButton() const { return back; }
    // Fills `row` from `q`: its number, its kind (and with `typeColumn` its
    // type), title, answer, the correct answer once answered, and status.
    void setQuestionRow(int row, int number, const QuestionRecord &q, bool typeColumn);

    // Leaves the list into `next`; true when it opened.
    bool leaveTo(Screen next);
    // Back's reopen of the question screen that opened the list; false when
    // there is nothing to reopen.
    virtual bool reopenQuestionScreen() = 0;

    // The number the row was given; 0 when there is no such row.
    int numberOfRow(int row) const;
    QString cellText(int row, int column) const;

    void closeEvent(QCloseEvent *event) override;

    ListTableView *table_review = nullptr;

private:
    ListRowModel *m_rows = nullptr;
    QPushButton *back = nullptr;
    bool leaving = false;
};
