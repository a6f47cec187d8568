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

QString markText(QTableWidget *table, int row)
{
    QWidget *holder = table->cellWidget(row, 6);
    const QLabel *label = holder ? holder->findChild<QLabel *>() : nullptr;
    return label ? label->text() : QString();
}
