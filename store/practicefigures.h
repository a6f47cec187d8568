#pragma once

#include "store/paperfigures.h"

#include <QString>

// What the practice list shows for one set, computed from grouped question
// rows and the set's Status. Kept free of widgets so it can be checked by
// tables. Counts share the paper list's types: a tally keyed by TestId.

// Adds `rows` question rows of set `testId` that share these values. Ids
// of 0 and below belong to no set and are left out.
void addPracticeRows(PaperTally &tally, int testId, bool shown, const QString &personalAnswer,
                     const QString &trueAnswer, int rows);

// Adds the counts of set `testId` read grouped (the same rule for ids).
void addPracticeCounts(PaperTally &tally, int testId, const PaperCounts &counts);

// Shown share in percent, rounded to one decimal as it is shown; 100 once
// the set is marked "完成"; 0 for a set without rows.
double practiceProgress(const PaperCounts &counts, const QString &status);

// Correct share of all the set's questions, "25.0"; "0.0" for a set
// without rows.
QString practiceRateText(const PaperCounts &counts);
