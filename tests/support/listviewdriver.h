#pragma once

// The lists hand out their views as ListTableView.
#include "ui/listtableview.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class QAbstractItemView;

// Driving and reading the lists drawn from a ListRowModel (paper list,
// practice list, books, report tables) as the candidate sees them.

// Clicks the button drawn in (`row`, `column`) with the mouse: scrolls it
// into view, then presses and releases the left button at its centre.
// False (with a warning) when that cell holds no button.
bool clickRowButton(QAbstractItemView *view, int row, int column);

// Double-clicks the cell (`row`, `column`) with the mouse, as a candidate
// does (press, release, double click, release) after scrolling to it.
// False (with a warning) when there is no such cell on screen.
bool doubleClickRow(QAbstractItemView *view, int row, int column);

// The words shown in a cell (a running number, a rate, a mark's word).
QString cellText(QAbstractItemView *view, int row, int column);
// The texts of one column, top to bottom.
QStringList columnTexts(QAbstractItemView *view, int column);
// The resource picture a cell's button or mark shows; empty when none.
QString cellPicture(QAbstractItemView *view, int row, int column);
// The bar's value in a cell; -1 when the cell holds no bar.
int cellProgress(QAbstractItemView *view, int row, int column);
// What the list calls a row-button picture: "start", "continue",
// "browse", "redo", "report", "" for a cell without a button, "?" else.
QString rowAction(QAbstractItemView *view, int row, int column);
// Every row as the candidate sees it, cell by cell: the words, the
// picture and the bar's value of each ("words|picture|bar", the bar -1
// where there is none).
QList<QStringList> shownRows(QAbstractItemView *view);
// The id the list keeps for a row.
QVariant rowIdOf(QAbstractItemView *view, int row);
// The row count of the view's model.
int rowCountOf(QAbstractItemView *view);
