/*
 * Sorts question rows into six type slots, counts unanswered, right and wrong answers in each, and
 * derives rates and scores from the counts. tallyQuestionTypes does the per-type part;
 * scoreMockPaper starts from its result and goes over the rows again for the section scores. Both
 * build and return a fresh tally and leave the global scoreTally alone.
 */
#include "rules/scoretally.h"

#include "store/answercheck.h"

namespace {

// The slots a row counts in; the tests are independent of each other.
std::array<bool, typeSlotCount> slotsOf(const QuestionRecord &row)
{
    const QString &type = row.questionType;
    // The order must follow TypeSlot, since the position here is the index into the count arrays.
    // A row of kind IR whose type is DS counts in both slots.
    return {type == QLatin1String("RC"), type == QLatin1String("CR"),
            type == QLatin1String("SC"), type == QLatin1String("DS"),
            type == QLatin1String("PS"), row.questionKind == QLatin1String("IR")};
}

void fillRates(ScoreTally &tally)
{
    // Needs final counts, so it runs once after the rows are added.
    for (int slot = 0; slot < typeSlotCount; ++slot)
        tally.rateText[slot] = correctRateText(tally.correctCount[slot], tally.totalCount[slot]);
}

void addToSlots(ScoreTally &tally, const QuestionRecord &row, AnswerOutcome outcome)
{
    const std::array<bool, typeSlotCount> slots = slotsOf(row);
    for (int slot = 0; slot < typeSlotCount; ++slot) {
        if (!slots[slot])
            continue;
        ++tally.totalCount[slot];
        switch (outcome) {
        case AnswerOutcome::Unanswered: ++tally.notAnswered[slot]; break;
        case AnswerOutcome::Right: ++tally.correctCount[slot]; break;
        case AnswerOutcome::Wrong: ++tally.wrongCount[slot]; break;
        }
    }
}

} // namespace

void ScoreTally::clearScores()
{
    // The per-type counts and rates are left as they are.
    rawIR = rawQuant = rawVerbal = 0;
    totalScore = 0.0;
    totalScoreText.clear();
    verbalScoreText.clear();
    quantScoreText.clear();
    irScoreText.clear();
}

AnswerOutcome answerOutcome(const QString &answer, const QString &trueAnswer)
{
    if (answer.isEmpty())
        return AnswerOutcome::Unanswered;
    return isAnswerCorrect(answer, trueAnswer) ? AnswerOutcome::Right : AnswerOutcome::Wrong;
}

bool isUnscoredQuestion(int qNumber)
{
    switch (qNumber) {
    case 4:
    case 7:
    case 10:
    case 13:
    case 21:
    case 29:
    case 37:
    case 52:
    case 59:
    case 66:
    case 73: return true;
    default: return false;
    }
}

QString correctRateText(int correct, int total)
{
    if (total <= 0)
        return QStringLiteral("0.0");
    // Integer division cuts the fraction before the conversion: 2 of 3 gives 200 / 3 = 66, shown
    // as "66.0".
    return QString::number(double(correct * 100 / total), 'f', 1);
}

ScoreTally tallyQuestionTypes(const QVector<QuestionRecord> &rows, int testId)
{
    ScoreTally tally;
    for (const QuestionRecord &row : rows) {
        if (row.rowTestId == testId)
            addToSlots(tally, row, answerOutcome(row.personalAnswer, row.trueAnswer));
    }
    fillRates(tally);
    return tally;
}

ScoreTally scoreMockPaper(const QVector<QuestionRecord> &rows, int testId)
{
    ScoreTally tally = tallyQuestionTypes(rows, testId);
    for (const QuestionRecord &row : rows) {
        // An empty answer is not Right, so it adds nothing, like a wrong one.
        if (row.rowTestId != testId || isUnscoredQuestion(row.rowQNumber)
            || answerOutcome(row.personalAnswer, row.trueAnswer) != AnswerOutcome::Right)
            continue;
        if (row.questionKind == QLatin1String("IR"))
            ++tally.rawIR;
        else if (row.questionKind == QLatin1String("Math"))
            ++tally.rawQuant;
        else if (row.questionKind == QLatin1String("Reading"))
            ++tally.rawVerbal;
    }
    // 20 right in Quant and 25 in Verbal give 200 + 450 = 650, with section texts "43" and "44";
    // the IR count stays out of the total.
    tally.totalScore = 200.0 + 10.0 * (tally.rawQuant + tally.rawVerbal);
    tally.irScoreText = QString::number(tally.rawIR);
    tally.quantScoreText = QString::number(23 + tally.rawQuant);
    tally.verbalScoreText = QString::number(19 + tally.rawVerbal);
    tally.totalScoreText = QString::number(tally.totalScore, 'f', 0);
    return tally;
}
