#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QSqlDatabase;
struct sqlite3;
struct sqlite3_blob;

// Reads the start of one text column's value, row after row, without the
// rest of each value. SQLite keeps a long value in a chain of pages that a
// plain read (substr() included) walks, and SQLCipher decrypts, to its end;
// a list that shows the start of a megabyte's meaning would pay for the
// megabyte. Incremental blob reading stops at the bytes asked for.
class TextStartReader
{
public:
    // `table` and `column` are fixed names from the caller. Works on an open
    // "SQLITECIPHER" connection whose file stores text as UTF-8; otherwise
    // every read answers nullopt.
    TextStartReader(const QSqlDatabase &db, const char *table, const char *column);
    ~TextStartReader();
    TextStartReader(const TextStartReader &) = delete;
    TextStartReader &operator=(const TextStartReader &) = delete;

    // At most `maxChars` characters from the start of the row's value (fewer
    // when it holds characters outside the Basic Multilingual Plane); never
    // half a character. nullopt when the value cannot be read this way (no
    // such row, NULL or a number): the caller reads it the plain way then.
    std::optional<QString> read(qint64 rowid, int maxChars);

    // The first bytes of a UTF-8 text as text, without the character the
    // cut ran through.
    static QString decodeCutUtf8(const QByteArray &bytes);

private:
    sqlite3 *db = nullptr;
    sqlite3_blob *blob = nullptr;
    QByteArray table;
    QByteArray column;
};
