/*
 * Turns question rows into counts, and counts into the percentages and button choice shown for a
 * paper. Counting exists twice, row by row in C++ and grouped in SQL, and both must judge an
 * answer alike. The two SQL texts return the same five columns, each with zeros where the other
 * counts, so their results can be joined by union all and added up per TestId.
 */
#include "store/paperfigures.h"

#include "store/answercheck.h"
#include "store/recordschema.h"

void addQuestionRow(PaperTally &tally, int testId, const QString &answered, const QString &personalAnswer,
                    const QString &trueAnswer, const QString &questionType)
{
    PaperCounts &counts = tally[testId];
    ++counts.total;
    if (answered == QStringLiteral("已做"))
        ++counts.answered;
    // An essay row (WR) still counts in total and answered.
    if (questionType != QStringLiteral("WR") && isAnswerCorrect(personalAnswer, trueAnswer))
        ++counts.correct;
}

QString figureRowCountSql(const QString &table, const QString &where)
{
    return QStringLiteral("select TestId, count(*), 0, 0, max(typeof(TestId) <> 'integer') from %1%2 "
                          "group by TestId")
        .arg(table, where.isEmpty() ? QString() : QStringLiteral(" where ") + where);
}

QString figureProgressSql(const QString &table, const QString &where, const QString &alsoRight)
{
    // The literals let SQLite match the partial index's own condition.
    QString right = answerCorrectSql(QStringLiteral("PersonalAnswer"), QStringLiteral("TrueAnswer"));
    if (!alsoRight.isEmpty())
        right = alsoRight + QStringLiteral(" and ") + right;
    // The multi-argument arg() fills every place in one pass, so a percent sign inside an inserted
    // condition is not replaced in turn.
    return QStringLiteral(
               "select TestId, 0, sum(Answered = '已做'), sum(%1), 0 from %2 where (%3)%4 group by TestId")
        .arg(right, table, RecordSchema::progressRows(),
             where.isEmpty() ? QString() : QStringLiteral(" and ") + where);
}

int paperScore(const QString &scoreText)
{
    bool ok = false;
    const int value = scoreText.trimmed().toInt(&ok);
    return ok ? value : 0;
}

double paperProgress(const PaperCounts &counts, int score)
{
    // A score of 0 reads like none, so such a paper goes by its counts.
    if (score != 0)
        return 100.0;
    if (counts.total <= 0)
        return 0.0;
    const double share = double(counts.answered) / double(counts.total) * 100.0;
    // Rounded the way it is shown, so 99.95 and above count as done.
    return QString::number(share, 'f', 1).toDouble();
}

QString correctRateText(const PaperCounts &counts)
{
    // The essay row is left out of the divisor.
    const int judged = counts.total - 1;
    // Also keeps the division below from a zero divisor; 82 rows with 41 right give 41 / 81,
    // "50.6".
    if (judged <= 0)
        return QStringLiteral("0.0");
    return QString::number(double(counts.correct) / double(judged) * 100.0, 'f', 1);
}

PaperButtons paperButtonsFor(double progress)
{
    if (progress >= 100.0)
        return PaperButtons::BrowseRedoReport;
    if (progress > 0.0)
        return PaperButtons::ContinueAndRedo;
    return PaperButtons::StartOnly;
}
