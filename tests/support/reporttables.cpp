#include "support/reporttables.h"

#include <QLabel>
#include <QTableWidget>

QString cell(QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

QStringList rowCells(QTableWidget *table, int row, int from, int to)
{
    QStringList cells;
    for (int c = from; c <= to; ++c)
        cells << cell(table, row, c);
    return cells;
}

const QLabel *markLabel(QTableWidget *table, int row)
{
    QWidget *holder = table->cellWidget(row, 6);
    return holder ? holder->findChild<QLabel *>() : nullptr;
}

QString markText(QTableWidget *table, int row)
{
    const QLabel *label = markLabel(table, row);
    return label ? label->text() : QString();
}
