/*
 * Does the file work beneath the record database: checks a database file and its tables, brings
 * its schema up to date, finds out why it cannot be written, and places copies and the version
 * marker. On Unix, copies and markers both go through placeFilePrivately(), which fills a
 * temporary file beside the target, flushes it and renames it over the target, so the target is
 * either the old file or the whole new one. The other platforms get their own versions of these
 * functions in the #else branch. The temporary names start with copyLeftoverPrefix(), by which
 * removeCopyLeftovers() finds what an interrupted copy left. Copy steps are reported to one shared
 * hook.
 */
#include "store/recorddatabasefiles.h"

#include "platform/boundedfile.h"
#include "store/privateconnection.h"
#include "store/recorddatabase.h"
#include "store/recorddatabaseerror.h"
#include "store/recordschema.h"
#include "store/recordworkstop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <cerrno>
#include <functional>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// Built on the first call and kept until the program ends, so the reference stays valid for
// callers.
const QStringList &requiredBankTables()
{
    static const QStringList tables = RecordSchema::tableNames();
    return tables;
}

// Returns an empty text when nothing is wrong, else the first problem found, in words for the
// candidate. With an empty `tables` only the file and its opening are tested.
QString databaseFileProblem(const QString &path, const QString &passPhrase, const QStringList &tables,
                            DatabaseCheck mode)
{
    const QFileInfo info(path);
    // Asked before SQLite is, because a connection opened for writing would create a missing file
    // instead of failing.
    if (!info.exists())
        return QStringLiteral("文件不存在");
    if (!info.isFile())
        return QStringLiteral("不是一个文件");
    // SQLite takes a file of zero bytes for a new, empty database and opens it without an error,
    // so it has to be caught here.
    if (info.size() == 0)
        return QStringLiteral("文件是空的");

    QString problem;
    PrivateConnection check(QStringLiteral("check"), path, passPhrase,
                            mode == DatabaseCheck::ReadOnly ? QStringLiteral("QSQLITE_OPEN_READONLY")
                                                            : QString());
    RecordWorkStop::makeInterruptible(check.db());
    if (!check.open()) {
        problem = recordFailureText(classifyRecordError(check.db().lastError()));
    } else if (!tables.isEmpty()) {
        QSet<QString> present;
        QSqlQuery query(check.db());
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral("select name from sqlite_master where type = 'table'"))) {
            problem = recordFailureText(classifyRecordError(query.lastError()));
        } else {
            while (query.next())
                present.insert(query.value(0).toString());
            QStringList missing;
            // All the missing tables are gathered, in the order of `tables`, so one message names
            // them all. The names are compared with their case, unlike in SQL.
            for (const QString &table : tables) {
                if (!present.contains(table))
                    missing << table;
            }
            if (!missing.isEmpty())
                problem = QStringLiteral("缺少数据表 %1").arg(missing.join(QStringLiteral(", ")));
        }
    }
    return problem;
}

namespace {

// Runs `change` on a connection of its own to `path`; false, with why in
// `error`, when the file cannot be opened or `change` fails.
bool changeDatabaseSchema(const QString &path, const QString &passPhrase, QString *error,
                          const std::function<bool(QSqlDatabase &db, QStringList *failures)> &change)
{
    PrivateConnection connection(QStringLiteral("indexes"), path, passPhrase);
    RecordWorkStop::makeInterruptible(connection.db());
    if (!connection.open()) {
        if (error)
            *error = connection.db().lastError().text();
        return false;
    }
    QStringList failures;
    const bool changed = change(connection.db(), &failures);
    // A step with nothing to report leaves an empty text. Without this, {"", "a", ""} would be
    // joined as "; a; " instead of "a".
    failures.removeAll(QString());
    // Written on success too, so an earlier text in `error` does not survive the call.
    if (error)
        *error = failures.join(QStringLiteral("; "));
    return changed;
}

} // namespace

bool updateDatabaseSchema(const QString &path, const QString &passPhrase, QString *error)
{
    return changeDatabaseSchema(path, passPhrase, error, [](QSqlDatabase &db, QStringList *failures) {
        // The old ones go first, so the new ones can take their pages.
        QString dropped;
        QString tables;
        QString made;
        // Each result is kept in a variable first: joined directly with &&, a failed step would
        // skip the later ones, and their errors would go unreported.
        const bool allDropped = RecordSchema::dropRetiredIndexes(db, &dropped);
        const bool allTables = RecordSchema::addMissingTables(db, &tables);
        const bool allMade = RecordSchema::addMissingIndexes(db, &made);
        *failures << dropped << tables << made;
        return allDropped && allTables && allMade;
    });
}

// Runs the table step of updateDatabaseSchema() alone, without its steps for indexes.
bool addMissingRecordTables(const QString &path, const QString &passPhrase, QString *error)
{
    return changeDatabaseSchema(path, passPhrase, error, [](QSqlDatabase &db, QStringList *failures) {
        QString tables;
        const bool all = RecordSchema::addMissingTables(db, &tables);
        *failures << tables;
        return all;
    });
}

RecordFailure recordFileWriteProblem(const QString &path)
{
#ifdef Q_OS_UNIX
    // SQLite says only that it could not open a file: the journal it makes
    // beside the records, or the records themselves. The records are asked
    // without opening them (a close() of any descriptor of the file would
    // drop every lock the process holds on it, SQLite's too); the journal
    // is tried as a write would, with a new file beside them.
    const QByteArray records = QFile::encodeName(path);
    struct stat status = {};
    if (::stat(records.constData(), &status) != 0)
        return errno == ENOENT ? RecordFailure::Unavailable : classifyFileErrno(errno);
    if (S_ISDIR(status.st_mode))
        return classifyFileErrno(EISDIR);
    // access() also reports a read-only file system (EROFS), which permission bits do not show; it
    // and EACCES both end as ReadOnly.
    if (::access(records.constData(), W_OK) != 0)
        return classifyFileErrno(errno);
    const QFileInfo info(path);
    // For "/data/user.db" this is "/data/.user.db.write-check-XXXXXX"; mkostemp() replaces the six
    // X in place, so `name` then holds the real name to unlink.
    const QByteArray probe = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()
                                               + QStringLiteral(".write-check-XXXXXX"));
    QByteArray name = probe;
    const int made = ::mkostemp(name.data(), O_CLOEXEC);
    // Making the file needs write permission on the folder and room for an entry, so a full disk
    // or a locked folder shows here even when the records themselves are writable.
    if (made < 0)
        return classifyFileErrno(errno);
    ::close(made);
    ::unlink(name.constData());
    return RecordFailure::None;
#else
    // Only attributes are asked here and no file is tried, so a full disk still gives None.
    const QFileInfo info(path);
    if (!info.exists())
        return RecordFailure::Unavailable;
    if (!info.isWritable() || !QFileInfo(info.absolutePath()).isWritable())
        return RecordFailure::ReadOnly;
    return RecordFailure::None;
#endif
}

namespace {

// One hook serves all copies and is read without a lock; set it while no copy is running.
std::function<void(CopyStep, const QString &)> g_copyStepHook;

void reachedCopyStep(CopyStep step, const QString &target)
{
    if (g_copyStepHook)
        g_copyStepHook(step, target);
}

} // namespace

void setCopyStepHook(std::function<void(CopyStep, const QString &target)> hook)
{
    g_copyStepHook = std::move(hook);
}

// "/data/user.db" gives "/data/.user.db.copy-". The temporary file must lie in the target's own
// folder, since rename() cannot cross file systems.
QString copyLeftoverPrefix(const QString &target)
{
    const QFileInfo info(target);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".copy-");
}

#ifdef Q_OS_UNIX

namespace {

void setError(int *error, int value)
{
    if (error)
        *error = value;
}

// Makes a rename or a new file in `folder` survive a crash.
void syncFolder(const QString &folder)
{
    // A failure is not reported: the callers have already renamed the file into place, and it can
    // be used either way.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// write() may take only part of the data: of 65536 bytes with 40000 written, the loop goes on with
// the other 25536. On failure errno is left for the caller to read.
bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A write of nothing sets no errno; ENOSPC gives the caller a reason, and returning keeps
        // the loop from spinning.
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

} // namespace

// An existing folder is accepted with the permissions it has. Only the last folder of the path is
// made with mode 0700; missing parents get the usual ones.
bool makeUserOnlyFolder(const QString &folder, int *error)
{
    setError(error, 0);
    if (QFileInfo(folder).isDir())
        return true;
    const QString parent = QFileInfo(folder).absolutePath();
    if (!QDir().mkpath(parent)) {
        // mkpath() does not promise to set errno, so EACCES stands in when it is 0.
        setError(error, errno ? errno : EACCES);
        return false;
    }
    // EEXIST is no failure, as another process may have made the folder since the test above. The
    // final isDir() tells a folder from a file of that name.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) {
        setError(error, errno);
        return false;
    }
    return QFileInfo(folder).isDir();
}

// fsync() flushes what any descriptor wrote to the file, so opening it for reading is enough. The
// close() drops this process's locks on the file, so no SQLite connection of the process should be
// using it.
bool syncFile(const QString &path, int *error)
{
    setError(error, 0);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        setError(error, errno);
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    if (!synced)
        setError(error, errno);
    ::close(fd);
    return synced;
}

// Both paths must be on one file system, or rename() fails with EXDEV. An existing `to` is
// replaced in one step. The contents of `from` are not flushed here; syncFile() does that and
// belongs before this call.
bool replaceFileAtomically(const QString &from, const QString &to, int *error)
{
    setError(error, 0);
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        setError(error, errno);
        return false;
    }
    syncFolder(QFileInfo(to).absolutePath());
    return true;
}

namespace {

// A private file made beside `target` (".<name>.copy-XXXXXX", mode 0600) and
// written by `fill`, flushed to the disk, then renamed over `target` once
// `beforePlacing` agreed. Any failure removes it and leaves `target` as it
// was, with the errno of the failed step in `error`.
bool placeFilePrivately(const QString &target, const std::function<bool(int fd, int *error)> &fill,
                        const std::function<bool(int *error)> &beforePlacing, int *error)
{
    setError(error, 0);
    const QFileInfo info(target);
    // Not const: mkostemp() writes the final name into it, and the rename and the unlink below use
    // that name.
    QByteArray temp = QFile::encodeName(copyLeftoverPrefix(target) + QStringLiteral("XXXXXX"));
    const int out = ::mkostemp(temp.data(), O_CLOEXEC); // mode 0600
    if (out < 0) {
        setError(error, errno);
        return false;
    }
    reachedCopyStep(CopyStep::Started, target);
    int failure = 0;
    bool ok = fill(out, &failure);
    if (ok) {
        reachedCopyStep(CopyStep::Written, target);
        // Must come before the rename: otherwise a crash could leave the target's name on a file
        // whose contents never reached the disk.
        if (::fsync(out) != 0) {
            ok = false;
            failure = errno;
        }
    }
    // close() runs whatever happened before and may report a late write error. After an earlier
    // failure its result is ignored, so the first errno is kept.
    if (::close(out) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    // Runs on the finished, flushed and closed file, so it may open it by name; returning false
    // still leaves the target untouched.
    if (ok && beforePlacing)
        ok = beforePlacing(&failure);
    if (ok)
        reachedCopyStep(CopyStep::Placing, target);
    if (ok && ::rename(temp.constData(), QFile::encodeName(target).constData()) != 0) {
        ok = false;
        failure = errno;
    }
    if (!ok) {
        ::unlink(temp.constData());
        // A callback may refuse without naming an errno; EIO then makes sure that a false result
        // comes with a nonzero error.
        setError(error, failure ? failure : EIO);
        return false;
    }
    syncFolder(info.absolutePath());
    reachedCopyStep(CopyStep::Placed, target);
    return true;
}

} // namespace

bool copyFilePrivately(const QString &source, const QString &target, int *error,
                       const std::function<bool(int *error)> &beforePlacing)
{
    setError(error, 0);
    // Closing this descriptor later drops the process's locks on `source`, so the source should
    // not be a database that the process has open.
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        setError(error, errno);
        return false;
    }
    const auto copy = [in, &target](int out, int *failure) {
        QByteArray buffer(1 << 16, Qt::Uninitialized);
        bool first = true;
        for (;;) {
            // Asked before each block of 64 KiB (1 << 16), so a large copy ends soon after a stop
            // is requested. classifyFileErrno() has no case for ECANCELED and would call it Other,
            // so a caller that treats a stop differently must test for it first.
            if (RecordWorkStop::isRequested()) {
                *failure = ECANCELED;
                return false;
            }
            const ssize_t got = ::read(in, buffer.data(), size_t(buffer.size()));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 || (got > 0 && !writeAll(out, buffer.constData(), got))) {
                *failure = errno;
                return false;
            }
            // End of the source. An empty source also succeeds, without the Writing step being
            // reached.
            if (got == 0)
                return true;
            // Reported once, after the first block is written, when the temporary file holds only
            // part of a larger source.
            if (first)
                reachedCopyStep(CopyStep::Writing, target);
            first = false;
        }
    };
    const bool copied = placeFilePrivately(target, copy, beforePlacing, error);
    ::close(in);
    return copied;
}

bool writeVersionMarker(const QString &path, const QString &digits, int *error)
{
    const QByteArray bytes = digits.toUtf8();
    // The marker is placed like a copy, so a reader finds the old digits or the new ones, never
    // half of them. "103" is stored as three bytes without a line end.
    return placeFilePrivately(
        path,
        [&bytes](int out, int *failure) {
            if (writeAll(out, bytes.constData(), bytes.size()))
                return true;
            *failure = errno;
            return false;
        },
        {}, error);
}

bool isCopyLeftoverName(const QString &target, const QString &fileName)
{
    // mkostemp's end: exactly six letters or digits after the prefix, in
    // the prefix's own case. Anything else beside the records is the
    // candidate's.
    const QString prefix = QFileInfo(copyLeftoverPrefix(target)).fileName();
    // For "user.db", ".user.db.copy-a1B2c3" passes; ".user.db.copy-a1B2c" is one character short
    // and ".user.db.copy-a1B2c_" fails in the loop below.
    if (fileName.size() != prefix.size() + 6 || !fileName.startsWith(prefix, Qt::CaseSensitive))
        return false;
    for (int i = prefix.size(); i < fileName.size(); ++i) {
        // Plain ASCII ranges, because QChar::isLetterOrNumber() would also accept letters of other
        // scripts, which mkostemp() does not produce.
        const ushort c = fileName.at(i).unicode();
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// The temporary file of a copy still under way to the same target matches too, so call this only
// when none is running.
void removeCopyLeftovers(const QString &target)
{
    const QFileInfo prefix(copyLeftoverPrefix(target));
    const QDir folder = prefix.absoluteDir();
    // Only regular files with the very names the copies make: never a
    // folder, a link, the target itself, nor a file of the candidate's
    // whose name merely looks alike.
    QDir::Filters filters =
        QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks | QDir::CaseSensitive;
    // The pattern only narrows the list; isCopyLeftoverName() decides. Hidden is needed because
    // the names begin with a dot.
    for (const QString &left : folder.entryList({prefix.fileName() + QLatin1Char('*')}, filters)) {
        if (!isCopyLeftoverName(target, left))
            continue;
        const QByteArray path = QFile::encodeName(folder.filePath(left));
        struct stat info = {};
        // lstat() looks at the entry itself, so a link put there since the listing is not followed
        // and not removed.
        if (::lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode))
            ::unlink(path.constData());
    }
}

#else

bool syncFile(const QString &path, int *error)
{
    if (error)
        *error = 0;
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.flush();
}

bool makeUserOnlyFolder(const QString &folder, int *error)
{
    if (error)
        *error = 0;
    return QDir().mkpath(folder);
}

bool replaceFileAtomically(const QString &from, const QString &to, int *error)
{
    if (error)
        *error = 0;
    // QFile::rename() refuses a name that exists, so a stale ".old" has to go before `to` can be
    // moved aside.
    QFile::remove(to + QStringLiteral(".old"));
    if (QFile::exists(to) && !QFile::rename(to, to + QStringLiteral(".old")))
        return false;
    if (!QFile::rename(from, to)) {
        // The new file could not be moved in, so the one set aside gets its name back.
        QFile::rename(to + QStringLiteral(".old"), to);
        return false;
    }
    QFile::remove(to + QStringLiteral(".old"));
    return true;
}

bool copyFilePrivately(const QString &source, const QString &target, int *error,
                       const std::function<bool(int *error)> &beforePlacing)
{
    if (error)
        *error = 0;
    // The ending is fixed at "0", so there is one possible leftover per target. It is removed
    // first because QFile::copy() does not overwrite.
    const QString temp = copyLeftoverPrefix(target) + QStringLiteral("0");
    QFile::remove(temp);
    if (!QFile::copy(source, temp))
        return false;
    // QFile::copy() carries over the source's permissions; a read-only source would otherwise give
    // a read-only copy.
    QFile::setPermissions(temp, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if ((beforePlacing && !beforePlacing(error)) || !replaceFileAtomically(temp, target, error)) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

bool writeVersionMarker(const QString &path, const QString &digits, int *error)
{
    if (error)
        *error = 0;
    // QSaveFile writes to a temporary file and replaces `path` only in commit(), so each earlier
    // return leaves the old marker in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = digits.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool isCopyLeftoverName(const QString &target, const QString &fileName)
{
    return fileName == QFileInfo(copyLeftoverPrefix(target) + QStringLiteral("0")).fileName();
}

void removeCopyLeftovers(const QString &target)
{
    QFile::remove(copyLeftoverPrefix(target) + QStringLiteral("0"));
}

#endif

VersionMarker readVersionMarker(const QString &path)
{
    VersionMarker marker;
    // A marker is a few bytes; anything large is not one.
    const BoundedFile::Result file = BoundedFile::read(path, 256);
    // Missing, unreadable and irregular files return the marker in its initial state, while a file
    // that is too large counts as holding no version.
    switch (file.status) {
    case BoundedFile::Status::Missing:
    case BoundedFile::Status::Unreadable:
    case BoundedFile::Status::NotRegular: return marker;
    case BoundedFile::Status::TooLarge: marker.state = VersionMarker::State::NotAVersion; return marker;
    case BoundedFile::Status::Read: break;
    }
    // Set before the tests, so that every early return below means "read, but not a version".
    // isOlderThan() answers true for that, which leads to a migration.
    marker.state = VersionMarker::State::NotAVersion;
    const QString text = QString::fromUtf8(file.bytes).trimmed();
    // trimmed() has already taken a line end off the text, so one found here means several lines.
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
        return marker;
    const QString digits = versionDigits(text);
    // An empty file ends here, and so does a text such as "V.", of which versionDigits() leaves
    // nothing.
    if (digits.isEmpty())
        return marker;
    // "V1.0.3" has become "103" and passes; "V1.0.3-2" has become "103-2" and fails at the hyphen.
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return marker;
    }
    marker.state = VersionMarker::State::Version;
    marker.digits = digits;
    return marker;
}

// A marker that could not be read is never older, so it gives no ground for a migration; one
// without a version always is. Otherwise "102" is older than "103", and equal digits are not
// older.
bool VersionMarker::isOlderThan(const QString &currentDigits) const
{
    switch (state) {
    case State::Unreadable: return false;
    case State::NotAVersion: return true;
    case State::Version: break;
    }
    // Compared as text, as the marker always was.
    return digits < currentDigits;
}
