/*
 * Reads table cells through the model, not the painted view. A null table or one without a model
 * gives an invalid index, whose data is empty, so the callers get empty texts.
 */
#include "support/reporttables.h"

#include "ui/listrowmodel.h"

#include <QAbstractItemView>

namespace {

QModelIndex indexOf(QAbstractItemView *table, int row, int column)
{
    return table && table->model() ? table->model()->index(row, column) : QModelIndex();
}

bool isMark(const QModelIndex &index)
{
    return index.data(ListRowModel::CellKindRole).toInt() == ListCell::Mark;
}

} // namespace

QString cell(QAbstractItemView *table, int row, int column)
{
    return indexOf(table, row, column).data(Qt::DisplayRole).toString();
}

QStringList rowCells(QAbstractItemView *table, int row, int from, int to)
{
    QStringList cells;
    // Both ends are included: 1 to 3 gives three texts.
    for (int c = from; c <= to; ++c)
        cells << cell(table, row, c);
    return cells;
}

QString markText(QAbstractItemView *table, int row)
{
    // The mark is looked for only at column index 6.
    const QModelIndex index = indexOf(table, row, 6);
    return isMark(index) ? index.data(Qt::DisplayRole).toString() : QString();
}

QString markPicture(QAbstractItemView *table, int row)
{
    const QModelIndex index = indexOf(table, row, 6);
    return isMark(index) ? index.data(ListRowModel::PictureRole).toString() : QString();
}
