#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <optional>

class QSqlDatabase;

// One state of a record file as the disk shows it: which file it is (device
// and inode), its size and modification time, and the bytes of its first
// page. Every commit rewrites that page (SQLite's change counter, and
// SQLCipher a fresh IV), so a change within one tick of the file clock
// still shows.
struct RecordFileStamp
{
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    QByteArray firstPage;

    // The stamp of the file at `path` now; `exists` false when it cannot be
    // read.
    static RecordFileStamp of(const QString &path);

    bool operator==(const RecordFileStamp &other) const;
    bool operator!=(const RecordFileStamp &other) const { return !(*this == other); }
};

// One of the program's own writes to the records: the rows of `table`
// whose `keyColumn` holds `key`, and which of their columns it wrote. An
// empty `columns` means whole rows (an insert or a delete); an empty
// `keyColumn` means rows the write does not name.
struct OwnRecordChange
{
    QString table;
    QString keyColumn;
    QVariant key;
    QStringList columns;
};

// Tells the program's own writes to the record file from other changes (a
// file put in its place, another program), so that what the program keeps
// from an earlier read can follow its own writes and is read again after
// the others. It also keeps one record of what the own writes changed,
// which any store that keeps figures reads. Any thread.
namespace RecordFileChanges {

// A count that moves whenever the file at `path` was changed since the last
// call other than by the program's own writes (OwnRecordWrite), or `path`
// names another file than last time, or noteReplaced() was called.
quint64 outsideChanges(const QString &path);

// The records were made anew (a first copy, a migration) or changed in a
// way no stamp has to show: whatever was kept from them is read again.
// Any thread.
void noteReplaced();

// Adds a write of the program's own to the record of changes (the writes
// of recorddatabase.h do so).
void noteOwnChange(const OwnRecordChange &change);

// How many own changes were noted so far; a reader keeps it with what it
// read.
quint64 ownChangeCount();

// The own changes noted since ownChangeCount() gave `count`, oldest first.
// False when some of them are no longer kept (the record holds the latest
// few thousand): then whatever was kept is read again.
bool ownChangesSince(quint64 count, QVector<OwnRecordChange> *changes);

} // namespace RecordFileChanges

// Marks one of the program's own writes to a record file, on the
// connection that makes it, from before it is made to after it ended
// (nested ones on one thread end with the outermost: a transaction's
// writes with its commit). What another connection commits meanwhile (a
// program that held the file while this write waited) is told apart by
// SQLite on the write's own connection (PRAGMA data_version, looked at as
// the write begins and once it has ended) and counts as a change from
// outside; so does a write where that cannot be told. Any thread.
class OwnRecordWrite
{
public:
    // On the shared connection (AppConfig::database, opened) to
    // AppConfig::recordDbPath.
    OwnRecordWrite();
    // On `db`, a connection of the caller's own to the record file at
    // `path`, opened (a thread other than the GUI thread names the file it
    // writes, read there from AppConfig).
    OwnRecordWrite(QSqlDatabase &db, const QString &path);
    ~OwnRecordWrite();
    OwnRecordWrite(const OwnRecordWrite &) = delete;
    OwnRecordWrite &operator=(const OwnRecordWrite &) = delete;

private:
    QSqlDatabase &db;
    const QString path;
    bool outermost = false;
    // What other connections had committed as the write began; none when
    // it could not be told.
    std::optional<qint64> othersBefore;
};
