#pragma once

#include <QString>
#include <QVariantMap>
#include <QVector>

#include <optional>

// One row of Test: a mock-test paper.
struct PaperRow
{
    int testId = 0;
    QString testName;
    QString testKind;
    QString score;
    QString testDate;
    QString choice;
};

// Data access for the table Test on the shared connection (see
// recorddatabase.h). Each call opens the connection first; failures go to
// the debug output and give an empty result.
namespace PaperStore {

// Every paper in stored order.
QVector<PaperRow> listPapers();

// The first paper in stored order with this TestId; nothing when there is
// none.
std::optional<PaperRow> loadPaper(int testId);

// Writes the given columns of the paper's row. Only TestKind, Score,
// TestDate and Choice can be written; any other name is refused.
bool updatePaper(int testId, const QVariantMap &columns);

// A redo of the paper: TestKind "1", empty Score and TestDate, the new
// Choice, and empty PersonalAnswer, Answered and Time on all its questions
// (Collect, Note and Wrong stay). Both in one transaction: all or nothing.
bool resetPaperForRedo(int testId, const QString &choice);

} // namespace PaperStore
