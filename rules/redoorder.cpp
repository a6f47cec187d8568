/*
 * Checks that the rows are exactly questions 1 to 80, then shuffles the Quantitative and the
 * passage-free Verbal numbers once each and writes them into three section orders as one
 * comma-separated text. Quantitative draws from the generator first, so a seeded run repeats only
 * while that order stands.
 */
#include "rules/redoorder.h"

#include <QHash>
#include <QRandomGenerator>
#include <QStringList>

namespace {

constexpr int kQuestionCount = 80;

void shuffle(QVector<int> &values, QRandomGenerator &random)
{
    // Each value swaps with one at index 0 to i; bounded() excludes its limit, hence i + 1.
    for (int i = values.size() - 1; i > 0; --i) {
        const int j = int(random.bounded(quint32(i + 1)));
        std::swap(values[i], values[j]);
    }
}

QVector<int> range(int first, int last)
{
    QVector<int> values;
    for (int q = first; q <= last; ++q)
        values.append(q);
    return values;
}

} // namespace

QString buildRedoOrderText(const QVector<RedoRow> &rows, QRandomGenerator &random)
{
    QHash<int, int> refIdOf;
    for (const RedoRow &row : rows) {
        if (row.qNumber < 1 || row.qNumber > kQuestionCount || refIdOf.contains(row.qNumber))
            return QStringLiteral("1");
        refIdOf.insert(row.qNumber, row.questionRefId);
    }
    // With range and duplicates checked above, 80 entries leave no number missing.
    if (refIdOf.size() != kQuestionCount)
        return QStringLiteral("1");

    QVector<int> quant = range(14, 44);
    shuffle(quant, random);

    // Passage questions stay where they are; the others trade places.
    QVector<int> verbal = range(45, 80);
    QVector<int> freeSlots;
    QVector<int> freeValues;
    for (int q = 45; q <= 80; ++q) {
        // Id 0 means no passage: question 47 then frees slot 2, as slot 0 holds question 45.
        if (refIdOf.value(q) == 0) {
            freeSlots.append(q - 45);
            freeValues.append(q);
        }
    }
    shuffle(freeValues, random);
    for (int i = 0; i < freeSlots.size(); ++i)
        verbal[freeSlots[i]] = freeValues[i];

    const QVector<int> reasoning = range(2, 13);
    QVector<int> all;
    // Three times 2 + 12 + 31 + 36 numbers.
    all.reserve(243);
    // Essay first, Integrated Reasoning, Quantitative, Verbal.
    all << 0 << 1 << reasoning << quant << verbal;
    // Verbal, Quantitative, Integrated Reasoning, essay.
    all << 0 << verbal << quant << reasoning << 1;
    // Quantitative, Verbal, Integrated Reasoning, essay.
    all << 0 << quant << verbal << reasoning << 1;

    QStringList parts;
    parts.reserve(all.size());
    for (int value : all)
        parts.append(QString::number(value));
    return parts.join(QLatin1Char(','));
}
