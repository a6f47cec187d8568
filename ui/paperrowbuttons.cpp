/*
 * Turns the progress of a paper into the buttons its row shows, each a picture cell carrying the
 * action number that runPaperRowAction later maps back to a slot.
 */
#include "ui/paperrowbuttons.h"

#include "store/paperfigures.h"

namespace {

ListCell rowButton(const char *picture, PaperRowAction action)
{
    return ListCell::button(QLatin1String(picture), int(action));
}

} // namespace

void placePaperRowButtons(QVector<ListCell> &cells, double progress, const PaperRowColumns &columns)
{
    // The highest column plus one: columns 5, 3 and 4 need 6 cells. A longer row keeps its length.
    const int needed = qMax(columns.report, qMax(columns.action, columns.redo)) + 1;
    if (cells.size() < needed)
        cells.resize(needed);
    // Columns a case does not name keep the cell they had.
    switch (paperButtonsFor(progress)) {
    case PaperButtons::StartOnly:
        cells[columns.action] = rowButton(":/image/KSKS.png", PaperRowAction::Start);
        break;
    case PaperButtons::ContinueAndRedo:
        cells[columns.action] = rowButton(":/image/JXKS.png", PaperRowAction::Continue);
        cells[columns.redo] = rowButton(":/image/redo.png", PaperRowAction::Redo);
        break;
    case PaperButtons::BrowseRedoReport:
        cells[columns.action] = rowButton(":/image/liulanshijuan.png", PaperRowAction::Browse);
        cells[columns.redo] = rowButton(":/image/redo.png", PaperRowAction::Redo);
        cells[columns.report] = rowButton(":/image/REPORT.png", PaperRowAction::Report);
        break;
    }
}
