#pragma once

#include "store/questionstore.h"

#include <QString>
#include <QVector>

// The two kinds of book: questions answered wrongly and not put right since,
// and questions the candidate collected.
enum class BookKind { Wrong, Collect };

// One listed question of a book.
struct BookEntry
{
    int answerId = 0;
    int testId = 0;
    int qNumber = 0;
    QString setName;      // the start of the paper's or set's name (maxListedTextChars); empty without one
    QString questionKind; // QuestionKind ("IR", "Math", "Reading", ...)
    QString questionType; // QuestionType ("PS", "RC", ...)
    QString wrong;        // the wrong-attempt count as stored (wrong-answer book)
};

// Whether a question belongs in a book: the wrong-answer book lists a
// question with a wrong-attempt count whose stored answer the one answer
// check does not accept; the collection book one marked exactly "收藏".
bool isListedInBook(BookKind kind, const QString &wrong, const QString &collect,
                    const QString &personalAnswer, const QString &trueAnswer);

// "<name>  第7题".
QString bookRowTitle(const QString &setName, int qNumber);

// The practice question table of a section name ("Reading", "Writing and
// Language", "Math _NoCalculator", "Math _Calculator", "Math"); false for
// any other name.
bool practiceTableForSection(const QString &section, QuestionTable *table);

// Reads and clears the books' rows on the shared connection. Failures go to
// the debug output: a failed read lists nothing and says so, a failed write
// changes nothing.
namespace BookStore {

// The rows a book lists (the rows isListedInBook() takes), in stored order,
// with the start of their paper or set names, read once per set (rows of
// one set share it). Only the marked rows are read, from the book's own
// index. Read as one (readRecordsTogether): every row with its name, or
// none.
RecordRead<QVector<BookEntry>> listBook(QuestionTable table, BookKind kind);

// The whole name of the first paper or set in stored order with this id,
// beside `table`; empty when there is none, failed when it could not be read.
RecordRead<QString> loadSetName(QuestionTable table, int testId);

// Empties the book's mark (Wrong or Collect) of every row given, in one
// transaction: all of them are cleared or none.
RecordWrite clearMarks(QuestionTable table, BookKind kind, const QVector<int> &answerIds);

} // namespace BookStore
