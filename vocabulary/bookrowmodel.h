#pragma once

#include "ui/listrowmodel.h"

// The rows of a word or sentence book. The delete buttons of the list a
// book shows first carry a tooltip that no later list has: one switch
// here instead of a tooltip in every kept row.
class BookRowModel : public ListRowModel
{
    Q_OBJECT
public:
    using ListRowModel::ListRowModel;

    // The tooltip of every drawn button; empty: none.
    void setButtonToolTip(const QString &toolTip) { buttonToolTip = toolTip; }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QString buttonToolTip;
};
