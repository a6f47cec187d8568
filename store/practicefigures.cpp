/*
 * Sums question counts per practice set and turns one set's counts into the progress and rate
 * shown. Rows that share the same values become one PaperCounts and pass through
 * addPracticeCounts, where ids are filtered and sums are kept.
 */
#include "store/practicefigures.h"

#include "store/answercheck.h"

void addPracticeRows(PaperTally &tally, int testId, bool shown, const QString &personalAnswer,
                     const QString &trueAnswer, int rows)
{
    if (rows <= 0)
        return;
    PaperCounts counts;
    counts.total = rows;
    if (shown)
        counts.answered = rows;
    if (isAnswerCorrect(personalAnswer, trueAnswer))
        counts.correct = rows;
    addPracticeCounts(tally, testId, counts);
}

void addPracticeCounts(PaperTally &tally, int testId, const PaperCounts &counts)
{
    if (testId <= 0)
        return;
    // operator[] starts a new set at zero, so repeated calls for one id add up.
    PaperCounts &sum = tally[testId];
    sum.total += counts.total;
    sum.answered += counts.answered;
    sum.correct += counts.correct;
}

double practiceProgress(const PaperCounts &counts, const QString &status)
{
    // A finished set counts as done whatever its rows say, as a scored
    // paper does.
    return paperProgress(counts, status == QStringLiteral("完成") ? 1 : 0);
}

QString practiceRateText(const PaperCounts &counts)
{
    if (counts.total <= 0)
        return QStringLiteral("0.0");
    // Unanswered rows lower the rate too: 1 correct of 3 gives "33.3".
    return QString::number(double(counts.correct) / double(counts.total) * 100.0, 'f', 1);
}
