#pragma once

#include "store/recorddatabaseerror.h"
#include "store/recordread.h"

#include <QHash>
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

// What the paper list counts for one paper from its question rows.
struct PaperCounts
{
    int total = 0;    // question rows of the paper
    int answered = 0; // rows marked as shown
    int correct = 0;  // rows answered correctly, the essay left out
};

// Tallies are keyed by TestId in a hash, so any id a bank holds is fine.
using PaperTally = QHash<int, PaperCounts>;

// Data access for the table Test on the shared connection (see
// recorddatabase.h). Each call opens the connection first; failures go to
// the debug output and give an empty result.
namespace PaperStore {

// Every paper in stored order as the paper list shows it: TestId, Score
// and the start of TestName (maxListedTextChars); the other fields empty
// (loadPaper() reads a whole row). Found (perhaps empty) or failed, read
// as one (readRecordsTogether): every paper with its name, or none.
RecordRead<QVector<PaperRow>> listPapers();

// The counts of every paper with question rows, read with one grouped
// query over narrow indexes (see RecordSchema) instead of every question
// row: the same figures as addQuestionRow() over all rows of TestContext.
// They are kept for the record file they were read from, across the
// program's own writes: a later read runs the figures again only for the
// papers whose shown marks or answers the record of own changes
// (RecordFileChanges) names since, so an unchanged list costs the same
// however many questions were answered. A file changed in any other way, or
// another file, is read whole again. Found, or failed when the records
// cannot be read.
RecordRead<PaperTally> readPaperTally();

// The counts of one paper, read the same way (zero when it has no rows);
// failed when they could not be read.
RecordRead<PaperCounts> readPaperCounts(int testId);

// The first paper in stored order with this TestId: found, not there, or a
// read that failed.
RecordRead<PaperRow> loadPaper(int testId);

// Writes the given columns of the paper's row. Only TestKind, Score,
// TestDate and Choice can be written; any other name is refused.
RecordWrite updatePaper(int testId, const QVariantMap &columns);

// A redo of the paper: TestKind "1", empty Score and TestDate, the new
// Choice, and empty PersonalAnswer, Answered and Time on all its questions
// (Collect, Note and Wrong stay). Both in one transaction: all or nothing.
RecordWrite resetPaperForRedo(int testId, const QString &choice);

} // namespace PaperStore
