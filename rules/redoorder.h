#pragma once

#include <QString>
#include <QVector>

class QRandomGenerator;

// One question row of a paper as the redo needs it.
struct RedoRow
{
    int qNumber = 0;
    int questionRefId = 0;
};

// Builds the Test.Choice text of a redone paper: the three section orders
// (81 numbers each, entry 0 = 0) sharing one new Quantitative order and one
// new Verbal order in which every question of a reading passage keeps its
// place. A paper that is not exactly the questions 1 to 80 gets "1", the
// built-in orders, since a partial shuffle would not be a valid order.
QString buildRedoOrderText(const QVector<RedoRow> &rows, QRandomGenerator &random);
