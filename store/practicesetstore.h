#pragma once

#include "store/paperfigures.h"
#include "store/practicesection.h"
#include "store/recorddatabaseerror.h"
#include "store/recordread.h"

#include <QString>
#include <QVector>

#include <optional>

// One row of Practice_R, Practice_W or Practice_M: a practice set.
struct PracticeSetRow
{
    int testId = 0;
    QString testName;
    QString status; // "完成" once finished
};

// Data access for the practice set tables and the set-wide reads of their
// question tables, on the shared connection (see recorddatabase.h). Table
// names come only from PracticeTables. Failures go to the debug output and
// give an empty result.
namespace PracticeSetStore {

// Every set of the section in stored order, with the start of its name
// (maxListedTextChars); loadSet() reads a whole name. Found (perhaps
// empty) or failed, read as one (readRecordsTogether): every set with its
// name, or none.
RecordRead<QVector<PracticeSetRow>> listSets(const PracticeTables &tables);

// The first set in stored order with this TestId: found, not there, or a
// read that failed.
RecordRead<PracticeSetRow> loadSet(const PracticeTables &tables, int testId);

// Question counts of every set of the section from one grouped query:
// rows, rows shown ("已做") and rows answered correctly. Found or failed.
RecordRead<PaperTally> tallySets(const PracticeTables &tables);

// The counts of one set, read the same way (zero when it has no rows);
// failed when they could not be read.
RecordRead<PaperCounts> tallySet(const PracticeTables &tables, int testId);

// Q_number of the set's last question in stored order that was shown;
// missing when none was.
RecordRead<int> lastShownQuestion(const PracticeTables &tables, int testId);

// Number of question rows of the set.
RecordRead<int> questionCount(const PracticeTables &tables, int testId);

// Status "完成" on the set.
RecordWrite markSetFinished(const PracticeTables &tables, int testId);

// A redo: empty Status on the set and empty PersonalAnswer, Answered and
// Time on its questions (Wrong, Collect and Note stay), in one
// transaction: all or nothing.
RecordWrite resetSetForRedo(const PracticeTables &tables, int testId);

} // namespace PracticeSetStore
