#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Tables of the question bank and record database. The program itself
// never defines tables: the bank builder and the test fixtures create them
// here, so both always agree with what the screens read.
class RecordSchema
{
public:
    // Creates every table with every column, and the indexes the lookups by
    // paper, question number, question id and passage group use, in one
    // transaction on the open database `db`. Fails (returns false, error text
    // in `error`) when a table already exists; then nothing is created.
    static bool create(QSqlDatabase db, QString *error = nullptr);

    // Table names, in creation order.
    static QStringList tableNames();

    // Column names of `table` in stored order; empty for an unknown table.
    static QStringList columnNames(const QString &table);
};
