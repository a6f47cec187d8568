#pragma once

#include "rules/scoretally.h"
#include "store/paperstore.h"
#include "store/questionrecord.h"
#include "store/recorddatabaseerror.h"

#include <QVector>

// A finished mock-test paper scored and its total kept in Test.Score, with
// no widget involved: the score report only shows what this returns.
struct PaperScoring
{
    QVector<QuestionRecord> rows; // the paper's question rows in stored order
    RecordRead<PaperRow> paper;   // its row of Test (its section order), or missing
    bool rowsRead = false;        // false: the rows could not be read
    RecordWrite readFailure;      // why, when they could not (success otherwise)
    // Empty when the rows could not be read: no figure is made from nothing.
    ScoreTally tally;
    // The write of Test.Score. A failed read writes nothing (success here):
    // the empty paper's score must not replace a real one.
    RecordWrite scoreWrite;
};

// Reads the rows of paper `testId` and its row of Test, scores the rows and
// stores the total.
PaperScoring scoreAndStorePaper(int testId);
