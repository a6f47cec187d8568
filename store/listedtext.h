#pragma once

#include "store/recordread.h"

#include <QHash>
#include <QString>
#include <QVector>

// A list row draws no more than the start of a name: the lists and books
// keep at most this many characters of a paper's or practice set's
// TestName, so that a name of a megabyte (an old or edited record file) is
// neither read nor carried whole into a list, let alone once per row. Twice
// what a row ever draws, as the word book's meanings.
constexpr int maxListedTextChars = 600;

// The start of column `column` of table `table` (fixed names from the
// caller) for each of `rowids`, at most maxListedTextChars characters,
// read with TextStartReader so the rest of a long value is never loaded
// (NULL reads as empty text, a number as its digits). A row that is not
// there has no entry. Rows of the same rowid share one string. Failed when
// one of them could not be read: a list shows no row without its name. The
// caller reads them in the transaction of the rows they name
// (readRecordsTogether), so that they cost no wait of their own.
RecordRead<QHash<qint64, QString>> readListedTextStarts(const char *table, const char *column,
                                                        const QVector<qint64> &rowids);
