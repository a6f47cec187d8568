#pragma once

#include "store/recorddatabaseerror.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

// The vocabulary tables of the record database: the word book
// (Dictionary_Us), the sentence book (Juziben) and the drill's word list
// (Dictionary). Names are passed in stored form ("'" as "*").
namespace VocabularyStore {

enum class Book { Words, Sentences }; // Dictionary_Us, Juziben

struct BookEntry
{
    QString name;         // stored form
    QString paraphrasing; // not read for the sentence book, which never shows it
    QString fenlei;
};

// A list row shows only the start of a meaning: readBookList keeps at most
// this many characters of one, so that a meaning of a megabyte (an old or
// edited record file) is not read, nor carried, whole into the list. Twice
// what a row ever draws.
constexpr int maxListedParaphrasingChars = 600;

// The list a book shows for `filter` ("All" or one capital letter): rows of
// the book's two categories, not marked deleted (word book), whose stored
// name starts with the letter in either case; the candidate's own entries
// newest first, then the built-in ones in stored order; each meaning cut to
// maxListedParaphrasingChars. Read as one (readRecordsTogether): empty
// when any of it cannot be read (`ok`, when given, then false).
QVector<BookEntry> readBookList(Book book, const QString &filter, bool *ok = nullptr);

enum class AddResult {
    Added,
    Present, // an entry with this stored name is already there (deleted rows included)
    NotOpen, // the database did not open; nothing written
    Failed,  // a statement failed; nothing written
};

// Adds one entry of the candidate's ("自定义") with Id = rows + 1. On
// NotOpen and Failed, `failure` (when given) receives why.
AddResult addBookEntry(Book book, const QString &storedName, const QString &paraphrasing,
                       const QString &phonetic = QString(), RecordWrite *failure = nullptr);

// Removes every row with this stored name for good.
RecordWrite deleteBookEntries(Book book, const QString &storedName);

// How many adds and deletes this process has made in the book's table: a
// window that kept the list it read knows by it whether anyone else (the
// dictionary window's adds) wrote since.
quint64 bookChanges(Book book);

// The drill's list: every row of Dictionary not marked deleted, in stored
// order; `words`/`paraphrases` get those not marked mastered.
struct DrillList
{
    QStringList words;
    QStringList paraphrases;
    int totalCount = 0;
};
bool readDrillList(DrillList *list);

// Sets or clears the mastered mark of every row with this name.
RecordWrite setDrillMark(const QString &name, bool mastered);

} // namespace VocabularyStore
