#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// Reading and writing the packed texts of Integrated Reasoning questions.
// Every reader is bounds-checked: a part that is not there is empty text.
namespace IrLayouts {

// Part `index` (counted from 1) of `text` cut at `separator`, empty parts
// kept; empty text when the part does not exist.
QString partAt(const QString &text, QChar separator, int index);

// Parts `first` (counted from 1) to the last; empty when there are fewer.
QStringList partsFrom(const QString &text, QChar separator, int first);

// The choices joined by ";" with every trailing ";" removed, so "D", "" gives
// "D" while "", "A" keeps its leading ";" (";A").
QString joinChoices(const QStringList &choices);

// Choices 1..count of a stored ";"-answer; a missing part is no choice.
QStringList storedChoices(const QString &answer, int count);

// Yes/no table: a stored part "Y" is yes, any other non-empty part is no,
// a missing or empty part is no choice.
QStringList storedYesNo(const QString &answer);

// Two-part choice table built from Answer_A .. Answer_E.
struct TwoPartLayout
{
    QStringList headings; // three: answer column 1, answer column 2, option texts
    QStringList options;  // five (A-E) or six (A-F) option texts
};
TwoPartLayout twoPartLayout(const QString &answerA, const QString &answerB, const QString &answerC,
                            const QString &answerD, const QString &answerE);

// Two-part stored answer: letter of column 1 and of column 2, each kept only
// when it names one of the `optionCount` rows.
QStringList storedTwoPart(const QString &answer, int optionCount);

// Data table of a table question, from its TestContextIR rows in stored
// order (each row: Colum1..Colum9).
struct DataTable
{
    QStringList headings;
    QVector<QStringList> rows; // rows.size() == matching rows - 1, each headings.size() cells
    int matchingRows = 0;
};
DataTable dataTable(const QVector<QStringList> &storedRows);

// Fixed height of the table view: 32 px per stored row, heading row included.
int dataTableHeight(int matchingRows);

// The room one column of a data table asks for, in pixels.
struct DataColumn
{
    int cells = 0;   // its widest cell: the least it gets, so every value shows whole
    int word = 0;    // its heading's longest word: the heading wraps but is not cut
    int heading = 0; // its heading on one line
    // The least its heading's widest word shows: the word itself when short,
    // else its first letters and "…". Without it a heading beside long cells
    // could shrink to a bare "S…", and its column could not be told.
    int wordStart = 0;
};

// Widths of a data table's columns in `room` pixels. Every column gets its
// cells' width and its heading's word start; what is left goes first to
// headings that would cut a word (those that lack least made whole first,
// then the others in proportion to what each lacks), then to headings that
// would wrap, in proportion to what each lacks, and the last column takes
// whatever remains. Where those least widths are
// wider than `room` the columns keep them and the table scrolls.
QVector<int> dataColumnWidths(const QVector<DataColumn> &columns, int room);

// Row order after an ascending sort by `column`; numbers compare by value
// in a column of numbers (so "9" comes before "10"), as text otherwise;
// ties keep the stored order.
QVector<int> sortedRowOrder(const QVector<QStringList> &rows, int column);

} // namespace IrLayouts
