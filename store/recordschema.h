#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Tables of the question bank and record database. The bank builder and the
// test fixtures create them here, so both always agree with what the
// screens read. The program itself defines only the tables of the
// candidate's own records a file lacks (addMissingTables).
class RecordSchema
{
public:
    // Creates every table with every column, and the indexes the lookups by
    // paper, question number, question id and passage group, the books and
    // the lists' figures use, in one transaction on the open database `db`.
    // Fails (returns false, error text in `error`) when a table already
    // exists; then nothing is created.
    static bool create(QSqlDatabase db, QString *error = nullptr);

    // Creates the indexes of create() that `db` lacks, on the tables it
    // has, each on its own; nothing else changes. A record file made by an
    // older program (or from an older bank) gets the lookups' indexes this
    // way and stays readable by older programs, which ignore them. Every
    // index is tried: one that cannot be made leaves the others. All are
    // made in one transaction (each in a savepoint of its own), so that the
    // file is synced once, not after each. False when any failed, each with
    // its name and why in `error` ("; " between); the file reads the same
    // without them, only slower.
    static bool addMissingIndexes(QSqlDatabase db, QString *error = nullptr);

    // Creates the tables of recordTableNames() that `db` lacks, each on its
    // own; nothing else changes. A record file made by an older program
    // gets them this way, as it gets the indexes. False when any failed,
    // each with its name and why in `error` ("; " between).
    static bool addMissingTables(QSqlDatabase db, QString *error = nullptr);

    // Drops the indexes earlier versions made that create() no longer
    // makes (retiredIndexNames()), so that no write keeps them up to date.
    // Never one of indexNames(). In one transaction and false when any
    // failed, as above.
    static bool dropRetiredIndexes(QSqlDatabase db, QString *error = nullptr);

    // The rows of the partial indexes that the lists' figures and the books
    // read, as those reads write their WHERE: SQLite uses such an index only
    // for a query that states the same condition.
    static QString progressRows();    // shown or answered
    static QString wrongBookRows();   // with a wrong-attempt count
    static QString collectBookRows(); // marked "收藏"

    // Index names, in creation order.
    static QStringList indexNames();
    // Names of the indexes earlier versions made and this one drops.
    static QStringList retiredIndexNames();

    // Table names, in creation order: those a bank holds.
    static QStringList tableNames();
    // The tables of the candidate's own records that create() makes after
    // the bank's and that a bank need not hold.
    static QStringList recordTableNames();

    // Column names of `table` in stored order; empty for an unknown table.
    static QStringList columnNames(const QString &table);
};
