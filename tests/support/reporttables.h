#pragma once

#include <QString>
#include <QStringList>

class QLabel;
class QTableWidget;

// Reading the score reports' and review lists' tables.

// The text of a cell; empty when the cell has no item.
QString cell(QTableWidget *table, int row, int column);
// The texts of columns `from` to `to` of one row.
QStringList rowCells(QTableWidget *table, int row, int from, int to);
// The True/False label of a report's question row, or null.
const QLabel *markLabel(QTableWidget *table, int row);
// Its text; empty when there is none.
QString markText(QTableWidget *table, int row);
