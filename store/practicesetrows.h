#pragma once

#include "store/questionrecord.h"
#include "store/recorddatabaseerror.h"

#include <QString>
#include <QVector>

// The questions of a practice set as the report and the review list show
// them: the rows of the section's table with this TestId in stored order,
// numbered 1 to n in that order.
struct PracticeSetRows
{
    QVector<QuestionRecord> rows;
    bool read = false;   // false: unknown section or the table could not be read
    RecordWrite failure; // why the table could not be read (success otherwise)

    // Q_number of the row numbered `runningNumber`; 0 when there is none.
    int questionNumberOf(int runningNumber) const;
};

// Reads the set `testId` from the table of `section` ("Reading", "Writing
// and Language" or one of the math sections); an unknown section reads
// nothing.
PracticeSetRows readPracticeSetRows(const QString &section, int testId);
