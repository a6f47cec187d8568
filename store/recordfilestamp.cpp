#include "store/recordfilestamp.h"

#include "platform/sqlitecipherdriver.h"
#include "store/appconfig.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlDatabase>

#include <atomic>
#include <deque>
#include <sys/stat.h>

namespace {

// Covers the first page of every page size SQLCipher 3 and 4 use by default.
constexpr int kFirstPageBytes = 4096;

struct FollowedFile
{
    bool known = false;
    QString path;
    RecordFileStamp stamp;
    quint64 outsideChanges = 0;
    quint64 replacedSeen = 0; // g_replaced when last looked at
};

// Calls of noteReplaced(), from any thread.
std::atomic<quint64> g_replaced{0};

// The latest own changes; the first one kept is number `firstKept`.
constexpr int kKeptChanges = 4096;
struct ChangeRecord
{
    std::deque<OwnRecordChange> kept;
    quint64 firstKept = 0;
};

ChangeRecord &changeRecord()
{
    static ChangeRecord record;
    return record;
}

FollowedFile &followed()
{
    static FollowedFile file;
    return file;
}

// Guards the two records above.
QMutex &stateMutex()
{
    static QMutex mutex;
    return mutex;
}

// Own writes under way on this thread: the outermost one looks at the file.
thread_local int ownWriteDepth = 0;

// outsideChanges() with stateMutex() held. An own write under way on another
// thread that has committed shows here as a change: counting it is only a
// read too many, while the file it shows is followed from here on.
quint64 outsideChangesLocked(const QString &path)
{
    FollowedFile &file = followed();
    RecordFileStamp now = RecordFileStamp::of(path);
    const quint64 replaced = g_replaced.load();
    if (!file.known || file.path != path || file.stamp != now || file.replacedSeen != replaced) {
        ++file.outsideChanges;
        file.known = true;
        file.path = path;
        file.stamp = std::move(now);
        file.replacedSeen = replaced;
    }
    return file.outsideChanges;
}

// What other connections committed to the file `db` is open on, as it
// tells now (SqliteCipherDriver::dataVersion); none when it cannot tell.
std::optional<qint64> othersCommitted(QSqlDatabase &db)
{
    auto *driver = qobject_cast<SqliteCipherDriver *>(db.driver());
    qint64 version = 0;
    if (!driver || !driver->dataVersion(&version))
        return std::nullopt;
    return version;
}

} // namespace

RecordFileStamp RecordFileStamp::of(const QString &path)
{
    RecordFileStamp stamp;
    if (path.isEmpty())
        return stamp;
    // Never opened here: a close() of a descriptor of the file would drop
    // the locks the process holds on it. Its first page comes through
    // SQLite's file layer, which keeps them.
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return stamp;
    stamp.exists = true;
    stamp.device = quint64(info.st_dev);
    stamp.inode = quint64(info.st_ino);
    stamp.size = qint64(info.st_size);
    stamp.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.firstPage = SqliteCipherDriver::readFileStart(path, kFirstPageBytes);
    return stamp;
}

bool RecordFileStamp::operator==(const RecordFileStamp &other) const
{
    return exists == other.exists && device == other.device && inode == other.inode && size == other.size
           && modifiedNs == other.modifiedNs && firstPage == other.firstPage;
}

namespace RecordFileChanges {

quint64 outsideChanges(const QString &path)
{
    const QMutexLocker lock(&stateMutex());
    return outsideChangesLocked(path);
}

void noteReplaced()
{
    ++g_replaced;
}

void noteOwnChange(const OwnRecordChange &change)
{
    const QMutexLocker lock(&stateMutex());
    ChangeRecord &record = changeRecord();
    record.kept.push_back(change);
    if (int(record.kept.size()) > kKeptChanges) {
        record.kept.pop_front();
        ++record.firstKept;
    }
}

namespace {

quint64 ownChangeCountLocked()
{
    const ChangeRecord &record = changeRecord();
    return record.firstKept + record.kept.size();
}

} // namespace

quint64 ownChangeCount()
{
    const QMutexLocker lock(&stateMutex());
    return ownChangeCountLocked();
}

bool ownChangesSince(quint64 count, QVector<OwnRecordChange> *changes)
{
    changes->clear();
    const QMutexLocker lock(&stateMutex());
    const ChangeRecord &record = changeRecord();
    if (count < record.firstKept || count > ownChangeCountLocked())
        return false;
    for (auto it = record.kept.begin() + qint64(count - record.firstKept); it != record.kept.end(); ++it)
        changes->append(*it);
    return true;
}

} // namespace RecordFileChanges

OwnRecordWrite::OwnRecordWrite()
    : OwnRecordWrite(AppConfig::database, AppConfig::recordDbPath)
{
}

OwnRecordWrite::OwnRecordWrite(QSqlDatabase &db, const QString &path)
    : db(db)
    , path(path)
{
    outermost = ownWriteDepth++ == 0;
    if (!outermost)
        return;
    // First what the others committed, then the file: a commit between the
    // two shows in the file, and one after both in the mark.
    othersBefore = othersCommitted(db);
    const QMutexLocker lock(&stateMutex());
    // A change from outside before this write still counts as one.
    outsideChangesLocked(path);
}

OwnRecordWrite::~OwnRecordWrite()
{
    --ownWriteDepth;
    if (!outermost)
        return;
    const QMutexLocker lock(&stateMutex());
    // The file as this write left it, then what the others committed: a
    // commit of theirs after the write, before or after the file was
    // looked at, shows in the mark.
    RecordFileStamp now = RecordFileStamp::of(path);
    const std::optional<qint64> othersAfter = othersCommitted(db);
    FollowedFile &file = followed();
    file.path = path;
    file.stamp = std::move(now);
    // Another connection committed while this write waited for the file
    // or was made (another program that held it), or no one can tell: what
    // was kept of the file is read again.
    if (!othersBefore || !othersAfter || *othersBefore != *othersAfter)
        ++file.outsideChanges;
}
