#pragma once

#include <QByteArray>
#include <QString>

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

// Tells the program's own writes to the record file from other changes (a
// file put in its place, another program), so that what the program keeps
// from an earlier read can follow its own writes and is read again after
// the others. GUI thread, like the record connection.
namespace RecordFileChanges {

// A count that moves whenever the file at `path` was changed since the last
// call other than by the program's own writes (OwnRecordWrite), or `path`
// names another file than last time.
quint64 outsideChanges(const QString &path);

} // namespace RecordFileChanges

// Marks one of the program's own writes to AppConfig::recordDbPath, from
// before it is made to after it ended (nested ones end with the outermost:
// a transaction's writes with its commit).
class OwnRecordWrite
{
public:
    OwnRecordWrite();
    ~OwnRecordWrite();
    OwnRecordWrite(const OwnRecordWrite &) = delete;
    OwnRecordWrite &operator=(const OwnRecordWrite &) = delete;
};
