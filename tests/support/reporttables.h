#pragma once

// The report tables hand out their question tables as ListTableView.
#include "ui/listtableview.h"

#include <QString>
#include <QStringList>

class QAbstractItemView;

// Reading the score reports' and review lists' tables.

// The text of a cell; empty when the cell has none.
QString cell(QAbstractItemView *table, int row, int column);
// The texts of columns `from` to `to` of one row.
QStringList rowCells(QAbstractItemView *table, int row, int from, int to);
// The word of a report's True/False mark ("True", "False"); empty when none.
QString markText(QAbstractItemView *table, int row);
// The picture drawn before that word.
QString markPicture(QAbstractItemView *table, int row);
