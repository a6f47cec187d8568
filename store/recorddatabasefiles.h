#pragma once

#include "store/recorddatabaseerror.h"

#include <QString>
#include <QStringList>

#include <functional>

// The files behind the records: checks of a database file before it is
// used, private copies that appear at their place whole or not at all, the
// record folder, and the version marker.

// The tables the screens read; a shipped bank without one of them is not
// copied.
const QStringList &requiredBankTables();

enum class DatabaseCheck {
    ReadOnly,  // a file the program never writes (the shipped bank)
    ReadWrite, // the record database: a transaction a crash left
               // unfinished is rolled back by SQLite on open, as any
               // screen's open would
};

// Opens `path` with `passPhrase` on a connection of its own and, when
// `tables` is not empty, checks that each of them exists. Returns an empty
// text when the file is usable, else why not, in the candidate's words
// (missing, empty, damaged or not matching the pass phrase, a table
// missing). Nothing of the candidate's is written to the file.
QString databaseFileProblem(const QString &path, const QString &passPhrase,
                            const QStringList &tables = QStringList(),
                            DatabaseCheck mode = DatabaseCheck::ReadOnly);

// Drops the indexes of earlier versions the database at `path` still has
// and gives it the tables of the candidate's own records and the indexes of
// RecordSchema it lacks (see RecordSchema::dropRetiredIndexes,
// addMissingTables and addMissingIndexes), on a connection of its own, each
// on its own. False, with every failure in `error`, when any could not be;
// the file is as usable as before.
bool updateDatabaseSchema(const QString &path, const QString &passPhrase, QString *error = nullptr);

// Only the tables of the candidate's own records the database at `path`
// lacks (RecordSchema::addMissingTables), as above: for records that are
// otherwise left as they are.
bool addMissingRecordTables(const QString &path, const QString &passPhrase, QString *error = nullptr);

// Why a write to the record file at `path` could not open what it needs:
// the file itself, or a new file beside it (SQLite's journal), tried as a
// write would (classifyFileErrno); None when both can be written. A write
// refused as "unable to open" gets its cause here: a read-only folder, a
// full disk, a missing file.
RecordFailure recordFileWriteProblem(const QString &path);

// Creates `folder` (and missing parents) with the last level for the owner
// only (0700). An existing folder is left as it is. errno in `error` on
// failure.
bool makeUserOnlyFolder(const QString &folder, int *error = nullptr);

// Copies `source` into a new file beside `target` that only the owner can
// read and write (0600), flushes it to disk and renames it over `target`.
// `beforePlacing`, when given, runs once the copy is whole on the disk,
// just before the rename: what must be in place before the copy is (its
// version marker); a false from it, with its errno, fails the copy. On
// failure the temporary file is removed, `target` is as it was, and the
// errno of the failed step is in `error` (ECANCELED when the program ends
// meanwhile, RecordWorkStop). A process killed meanwhile leaves the
// temporary file: removeCopyLeftovers(target) takes it.
bool copyFilePrivately(const QString &source, const QString &target, int *error = nullptr,
                       const std::function<bool(int *error)> &beforePlacing = {});

// Where the copies for `target` are made: <folder>/.<name>.copy- and a
// random end.
QString copyLeftoverPrefix(const QString &target);

// Whether `fileName` (no folder) is exactly a name the copies for `target`
// make: the prefix of copyLeftoverPrefix, in its case, and the six letters
// or digits of the temporary file's template.
bool isCopyLeftoverName(const QString &target, const QString &fileName);

// Removes what copies for `target` (copyFilePrivately, writeVersionMarker)
// left when their process ended halfway: regular files with exactly those
// names, nothing else. Only while nothing else makes one: under the record
// folder's lock.
void removeCopyLeftovers(const QString &target);

// The steps of every private copy (copyFilePrivately, writeVersionMarker),
// for tests that stop the process at one; the hook runs on the copying
// thread.
enum class CopyStep {
    Started, // the temporary file made beside the target, nothing in it
    Writing, // its first piece written
    Written, // all of it written
    Placing, // on the disk, about to be renamed (after `beforePlacing`)
    Placed,  // renamed over the target
};
void setCopyStepHook(std::function<void(CopyStep, const QString &target)> hook);

// Flushes what was written to the file at `path` to the disk. errno in
// `error` on failure.
bool syncFile(const QString &path, int *error = nullptr);

// Renames `from` over `to` in one step and flushes the folder entry.
bool replaceFileAtomically(const QString &from, const QString &to, int *error = nullptr);

// What the marker file says.
struct VersionMarker
{
    enum class State {
        Unreadable,  // missing, unreadable, or not a regular file
        NotAVersion, // a file, but not exactly one version (empty, several
                     // lines, anything but digits after removing "V" and
                     // ".", or far too long)
        Version,     // `digits` holds it ("V1.0.3" or "103" read as "103")
    };
    State state = State::Unreadable;
    QString digits;

    // Whether the records need a migration for `currentDigits`: a version
    // that sorts before it as text, or a marker that is not a version (it
    // cannot vouch for the records). Never for an unreadable marker.
    bool isOlderThan(const QString &currentDigits) const;
};

VersionMarker readVersionMarker(const QString &path);

// Writes `digits` without a line end through a private copy as
// copyFilePrivately makes them, so that a full disk leaves the old marker
// rather than an empty one. False, with the errno in `error`, when any step
// failed.
bool writeVersionMarker(const QString &path, const QString &digits, int *error = nullptr);
