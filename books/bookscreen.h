#pragma once

#include "store/bookstore.h"
#include "ui/fullwindowscreen.h"
#include "ui/ownsavewaitnotice.h"

#include <QPointer>
#include <QVector>

class ListRowModel;
class ListTableView;
class QMouseEvent;
struct ListRow;

// What the four books share: the mock-test and practice wrong-answer and
// collection books differ only in their table, their mark, their columns
// and their texts. A book lists its questions, reopens one in its runner
// (View), cancels one collection mark (Cancel), clears all its marks after
// a question (Clear all) and leads back to its list (Back).
class BookScreen : public FullWindowScreen
{
    Q_OBJECT
public:
    // `practice`: the practice book of the section ExamSession::section
    // names, else the mock-test book.
    BookScreen(QWidget *parent, BookKind kind, bool practice);

    // The listed questions, one per table row.
    const QVector<BookEntry> &entries() const { return listed; }
    // The book's table: one row per listed question, its AnswerId kept as
    // the row's id.
    ListTableView *table() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    void fanhui_clicked();
    void Date_Table();
    void show_menu();
    void qingkong_clicked();

private:
    // What a row's buttons stand for.
    enum RowAction { View = 1, Cancel };

    ListRow bookRow(const BookEntry &entry) const;
    void rowButtonClicked(const QVariant &answerId, int action);
    void view(const BookEntry &entry);
    void cancelCollection(int answerId);

    const BookKind kind;
    const bool practice;
    bool hasTable = false; // false: a practice section without a table lists nothing
    QuestionTable questionTable = QuestionTable::Mock;
    QVector<BookEntry> listed; // row by row as the model shows them
    // The book could not be read: it lists nothing, and Clear reads it
    // again before it clears anything.
    bool listUnread = false;
    // Says why it lists nothing while a save of the program's own holds the
    // records.
    OwnSaveWaitNotice readNotice{this};
    ListRowModel *rows = nullptr;
    QPointer<ListTableView> bookTable;
};
