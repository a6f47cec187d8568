#pragma once

#include "store/recorddatabaseerror.h"
#include "store/recordread.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

class QSqlDatabase;
class QSqlError;
class QSqlQuery;

// The per-user record database: the one shared connection "QBond" on
// AppConfig::recordDbPath, and the query-site idiom every data-access
// function uses.

inline constexpr char recordConnectionName[] = "QBond";
inline constexpr char recordDriverName[] = "SQLITECIPHER";

// Takes the connection "QBond" when it exists, else adds it; then sets its
// database name and password from AppConfig. Every screen that uses the
// database calls this in its constructor.
void connectRecordDatabase();

// The failure of a statement, an open or a transaction of the records
// (RecordWrite::fromSqlError()); on the GUI thread a held file also begins
// the press's stall (RecordStall). Every query site's failure goes through
// here, whatever its connection.
RecordWrite recordQueryFailure(const QSqlError &error);

// Opens AppConfig::database (taking the connection again when a screen's
// close released it); writes "connect failed" and returns the failure when
// it cannot be opened.
RecordWrite tryOpenRecordDatabase();
// The same when only whether it opened matters (reads).
bool openRecordDatabase();

// Prepares `sql` on `query` (built on AppConfig::database), binds `values`
// in order and runs it; writes "sql_query.lastError" and returns the
// failure. Every value that comes from data or input goes in here, never
// into the statement text. A null QString is bound as an empty text, never
// as NULL: every write of an empty text stores ''.
RecordWrite runRecordQuery(QSqlQuery &query, const QString &sql, const QVariantList &values = {});

// Opens the database, runs `sql` with `values` and hands every row, in the
// order the statement gives, to `readRow`; the failure when the database
// cannot be opened or the statement fails (a caller drops what it was
// handed then).
RecordWrite readRecordRows(const QString &sql, const QVariantList &values,
                           const std::function<void(const QSqlQuery &)> &readRow);
// The same for the first row only: found, no row, or failed (with why).
RecordReadOutcome readFirstRecordRow(const QString &sql, const QVariantList &values,
                                     const std::function<void(const QSqlQuery &)> &readRow);

// The steps of every read through readRecordRows and readFirstRecordRow,
// for tests that let another program take the file at one of them; the hook
// runs on the GUI thread, like the reads.
enum class RecordReadStep {
    Starting, // before the connection is opened for it
    Ended,    // its statement done and let go (its rows read, or failed)
};
void setRecordReadHook(std::function<void(RecordReadStep)> hook);

// The program's own writes go through these two (several that belong
// together inside runInRecordTransaction): each is marked as its own
// (OwnRecordWrite) and noted in the record of changes
// (RecordFileChanges::noteOwnChange), so that what a store keeps from the
// records follows them and nothing else has to be told.

// "update <table> set ... where <keyColumn> = <key>" with every value of
// `columns` bound. `table` and `keyColumn` are fixed names from the caller;
// column names come only from `allowed`, so an unknown or empty map writes
// nothing and fails.
RecordWrite updateRecordColumns(const QString &table, const char *keyColumn, const QVariant &key,
                                const QVariantMap &columns, const QStringList &allowed);

// Any other write (an insert, a delete): `sql` with `values` bound, on the
// rows of `table` whose `keyColumn` holds `key` (whole rows).
RecordWrite runRecordWrite(const QString &table, const char *keyColumn, const QVariant &key,
                           const QString &sql, const QVariantList &values);

// The same on `db`, a connection of the caller's own to the record file at
// `path` (a write made on a thread of its own): marked and noted alike.
// `changedRows`, when given, gets how many rows the write changed.
RecordWrite runRecordWriteOn(QSqlDatabase &db, const QString &path, const QString &table,
                             const char *keyColumn, const QVariant &key, const QString &sql,
                             const QVariantList &values, int *changedRows = nullptr);

// Closes the connection and removes it (the release in a screen's close
// event); AppConfig::database becomes an invalid handle.
void closeRecordDatabase();

// "V1.0.3" -> "103": every "V" and every "." removed.
QString versionDigits(const QString &version);

enum class ProvisionOutcome {
    Copied,               // first copy made, marker written
    CopyFailed,           // the copy or its marker could not be written: nothing left behind
    UpToDate,             // marker not older than the program
    Migrated,             // migration reported success, marker rewritten
    MigrationFailed,      // migration reported failure, marker kept for a retry
    MarkerUnreadable,     // record database without a readable marker: left alone
    MarkerNotWritten,     // migration done, but the marker could not be written
    BankUnusable,         // the shipped bank is missing, damaged or incomplete: nothing copied
    RecordUnusable,       // the record database exists but cannot be opened: left alone
    RecordsBusy,          // another process held the record folder for the whole wait
    CryptoLibraryMissing, // the system's libcrypto cannot be loaded: nothing touched
    Stopped,              // the program ended meanwhile (RecordWorkStop): the records are as
                          // they were or whole and current; the next entry goes on
};

// Makes sure the record database exists and is current: copies the shipped
// database on first use (after checking that it opens with the pass phrase
// and holds the tables), otherwise compares Version.txt with the program
// version and runs `migrate` when the marker is older or holds no version.
// The marker moves forward only after a successful copy or migration. A
// record database that cannot be opened is never replaced or deleted. All
// of it runs under the record folder's lock (RecordFolderLock).
//
// For the outcomes after which no list may open (see provisionLetsListOpen)
// `message` receives the text for the candidate, naming the file.
ProvisionOutcome provisionRecordDatabase(const std::function<bool()> &migrate, QString *message = nullptr);
// The same with the program's own migration.
ProvisionOutcome provisionRecordDatabase(QString *message = nullptr);

// False after an outcome that leaves no usable record database: the
// candidate gets the message and stays on the home screen.
bool provisionLetsListOpen(ProvisionOutcome outcome);
