#pragma once

#include "rules/screenroutes.h"
#include "ui/fullwindowscreen.h"
#include "ui/listtable.h"

#include <QPointer>
#include <QVariant>

class ListRowModel;
class ListTableView;
struct ListRow;

// What the paper list and the practice list share: the banner with the back
// button, the tool bar of books and vocabulary tools, one table of rows with
// the row buttons, the right-click menu and the close that releases the
// table and the record connection. A list gives its books, its extra tools,
// its columns and what its row buttons do.
class RowListScreen : public FullWindowScreen
{
    Q_OBJECT

protected:
    // The wrong-answer and collection books the tool bar opens.
    struct Books
    {
        Screen wrongBook;
        Screen collectBook;
    };
    struct Columns
    {
        QStringList headers;
        QVector<int> widths; // 0 stretches the column
        QString tableName;   // the table's object name
    };

    RowListScreen(const Books &books, const Columns &columns, QWidget *parent);

    // Banner, tool bar (`extraTools` go before "  检查更新  ") and the back
    // button, which runs `onBack`. On a narrow screen the tool bar keeps
    // right of `leftEdge` (the back button, or the list's own controls
    // beside it).
    void buildListFrame(const QVector<ListTable::ToolButton> &extraTools, const std::function<void()> &onBack,
                        int leftEdge = ListTable::kBackButtonWidth);
    // Shows `rows` in place of the rows shown; the table is made the first
    // time.
    void showRows(const QVector<ListRow> &rows);
    ListRowModel *rowModel() const { return model; }
    ListTableView *rowTable() const;

    // A row's button was clicked; clickedTestId holds the row's id.
    virtual void rowAction(int action) = 0;

    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    int clickedTestId = 0; // the paper or set of the row button being handled

protected slots:
    void shengciben_clicked();
    void juziben_clicked();
    void zidian_clicked();
    void cuotiben_clicked();
    void shoucangben_clicked();
    void jcgx_clicked();
    void show_menu();

private:
    void rowButtonClicked(const QVariant &testId, int action);

    Books books;
    Columns columns;
    ListRowModel *model = nullptr;
    QPointer<ListTableView> table;
};
