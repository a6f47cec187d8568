#pragma once

#include <QString>

#include <functional>

class QSqlDatabase;

// Carries the candidate's records from the record database into a fresh
// copy of the shipped database after a program update:
//
// - the answer state of every question (PersonalAnswer, CostTime, Collect,
//   Answered, Note, Wrong, Time of TestContext and TestContext_R/_W/_M), by
//   AnswerId;
// - TestKind, Choice, TestDate and Score of the papers, by TestId, as the
//   texts they were stored as;
// - Status of the practice sets, by TestId;
// - the candidate's own words and sentences ("自定义" rows of Dictionary_Us
//   and Juziben) and the deletion marks of built-in words (by name), so
//   that built-in rows are never doubled by a migration;
// - the word drill's marks of the built-in words (Dictionary.Biaoji), by
//   name; a word the new bank no longer has is dropped;
// - the essays being written (EssayDraft), by TestId.
//
// The fresh copy also gets the indexes of RecordSchema that the shipped
// database lacks (a bank built by an older builder).
//
// The whole run holds the record folder's lock, so two processes never
// migrate at once. Everything is read first; any read failure ends the
// migration. The fresh copy (and nothing an interrupted run left beside it)
// is written beside the record database on a connection of its own in one
// checked transaction, then opened again and checked; only then is the
// shared connection released, the old file made the backup and the new one
// renamed into place, each in one step. A process killed at any point
// leaves either the old or the new database complete, and a failed
// migration leaves the old file byte-identical.
class RecordMigration
{
public:
    // Points of no return a test can stop at (the hook runs after each).
    enum class Step {
        Read,     // everything read from the record database
        Copied,   // shipped database copied beside it
        Writing,  // records written into the copy, not yet committed
        Written,  // records written and committed into the copy
        Checked,  // the copy opened again and checked
        BackedUp, // old file kept as a backup
        Replaced, // copy renamed over the record database
    };

    RecordMigration(const QString &recordPath, const QString &shippedPath, const QString &passPhrase);

    // Runs the migration; true when the new database is in place.
    bool run();

    // Why run() failed (for the debug output; never holds the pass phrase).
    QString errorString() const { return m_error; }

    // Called after each step (tests stop the process there).
    void setStepHook(std::function<void(Step)> hook) { m_hook = std::move(hook); }

    // Where the new database is built and where the old one is kept.
    static QString newFilePath(const QString &recordPath);    // <record>.new
    static QString backupFilePath(const QString &recordPath); // <record>.bak

    // Removes what an interrupted run left beside the records at
    // `recordPath`: the new file being built (and its journal), its copy's
    // temporary file, and the old file's pending second link (<record>.bak.new).
    // Never the records or the backup. Only under the record folder's lock.
    static void removeLeftovers(const QString &recordPath);

private:
    struct Records;
    bool readRecords(Records &records);
    bool writeRecords(const QString &path, const Records &records);
    bool checkNewDatabase(const QString &newPath);
    // Every table the screens read is in `db` (`what` names it for errors).
    bool checkTables(QSqlDatabase &db, const QString &what);
    bool replaceRecordFile(const QString &newPath);
    bool fail(const QString &text);
    void reached(Step step);

    QString m_recordPath;
    QString m_shippedPath;
    QString m_passPhrase;
    QString m_error;
    std::function<void(Step)> m_hook;
};

// The program's migration on AppConfig's paths and pass phrase. Returns
// true only when the records were carried over; the caller then moves the
// version marker forward.
bool migrateRecordDatabase();
