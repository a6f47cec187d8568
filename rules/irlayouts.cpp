/*
 * Takes apart the delimited texts in which questions and answers are stored and works out how
 * tables are shown. Answers use ';' between choices, question fields use '#' between parts, and
 * both are read through the same splitting helper with parts counted from 1. For data tables,
 * separate functions build the rows, share out the column widths and give a row order for sorting.
 * The functions keep no state and return new values, leaving their inputs unchanged.
 */
#include "rules/irlayouts.h"

#include <algorithm>

namespace IrLayouts {

QString partAt(const QString &text, QChar separator, int index)
{
    if (index < 1)
        return QString();
    // Empty parts are kept, so positions hold: part 2 of "A;;C" is empty and part 3 is "C".
    const QStringList parts = text.split(separator);
    return index <= parts.size() ? parts.at(index - 1) : QString();
}

QStringList partsFrom(const QString &text, QChar separator, int first)
{
    const QStringList parts = text.split(separator);
    if (first < 1 || first > parts.size())
        return QStringList();
    return parts.mid(first - 1);
}

QString joinChoices(const QStringList &choices)
{
    QString joined = choices.join(QLatin1Char(';'));
    // Only trailing separators go: "A", "", "B", "" becomes "A;;B", so the gap still marks the
    // second choice as unanswered. storedChoices() fills the end up again.
    while (joined.endsWith(QLatin1Char(';')))
        joined.chop(1);
    return joined;
}

QStringList storedChoices(const QString &answer, int count)
{
    QStringList result;
    for (int k = 1; k <= count; ++k)
        result << (answer.isEmpty() ? QString() : partAt(answer, QLatin1Char(';'), k));
    return result;
}

QStringList storedYesNo(const QString &answer)
{
    QStringList result = storedChoices(answer, 3);
    for (QString &choice : result) {
        if (!choice.isEmpty() && choice != QLatin1String("Y"))
            choice = QStringLiteral("N");
    }
    return result;
}

TwoPartLayout twoPartLayout(const QString &answerA, const QString &answerB, const QString &answerC,
                            const QString &answerD, const QString &answerE)
{
    const QChar hash = QLatin1Char('#');
    TwoPartLayout layout;
    layout.headings << partAt(answerA, hash, 2) << partAt(answerA, hash, 3) << partAt(answerA, hash, 4);
    layout.options << partAt(answerA, hash, 5);
    // The number of parts is tested, not the text, so a sixth part that is present but empty still
    // counts as an option.
    if (answerA.split(hash).size() >= 6)
        layout.options << partAt(answerA, hash, 6);
    layout.options << answerB << answerC << answerD << answerE;
    return layout;
}

QStringList storedTwoPart(const QString &answer, int optionCount)
{
    QStringList result = storedChoices(answer, 2);
    for (QString &letter : result) {
        // With five options only the single letters A to E pass; anything else is treated as no
        // choice.
        const bool inRange = letter.size() == 1 && letter.at(0) >= QLatin1Char('A')
                             && letter.at(0).unicode() < 'A' + optionCount;
        if (!inRange)
            letter.clear();
    }
    return result;
}

DataTable dataTable(const QVector<QStringList> &storedRows)
{
    DataTable table;
    table.matchingRows = storedRows.size();
    if (storedRows.isEmpty())
        return table;
    // The first stored row describes the columns, and the heading is the third '#' part of each
    // field. The remaining rows hold cells.
    for (const QString &column : storedRows.first()) {
        if (!column.isEmpty())
            table.headings << partAt(column, QLatin1Char('#'), 3);
    }
    // Cells run on across rows in stored order, as the bank writes them.
    QStringList cells;
    for (int r = 1; r < storedRows.size(); ++r) {
        for (const QString &cell : storedRows.at(r)) {
            if (!cell.isEmpty())
                cells << cell;
        }
    }
    const int columns = table.headings.size();
    for (int r = 0; r < storedRows.size() - 1; ++r) {
        QStringList row;
        for (int c = 0; c < columns; ++c) {
            // With three columns, row 1 and column 2 read cell 5. Empty stored cells were skipped
            // above, so blanks can only appear after the last cell.
            const int index = r * columns + c;
            row << (index < cells.size() ? cells.at(index) : QString());
        }
        table.rows << row;
    }
    return table;
}

int dataTableHeight(int matchingRows)
{
    return 32 * matchingRows;
}

namespace {

// Widens `widths` towards `wanted` within `room` (their sum never passes it):
// each column by its share of what is left, in proportion to what it lacks.
void growTowards(QVector<int> &widths, const QVector<int> &wanted, int room)
{
    int used = 0;
    int lacking = 0;
    for (int c = 0; c < widths.size(); ++c) {
        used += widths.at(c);
        lacking += qMax(0, wanted.at(c) - widths.at(c));
    }
    const int left = room - used;
    if (lacking <= 0 || left <= 0)
        return;
    if (lacking <= left) {
        for (int c = 0; c < widths.size(); ++c)
            widths[c] = qMax(widths.at(c), wanted.at(c));
        return;
    }
    QVector<int> lack(widths.size());
    int given = 0;
    for (int c = 0; c < widths.size(); ++c) {
        lack[c] = qMax(0, wanted.at(c) - widths.at(c));
        // Rounded down, so the shares never exceed what is left. With lacks of 30 and 10 and 25
        // pixels left, the shares are 18 and 6, and the last pixel goes to the first column. The
        // 64-bit product avoids overflow.
        const int share = int(qint64(lack.at(c)) * left / lacking);
        widths[c] += share;
        lack[c] -= share;
        given += share;
    }
    // The pixels the rounding kept go one each to columns still short.
    for (int c = 0; c < widths.size() && given < left; ++c) {
        if (lack.at(c) > 0) {
            ++widths[c];
            ++given;
        }
    }
}

// Brings whole columns up to `wanted`, the one that lacks least first, while
// what is left covers what it lacks: a heading a few pixels short of its
// word is made whole before room goes to words that stay cut anyway.
void completeLeastLackingFirst(QVector<int> &widths, const QVector<int> &wanted, int room)
{
    int left = room;
    QVector<int> order;
    for (int c = 0; c < widths.size(); ++c) {
        left -= widths.at(c);
        if (wanted.at(c) > widths.at(c))
            order << c;
    }
    // The comparison reads the widths, so sorting must finish before the loop changes them. Equal
    // lacks keep their order from left to right.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return wanted.at(a) - widths.at(a) < wanted.at(b) - widths.at(b); });
    for (const int c : qAsConst(order)) {
        const int lack = wanted.at(c) - widths.at(c);
        // Later columns lack at least as much, so none of them would fit either.
        if (lack > left)
            break;
        widths[c] = wanted.at(c);
        left -= lack;
    }
}

} // namespace

// Each column starts with room for its cells and the start of its heading word. Whole words are
// then served before whole headings, and the last column takes the rest, so the widths add up to
// room. If the starting widths already fill or pass room, they are returned as they are.
QVector<int> dataColumnWidths(const QVector<DataColumn> &columns, int room)
{
    QVector<int> widths;
    QVector<int> wholeWords;
    QVector<int> wholeHeadings;
    int used = 0;
    for (const DataColumn &column : columns) {
        const int cells = qMax(0, column.cells);
        widths << qMax(cells, qMin(column.wordStart, column.word));
        wholeWords << qMax(cells, column.word);
        wholeHeadings << qMax(cells, column.heading);
        used += widths.last();
    }
    if (widths.isEmpty() || used >= room)
        return widths;
    completeLeastLackingFirst(widths, wholeWords, room);
    growTowards(widths, wholeWords, room);
    growTowards(widths, wholeHeadings, room);
    used = 0;
    for (const int width : qAsConst(widths))
        used += width;
    widths.last() += room - used;
    return widths;
}

namespace {

// Accepts forms such as "$1,250" and "12%", read as 1250 and 12. An empty cell is not a number, so
// one blank makes its column sort as text.
bool numberValue(const QString &text, double *value)
{
    QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('$')))
        t.remove(0, 1);
    if (t.endsWith(QLatin1Char('%')))
        t.chop(1);
    t.remove(QLatin1Char(','));
    bool ok = false;
    *value = t.toDouble(&ok);
    return ok && !t.isEmpty();
}

} // namespace

// Returns row indices and leaves the rows in place. Equal cells keep their stored order, and a
// column out of range gives only empty cells, so the order stays as stored.
QVector<int> sortedRowOrder(const QVector<QStringList> &rows, int column)
{
    QVector<int> order(rows.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    auto cell = [&](int row) {
        const QStringList &cells = rows.at(row);
        return column >= 0 && column < cells.size() ? cells.at(column) : QString();
    };
    // A column whose every cell is a number sorts by value; any other
    // column sorts as text. Deciding per column keeps the order consistent.
    QVector<double> values(rows.size());
    bool numeric = !rows.isEmpty();
    for (int i = 0; i < rows.size() && numeric; ++i)
        numeric = numberValue(cell(i), &values[i]);
    if (numeric) {
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return values.at(a) < values.at(b); });
    } else {
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return cell(a) < cell(b); });
    }
    return order;
}

} // namespace IrLayouts
