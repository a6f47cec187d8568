#ifndef PAPERFIGURES_H
#define PAPERFIGURES_H

#include <QHash>
#include <QString>

// What the paper list shows for one paper, computed from its question rows
// and its stored score. Kept free of widgets so it can be checked by tables.

struct PaperCounts
{
    int total = 0;    // question rows of the paper
    int answered = 0; // rows marked as shown
    int correct = 0;  // rows answered correctly, the essay left out
};

// Tallies are keyed by TestId in a hash, so any id a bank holds is fine.
using PaperTally = QHash<int, PaperCounts>;

// Adds one question row to the tally of its paper.
void addQuestionRow(PaperTally &tally, int testId, const QString &answered,
                    const QString &personalAnswer, const QString &trueAnswer,
                    const QString &questionType);

// Test.Score as a number; empty or non-numeric text reads as 0.
int paperScore(const QString &scoreText);

// Shown share in percent, rounded to one decimal; 100 once the paper has a
// score; 0 for a paper without rows.
double paperProgress(const PaperCounts &counts, int score);

// Correct share of the non-essay questions, "50.6"; "0.0" when the paper
// has no question besides the essay.
QString correctRateText(const PaperCounts &counts);

enum class PaperButtons {
    StartOnly,        // nothing shown yet
    ContinueAndRedo,  // part done
    BrowseRedoReport  // done or scored
};

PaperButtons paperButtonsFor(double progress);

#endif // PAPERFIGURES_H
