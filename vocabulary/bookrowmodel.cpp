/*
 * Answers tooltips on button cells from one shared string; everything else falls through to
 * ListRowModel.
 */
#include "vocabulary/bookrowmodel.h"

QVariant BookRowModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::ToolTipRole && !buttonToolTip.isEmpty() && index.isValid()
        && cell(index.row(), index.column()).kind == ListCell::Button)
        return buttonToolTip;
    return ListRowModel::data(index, role);
}
