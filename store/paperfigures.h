#pragma once

#include "store/paperstore.h"

#include <QString>

// What the paper list shows for one paper, computed from its question rows
// and its stored score. Kept free of widgets so it can be checked by tables.

// Adds one question row to the tally of its paper (the rule that
// PaperStore::readPaperTally() follows in SQL).
void addQuestionRow(PaperTally &tally, int testId, const QString &answered, const QString &personalAnswer,
                    const QString &trueAnswer, const QString &questionType);

// The lists' figures in SQL over question table `table` (a fixed name),
// grouped by TestId, each row (TestId, rows, shown, right, odd), for the rows
// `where` selects (all when empty; the caller binds its values once per
// statement). Rows are counted on the table's narrow (TestId, Q_number)
// index; shown and right ones on its partial index of the rows shown or
// answered (see RecordSchema), which holds all they read. A right answer is
// isAnswerCorrect's, in SQL, and also meets `alsoRight` when given (the
// paper list leaves the essay out). `odd` is 1 in the row counts of a group
// whose TestId is stored as something other than an integer (NULL, text, a
// real), else 0.
QString figureRowCountSql(const QString &table, const QString &where);
QString figureProgressSql(const QString &table, const QString &where, const QString &alsoRight = QString());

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
