#pragma once

#include "store/paperstore.h"

#include <QString>

// What the paper list shows for one paper, computed from its question rows
// and its stored score. Kept free of widgets so it can be checked by tables.

// Adds one question row to the tally of its paper (the rule that
// PaperStore::readPaperTally() follows in SQL).
void addQuestionRow(PaperTally &tally, int testId, const QString &answered, const QString &personalAnswer,
                    const QString &trueAnswer, const QString &questionType);

// Test.Score as a number; empty or non-numeric text reads as 0.
int paperScore(const QString &scoreText);

// Shown share in percent, rounded to one decimal; 100 once the paper has a
// score; 0 for a paper without rows.
double paperProgress(const PaperCounts &counts, int score);

// Correct share of the non-essay questions, "50.6"; "0.0" when the paper
// has no question besides the essay.
QString correctRateText(const PaperCounts &counts);

enum class PaperButtons {
    StartOnly,       // nothing shown yet
    ContinueAndRedo, // part done
    BrowseRedoReport // done or scored
};

PaperButtons paperButtonsFor(double progress);
