#pragma once

#include "ui/listrowmodel.h"

// The buttons of a row of the paper list and of the practice list, which
// show papers and sets alike: start, continue, browse, redo and report.

// What a row button stands for (its action in the row model).
enum class PaperRowAction { Start = 1, Continue, Browse, Redo, Report };

// Where a list shows them.
struct PaperRowColumns
{
    int report;
    int action; // start, continue or browse
    int redo;
};

// Puts the buttons a row at `progress` offers (see paperButtonsFor) into
// their columns of `cells`.
void placePaperRowButtons(QVector<ListCell> &cells, double progress, const PaperRowColumns &columns);

// The slots of a list for the row actions, in the order of PaperRowAction.
template<typename List>
struct PaperRowSlots
{
    void (List::*start)();
    void (List::*continueRun)();
    void (List::*browse)();
    void (List::*redo)();
    void (List::*report)();
};

// Runs the slot of `action` on `list`; an unknown action runs nothing.
template<typename List>
void runPaperRowAction(List *list, int action, const PaperRowSlots<List> &targets)
{
    void (List::*const bySlot[])() = {targets.start, targets.continueRun, targets.browse, targets.redo,
                                      targets.report};
    const int index = action - int(PaperRowAction::Start);
    if (index >= 0 && index < 5)
        (list->*bySlot[index])();
}
