#pragma once

#include "store/questionrecord.h"

#include <QString>
#include <QVector>

#include <array>

// Per-type slots of the score reports, always in this order.
enum class TypeSlot { RC = 0, CR, SC, DS, PS, IR };
inline constexpr int typeSlotCount = 6;

enum class AnswerOutcome { Unanswered, Right, Wrong };

// The figures of one score report: per-type counts and correct rates and,
// for a mock-test paper, the raw section counts and the scaled scores.
struct ScoreTally
{
    QString totalScoreText;
    QString verbalScoreText;
    QString quantScoreText;
    QString irScoreText;
    double totalScore = 0.0;
    std::array<QString, typeSlotCount> rateText{};
    std::array<int, typeSlotCount> notAnswered{};
    std::array<int, typeSlotCount> wrongCount{};
    std::array<int, typeSlotCount> correctCount{};
    std::array<int, typeSlotCount> totalCount{};
    int rawVerbal = 0;
    int rawQuant = 0;
    int rawIR = 0;

    // Raw counts, total and score texts back to their start values.
    void clearScores();
};

// The figures of the report on screen. GUI thread only.
inline ScoreTally scoreTally;

// Unanswered when the answer is empty, else right or wrong by the one
// answer check.
AnswerOutcome answerOutcome(const QString &answer, const QString &trueAnswer);

// Questions 4, 7, 10, 13, 21, 29, 37, 52, 59, 66 and 73 count in the
// per-type figures but in no raw section count.
bool isUnscoredQuestion(int qNumber);

// Correct share as a truncated whole percent with one decimal ("66.0");
// "0.0" when there are no questions.
QString correctRateText(int correct, int total);

// Per-type counts and rates of the rows of `testId`: IR by QuestionKind, the
// other slots by QuestionType. Rows of other tests count nowhere.
ScoreTally tallyQuestionTypes(const QVector<QuestionRecord> &rows, int testId);

// A mock-test paper: the per-type figures plus the raw counts of right
// answers to scored questions per section and the linear scores (IR = raw,
// Quant = 23 + raw, Verbal = 19 + raw, total = 200 + 10 x (Quant + Verbal
// raw)).
ScoreTally scoreMockPaper(const QVector<QuestionRecord> &rows, int testId);
