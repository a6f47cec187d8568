#include "vocabulary/bookrowmodel.h"

QVariant BookRowModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::ToolTipRole && !m_buttonToolTip.isEmpty() && index.isValid()
        && cell(index.row(), index.column()).kind == ListCell::Button)
        return m_buttonToolTip;
    return ListRowModel::data(index, role);
}
