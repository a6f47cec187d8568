#pragma once

#include "ui/rowdelegate.h"

#include <QPersistentModelIndex>
#include <QTableView>
#include <QVariant>
#include <QVector>

class ListRowModel;

// A table of rows drawn from a ListRowModel by a RowDelegate: no widget per
// row, whatever the number of rows. Its picture buttons click like the
// QPushButtons they stand for: pressed by the left button, clicked on the
// release over the same button, a pointing hand over them, and a press on
// one selects no row.
//
// How a list uses the row pieces:
//
//     auto *model = new ListRowModel({"NO.", "TITLE", "ACTION"}, this);
//     model->setRows(rows);                  // a ListRow per stored row, its id kept
//     ListTableView *view = ListTable::createView(this, model, {50, 0, 150}); // 0 stretches
//     view->setButtonLook(2, RowButtonLook(QSize(90, 35)));   // optional: the picture's size
//     connect(view, &ListTableView::buttonClicked, this,
//             [](const QVariant &id, int action) { ... });  // the row's id, the button's action
//     model->removeListRow(model->rowOf(id));  // a delete removes one row
//     model->setListRow(model->rowOf(id), row); // new figures repaint one row
//
// ListCell::button(picture, action) makes a button, ListCell::progress(v)
// a bar, ListCell::label(text) a centred black text, ListCell::number()
// the running number, ListCell::mark(...) a picture beside words.
class ListTableView : public QTableView
{
    Q_OBJECT
public:
    explicit ListTableView(QWidget *parent = nullptr);

    ListRowModel *rowModel() const;
    RowDelegate *rowDelegate() const { return delegate; }

    // A stretching column (a question's text, a title) is never narrower
    // than this, some fifteen letters of the lists' font: a question's
    // first words stay readable, and a table too narrow for them scrolls
    // sideways instead. A third to a half of a score report's question
    // column on a 1366-wide screen.
    static constexpr int kReadableTextWidth = 120;

    // Each column's fixed width; 0 makes that column stretch, down to
    // kReadableTextWidth.
    void setColumnWidths(const QVector<int> &widths);
    // The columns that take the width the fixed ones leave.
    QVector<int> stretchingColumns() const { return stretching; }
    void setButtonLook(int column, const RowButtonLook &look);

    // Where the button of (`row`, `column`) is drawn, in the viewport's
    // coordinates; empty when that cell holds none or is not laid out.
    QRect buttonRect(int row, int column) const;

signals:
    // A drawn button was clicked: its row's id and its action.
    void buttonClicked(const QVariant &rowId, int action);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void updateGeometries() override;

private:
    QModelIndex buttonAt(const QPoint &position) const;
    void keepStretchingColumnsReadable();
    void setHovered(const QModelIndex &index);

    RowDelegate *delegate;
    QVector<int> stretching;
    QPersistentModelIndex m_hovered;
    QPersistentModelIndex m_pressed;
    bool m_pointing = false; // the pointing hand is shown
};
