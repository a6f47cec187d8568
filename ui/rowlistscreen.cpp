/*
 * The common frame of the screens that list rows in a table. buildListFrame adds the tool bar,
 * whose buttons open the books and tool windows, and the back button; showRows fills the table,
 * creating it when there is none. A click on a row's button comes in through rowButtonClicked,
 * which notes the row's id and then calls rowAction. Closing the screen drops the table and closes
 * the record database.
 */
#include "ui/rowlistscreen.h"

#include "store/recorddatabase.h"
#include "ui/listrowmodel.h"
#include "ui/listtableview.h"
#include "ui/navigation.h"
#include "ui/screenswitch.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPushButton>

RowListScreen::RowListScreen(const Books &books, const Columns &columns, QWidget *parent)
    : FullWindowScreen(parent)
    , books(books)
    , columns(columns)
{
}

void RowListScreen::buildListFrame(const QVector<ListTable::ToolButton> &extraTools,
                                   const std::function<void()> &onBack, int leftEdge)
{
    ListTable::setUpListScreen(this);

    QVector<ListTable::ToolButton> tools{
        {QStringLiteral("  错题本  "), QStringLiteral("cuotibenButton"), [this] { cuotiben_clicked(); }},
        {QStringLiteral("  收藏本  "), QStringLiteral("shoucangbenButton"),
         [this] { shoucangben_clicked(); }},
        {QStringLiteral("  在线字典  "), QStringLiteral("zidianButton"), [this] { zidian_clicked(); }},
        {QStringLiteral("  生词本  "), QStringLiteral("shengcibenButton"), [this] { shengciben_clicked(); }},
        {QStringLiteral("  句子本  "), QStringLiteral("juzibenButton"), [this] { juziben_clicked(); }}};
    tools << extraTools;
    // Appended after the extra tools, so that the update check stays last on the bar.
    tools.append({QStringLiteral("  检查更新  "), QStringLiteral("jcgxButton"), [this] { jcgx_clicked(); }});
    ListTable::addToolBar(this, 100, tools, 10, QString(), leftEdge);

    QPushButton *back = ListTable::addBackButton(this);
    // With the screen as context, the connection ends with it and onBack is not called after the
    // screen is gone.
    connect(back, &QPushButton::clicked, this, onBack);
}

void RowListScreen::showRows(const QVector<ListRow> &rows)
{
    // The model is made once and outlives the table: after a close, the next view is put on the
    // same model.
    if (!model)
        model = new ListRowModel(columns.headers, this);
    model->setRows(rows);
    // A table already on show follows the model's new rows; connecting it again would deliver each
    // click twice.
    if (table)
        return;
    ListTableView *view = ListTable::createView(this, model, columns.widths);
    view->setObjectName(columns.tableName);
    table = view;
    connect(view, &ListTableView::buttonClicked, this, &RowListScreen::rowButtonClicked);
    connect(view, &QWidget::customContextMenuRequested, this, &RowListScreen::show_menu);
    view->show();
}

ListTableView *RowListScreen::rowTable() const
{
    return table;
}

void RowListScreen::rowButtonClicked(const QVariant &testId, int action)
{
    // Stored before rowAction runs, which is handed the action alone. An id that is not a number
    // becomes 0.
    clickedTestId = testId.toInt();
    rowAction(action);
}

void RowListScreen::cuotiben_clicked()
{
    openScreen(books.wrongBook, this);
}

void RowListScreen::shoucangben_clicked()
{
    openScreen(books.collectBook, this);
}

void RowListScreen::zidian_clicked()
{
    openToolWindow(ToolWindow::Dictionary, this);
}

void RowListScreen::shengciben_clicked()
{
    openToolWindow(ToolWindow::WordBook, this);
}

void RowListScreen::juziben_clicked()
{
    openToolWindow(ToolWindow::SentenceBook, this);
}

void RowListScreen::jcgx_clicked()
{
    openToolWindow(ToolWindow::UpdateCheck, this);
}

void RowListScreen::show_menu()
{
    popUpSettingMenu();
}

void RowListScreen::mousePressEvent(QMouseEvent *event)
{
    // Covers the screen around the table; the table reports its own right clicks through
    // customContextMenuRequested.
    if (event->button() == Qt::RightButton)
        show_menu();
}

void RowListScreen::closeEvent(QCloseEvent *event)
{
    event->accept();
    // Deleted later, not at once, so that a click the table is still delivering can finish first.
    if (table)
        table->deleteLater();
    // Makes the next showRows build a new table instead of stopping at the old one.
    table = nullptr;
    closeRecordDatabase();
}
