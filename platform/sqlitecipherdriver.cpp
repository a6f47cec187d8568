/*
 * Implements a Qt SQL driver on the sqlite3 C interface with SQLCipher's keying. open() parses the
 * options, classifies the file by its first bytes, then creates, converts or opens it; a key is
 * proved by reading the schema with it. Handles stay local to open() until finishOpen() takes one
 * over, and its failures leave through failOpen(). Derived keys are shared by all connections
 * through a locked cache, while the choice to wait for a held file belongs to the thread. Results
 * enlist with the driver, so that close() can release their statements before the handle goes.
 */
#include "platform/sqlitecipherdriver.h"

#include "platform/cryptoondemand.h"
#include "platform/sqlitecipherresult.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryFile>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <sqlite3.h>

namespace {

// An encrypted file starts with its salt, which is as long as the header of a plain file. One read
// of this size therefore serves both tests in inspectFile().
const int kSaltSize = 16;
const int kKeySize = 32;
const int kDefaultBusyTimeoutMs = 5000;
// Pasted into SQL without quotes by exportDatabase(), so it must stay a plain identifier.
const char kExportSchema[] = "zelk_export";

// Counts for the whole process: deriveKey() adds one, and so does openAndVerify() when it hands
// SQLCipher a pass phrase instead of a raw key.
std::atomic<int> g_keyDerivations{0};

// Whether connections used on this thread wait for a file another program
// holds (SqliteCipherDriver::setWaitsForHeldFile).
thread_local bool t_waitsForHeldFile = true;

// A test's, run where a wait for a held file begins (any thread).
QMutex g_heldFileWaitHookLock;
std::function<void()> g_heldFileWaitHook;

// Copies the hook under the lock and calls it after the lock is released. A hook may therefore
// call setHeldFileWaitHook() itself without a deadlock, and one that is replaced meanwhile stays
// alive until its call ends.
void heldFileWaitBegins()
{
    std::function<void()> hook;
    {
        const QMutexLocker locked(&g_heldFileWaitHookLock);
        hook = g_heldFileWaitHook;
    }
    if (hook)
        hook();
}

// SQLite's own wait for a held file (what sqlite3_busy_timeout installs),
// asking the thread's switch first. `limit` is the wait in milliseconds.
int waitForHeldFile(void *limit, int count)
{
    // Zero tells SQLite to give up, and the statement ends as SQLITE_BUSY. The switch is read at
    // each call, so it acts on connections opened before it was changed.
    if (!t_waitsForHeldFile)
        return 0;
    // SQLite counts from 0 for each new wait, so the hook runs once per wait and not once per
    // retry.
    if (count == 0)
        heldFileWaitBegins();
    static const int delays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    // Each entry is the sum of the delays before it: totals[3] = 1 + 2 + 5 = 8. Change both tables
    // together. Past the end the last delay repeats, so count 13 has already waited 228 + 100 * 2
    // = 428 ms.
    static const int totals[] = {0, 1, 3, 8, 18, 33, 53, 78, 103, 128, 178, 228};
    const int last = int(sizeof(delays) / sizeof(delays[0])) - 1;
    const int timeoutMs = int(reinterpret_cast<std::intptr_t>(limit));
    int delay = delays[std::min(count, last)];
    const int prior = count <= last ? totals[count] : totals[last] + delay * (count - last);
    // Cuts the last sleep to what is left. With a limit of 5000, count 58 has waited 4928 ms and
    // sleeps 72 instead of 100; count 59 computes 5028, the rest is negative and the wait ends.
    if (prior + delay > timeoutMs) {
        delay = timeoutMs - prior;
        if (delay <= 0)
            return 0;
    }
    sqlite3_sleep(delay);
    return 1;
}

// The limit travels inside the pointer argument itself, so nothing has to outlive this call. A
// connection has one busy handler, and each call replaces the former one; with 0 a held file fails
// at once.
void setBusyWait(sqlite3 *db, int timeoutMs)
{
    if (timeoutMs > 0)
        sqlite3_busy_handler(db, waitForHeldFile, reinterpret_cast<void *>(std::intptr_t(timeoutMs)));
    else
        sqlite3_busy_handler(db, nullptr, nullptr);
}

// Overwrites the bytes before letting go of them. detach() comes first because QByteArray shares
// its buffer between copies: without it the cleansing would also zero the bytes of another holder,
// such as a key still in the cache.
void wipe(QByteArray &secret)
{
    if (!secret.isEmpty()) {
        secret.detach();
        OPENSSL_cleanse(secret.data(), size_t(secret.size()));
    }
    secret.clear();
}

// Holds secret bytes and wipes them when it goes out of scope.
struct SecretBytes
{
    QByteArray bytes;
    SecretBytes() = default;
    explicit SecretBytes(QByteArray b)
        : bytes(std::move(b))
    {
    }
    ~SecretBytes() { wipe(bytes); }
    // Not copyable, so that one object answers for the wiping of its bytes.
    SecretBytes(const SecretBytes &) = delete;
    SecretBytes &operator=(const SecretBytes &) = delete;
};

// What parseOptions() found. open() tests `error` before it uses the other fields or looks at the
// file.
struct ConnectOptions
{
    bool create = false;
    bool createKey = false;
    bool removeKey = false;
    bool readOnly = false;
    int busyTimeoutMs = kDefaultBusyTimeoutMs;
    QString error;
};

// Reads "NAME=value;NAME" text, ignoring blanks and empty parts: " QSQLITE_BUSY_TIMEOUT = 200 ; ;
// SQLITECIPHER_CREATE" gives 200 ms and create. The switches count by their presence, whatever
// value follows them. An unknown name is an error, so that a misspelt option does not quietly open
// with the defaults. Parsing goes on after an error, and the last one found is reported.
ConnectOptions parseOptions(const QString &text)
{
    ConnectOptions o;
    const QStringList parts = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &raw : parts) {
        const QString part = raw.trimmed();
        if (part.isEmpty())
            continue;
        const int eq = part.indexOf(QLatin1Char('='));
        const QString name = (eq < 0 ? part : part.left(eq)).trimmed();
        const QString value = eq < 0 ? QString() : part.mid(eq + 1).trimmed();
        if (name == QLatin1String("SQLITECIPHER_CREATE")) {
            o.create = true;
        } else if (name == QLatin1String("QSQLITE_CREATE_KEY")) {
            o.createKey = true;
        } else if (name == QLatin1String("QSQLITE_REMOVE_KEY")) {
            o.removeKey = true;
        } else if (name == QLatin1String("QSQLITE_OPEN_READONLY")) {
            o.readOnly = true;
        } else if (name == QLatin1String("QSQLITE_BUSY_TIMEOUT")) {
            bool ok = false;
            const int ms = value.toInt(&ok);
            if (!ok || ms < 0)
                o.error = QStringLiteral("Invalid value \"%1\" for the connect option QSQLITE_BUSY_TIMEOUT")
                              .arg(value);
            else
                o.busyTimeoutMs = ms;
        } else {
            o.error = QStringLiteral("Unknown connect option \"%1\"").arg(name);
        }
    }
    if (o.createKey && o.removeKey)
        o.error = QStringLiteral("QSQLITE_CREATE_KEY and QSQLITE_REMOVE_KEY exclude each other");
    // Creating and converting write to the file. open() relies on this check: its creating branch
    // uses the read-write flags without looking at readOnly.
    if (o.readOnly && (o.createKey || o.removeKey || o.create))
        o.error = QStringLiteral("QSQLITE_OPEN_READONLY cannot be combined with creating or converting");
    return o;
}

// Plain is known from the header alone. Other may be encrypted, damaged or no database at all;
// just an attempt to open it can tell.
enum class FileKind { Missing, Empty, Plain, Other };

struct FileState
{
    FileKind kind = FileKind::Missing;
    qint64 size = 0;
    // Stays empty when fewer than kSaltSize bytes could be read; openExisting() then leaves the
    // key derivation to SQLCipher.
    QByteArray salt; // first bytes of a file that is not plain SQLite
};

const QByteArray &plainHeader()
{
    // The length is given because the sixteenth byte is a NUL, which a constructor working on C
    // strings would drop.
    static const QByteArray header("SQLite format 3\0", 16);
    return header;
}

// Sorts the file by size and first bytes, without a key. One that exists but cannot be read comes
// out as Other with no salt, so the open that follows reports the reason.
FileState inspectFile(const QString &path)
{
    FileState state;
    QFileInfo info(path);
    if (!info.exists())
        return state;
    state.size = info.size();
    if (state.size == 0) {
        state.kind = FileKind::Empty;
        return state;
    }
    // Not with a file of its own: the file may be one the process holds
    // locks on, through another connection.
    const QByteArray head = SqliteCipherDriver::readFileStart(path, kSaltSize);
    if (head == plainHeader()) {
        state.kind = FileKind::Plain;
    } else {
        state.kind = FileKind::Other;
        if (head.size() == kSaltSize)
            state.salt = head;
    }
    return state;
}

// SQLite's message of the last failure on `db`. A held file that was not
// waited for says so: the debug output tells a wait from a failure at once.
QString sqliteMessage(sqlite3 *db)
{
    if (!db)
        return QString();
    QString message = QString::fromUtf8(sqlite3_errmsg(db));
    // The mask reduces an extended result code to its primary one, for example 517 & 0xff = 5,
    // which is SQLITE_BUSY.
    if (!t_waitsForHeldFile && (sqlite3_errcode(db) & 0xff) == SQLITE_BUSY)
        message += QLatin1String(" (not waited for)");
    return message;
}

// What SQLCipher would do with a pass phrase, done here so that the derived
// key can be kept and reused on the next open of the same file.
struct KdfDefaults
{
    // Stays false when the library's version or iteration count does not fit. openExisting() then
    // hands over the pass phrase itself, which costs a derivation at each open.
    bool usable = false;
    int iterations = 0;
};

// First column of the first row, or empty when the statement fails or has no row. The text is
// copied before sqlite3_finalize(), which ends the life of the column's pointer.
QByteArray pragmaText(sqlite3 *db, const char *sql)
{
    QByteArray out;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
        out = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    }
    sqlite3_finalize(stmt);
    return out;
}

// Asks the library once per process, through a throwaway in-memory database; threads that come at
// the same time wait for the first. A failure is remembered as well. The handle is closed whatever
// the outcome, since a failed sqlite3_open_v2() can leave one behind.
const KdfDefaults &kdfDefaults()
{
    static KdfDefaults defaults;
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            const QByteArray version = pragmaText(db, "PRAGMA cipher_version");
            const int iterations = pragmaText(db, "PRAGMA cipher_default_kdf_iter").toInt();
            // Version 3 derives with PBKDF2-HMAC-SHA1 into a 256-bit key.
            if (version.startsWith("3.") && iterations > 0) {
                defaults.usable = true;
                defaults.iterations = iterations;
            }
        }
        sqlite3_close(db);
    });
    return defaults;
}

// Returns an empty array on failure, which the caller has to test. Hash, iterations, salt and key
// length must equal what SQLCipher uses, or the result will not open the file. SHA-1 yields 20
// bytes, so a 32-byte key takes two blocks, each with the full number of iterations.
QByteArray deriveKey(const QByteArray &passPhrase, const QByteArray &salt, int iterations)
{
    ++g_keyDerivations;
    QByteArray key(kKeySize, '\0');
    if (PKCS5_PBKDF2_HMAC(passPhrase.constData(), passPhrase.size(),
                          reinterpret_cast<const unsigned char *>(salt.constData()), salt.size(), iterations,
                          EVP_sha1(), key.size(), reinterpret_cast<unsigned char *>(key.data()))
        != 1) {
        wipe(key);
    }
    return key;
}

// Builds the literal x'<key><salt>' that SQLCipher takes as a ready key. For 32 key bytes and 16
// salt bytes it is 2 + 64 + 32 + 1 = 99 characters, exactly what is reserved, so the appends do
// not move the buffer and leave key digits behind in freed memory. The caller wipes the returned
// text.
QByteArray rawKeySpec(const QByteArray &key, const QByteArray &salt)
{
    QByteArray hexKey = key.toHex();
    QByteArray spec;
    spec.reserve(3 + hexKey.size() + 2 * salt.size());
    spec.append("x'").append(hexKey).append(salt.toHex()).append('\'');
    wipe(hexKey);
    return spec;
}

// Derived keys, held in memory for the life of the process. A key follows
// from the pass phrase and the file's salt alone, so one derivation serves
// every file with that salt: the record database, the copy it was made
// from, a migration's new file before and after its rename. The pass phrase
// itself is not kept: entries are matched by a salted hash of it.
class KeyCache
{
public:
    // The hash includes random bytes drawn anew in each process, so a tag means nothing outside
    // it. Tags are 32 bytes long, so tag + salt is an unambiguous key for the map.
    static QByteArray passTag(const QByteArray &passPhrase)
    {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(pepper());
        hash.addData(passPhrase);
        return hash.result();
    }

    // Empty when nothing is stored. The result shares its buffer with the entry; the caller may
    // still wipe it, because wipe() detaches first.
    static QByteArray lookup(const QByteArray &tag, const QByteArray &salt)
    {
        QMutexLocker lock(&mutex());
        const auto it = entries().constFind(tag + salt);
        return it == entries().constEnd() ? QByteArray() : it->key;
    }

    // Wipes a key already stored under the same tag and salt before replacing it. The detach gives
    // the entry a buffer of its own, apart from the one the caller wipes.
    static void store(const QByteArray &tag, const QByteArray &salt, const QByteArray &key)
    {
        QMutexLocker lock(&mutex());
        Entry &e = entries()[tag + salt];
        wipe(e.key);
        e.key = key;
        e.key.detach();
    }

    // Drops a key that did not open its file, so that the next open does not try it again. An
    // absent entry is no error.
    static void forget(const QByteArray &tag, const QByteArray &salt)
    {
        QMutexLocker lock(&mutex());
        auto it = entries().find(tag + salt);
        if (it != entries().end()) {
            wipe(it->key);
            entries().erase(it);
        }
    }

private:
    struct Entry
    {
        QByteArray key;
    };
    static QMutex &mutex()
    {
        static QMutex m;
        return m;
    }
    struct Store
    {
        QHash<QByteArray, Entry> map;
        // Runs when the static store is destroyed at the normal end of the program, so the keys
        // are wiped before their memory is released.
        ~Store()
        {
            for (Entry &e : map)
                wipe(e.key);
        }
    };
    // Does not lock: the caller must hold mutex() for as long as it uses the map or an iterator
    // into it.
    static QHash<QByteArray, Entry> &entries()
    {
        static Store store;
        return store.map;
    }
    static const QByteArray &pepper()
    {
        static const QByteArray p = [] {
            QByteArray b(32, '\0');
            // Eight 32-bit numbers fill the 32 bytes; both counts must change together. The
            // generator is the operating system's.
            QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(b.data()), 8);
            return b;
        }();
        return p;
    }
};

// On success `db` is open and belongs to the caller. On failure it is null, and `rc` and `detail`
// tell why.
struct OpenAttempt
{
    sqlite3 *db = nullptr;
    int rc = SQLITE_OK;
    QString detail;
};

// sqlite3_key() accepts a wrong key without complaint, because no page has been read yet. Counting
// the schema's rows forces the first page to be read and decrypted, so a wrong key shows here, as
// SQLITE_NOTADB. A row or a finished statement both become SQLITE_OK.
int verifyReadable(sqlite3 *db)
{
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW || rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return rc;
}

using StopCheck = bool (*)();

// A progress handler's: `check` points to a connection's StopCheck.
int stopWhenAsked(void *check)
{
    // The check is looked up through the pointer at each call, so the variable it points to must
    // live as long as the handler stays installed. Returning 1 makes SQLite end the statement with
    // SQLITE_INTERRUPT.
    const StopCheck stop = *static_cast<const StopCheck *>(check);
    return stop && stop() ? 1 : 0;
}

// While *stop (when given) says so, statements on `db` end as interrupted.
// Often enough that a long one (an index over a large table) ends within
// milliseconds; rare enough to cost nothing.
void installStopCheck(sqlite3 *db, const StopCheck *stop)
{
    // The 1000 counts steps of SQLite's virtual machine between two calls, not milliseconds. The
    // other branch also takes away a handler installed earlier.
    if (stop && *stop)
        sqlite3_progress_handler(db, 1000, stopWhenAsked, const_cast<StopCheck *>(stop));
    else
        sqlite3_progress_handler(db, 0, nullptr, nullptr);
}

// Opens the file, applies the key (when given) and reads the schema. On
// failure the handle is closed again. `stop`: see installStopCheck (the
// schema of a large file is read here already).
OpenAttempt openAndVerify(const QString &path, int flags, const QByteArray &key, int busyTimeoutMs,
                          const StopCheck *stop = nullptr)
{
    OpenAttempt a;
    a.rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &a.db, flags, nullptr);
    if (a.rc == SQLITE_OK) {
        // These three come before the key and the first read, since that read is where a held file
        // or a large schema is met. The key in turn must be set before anything is read from the
        // file.
        sqlite3_extended_result_codes(a.db, 1);
        setBusyWait(a.db, busyTimeoutMs);
        installStopCheck(a.db, stop);
        if (!key.isEmpty()) {
            // Anything but a raw key makes SQLCipher derive one.
            if (!key.startsWith("x'"))
                ++g_keyDerivations;
            a.rc = sqlite3_key(a.db, key.constData(), key.size());
        }
        if (a.rc == SQLITE_OK)
            a.rc = verifyReadable(a.db);
    }
    if (a.rc != SQLITE_OK) {
        // The message belongs to the handle, so it is fetched before the close. A failed
        // sqlite3_open_v2() usually leaves a handle too, and it is released here as well.
        a.detail = sqliteMessage(a.db);
        sqlite3_close(a.db);
        a.db = nullptr;
    }
    return a;
}

// `ok` tells a stored 0 from a failed read, which also returns 0.
qint64 pragmaInt(sqlite3 *db, const char *sql, bool *ok)
{
    sqlite3_stmt *stmt = nullptr;
    qint64 value = 0;
    *ok = false;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
        value = sqlite3_column_int64(stmt, 0);
        *ok = true;
    }
    sqlite3_finalize(stmt);
    return value;
}

// A file cut short past its first page still shows a readable schema; its
// size no longer matches the page count recorded in the header.
bool sizeMatchesPages(sqlite3 *db, const QString &path)
{
    // With a write-ahead log, committed pages may still be in the "-wal" file and missing from the
    // main one, so the sizes cannot be compared.
    if (QFileInfo::exists(path + QStringLiteral("-wal")))
        return true;
    bool ok1 = false;
    bool ok2 = false;
    const qint64 pages = pragmaInt(db, "PRAGMA page_count", &ok1);
    const qint64 pageSize = pragmaInt(db, "PRAGMA page_size", &ok2);
    if (!ok1 || !ok2 || pageSize <= 0)
        return false;
    // Ten pages of 4096 bytes need 40960 bytes: a file of 40000 fails, a longer one passes.
    return QFileInfo(path).size() >= pages * pageSize;
}

bool execSql(sqlite3 *db, const char *sql, QString *detail)
{
    char *message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    // For a held file the text comes from sqliteMessage(), which can add that nobody waited.
    // `detail` is left alone on success, and sqlite3_free() accepts the null message some failures
    // leave.
    if (rc != SQLITE_OK) {
        *detail = message && (rc & 0xff) != SQLITE_BUSY ? QString::fromUtf8(message) : sqliteMessage(db);
        sqlite3_free(message);
        return false;
    }
    return true;
}

// Copies the whole database into target, encrypted with key (plain when key is
// empty), and carries user_version over.
bool exportDatabase(sqlite3 *db, const QString &target, const QByteArray &key, QString *detail)
{
    bool ok = false;
    const qint64 userVersion = pragmaInt(db, "PRAGMA main.user_version", &ok);
    if (!ok) {
        *detail = sqliteMessage(db);
        return false;
    }
    sqlite3_stmt *attach = nullptr;
    // Path and key are bound, so quotes in them need no escaping. The KEY clause is present even
    // for a plain target: without it SQLCipher would encrypt the target with the main database's
    // key. An empty QByteArray still has a non-null constData(), so an empty text is bound and not
    // NULL.
    const QByteArray attachSql = QByteArray("ATTACH DATABASE ?1 AS ") + kExportSchema + " KEY ?2";
    int rc = sqlite3_prepare_v2(db, attachSql.constData(), -1, &attach, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray targetName = QFile::encodeName(target);
        sqlite3_bind_text(attach, 1, targetName.constData(), targetName.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(attach, 2, key.constData(), key.size(), SQLITE_TRANSIENT);
        rc = sqlite3_step(attach);
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    sqlite3_finalize(attach);
    if (rc != SQLITE_OK) {
        *detail = sqliteMessage(db);
        return false;
    }
    const QByteArray exportSql = QByteArray("SELECT sqlcipher_export('") + kExportSchema + "')";
    const QByteArray versionSql =
        QByteArray("PRAGMA ") + kExportSchema + ".user_version = " + QByteArray::number(userVersion);
    bool done = execSql(db, exportSql.constData(), detail) && execSql(db, versionSql.constData(), detail);
    QString detachDetail;
    const QByteArray detachSql = QByteArray("DETACH DATABASE ") + kExportSchema;
    // Detaches after a failed export too. A failure here is reported just when the steps before it
    // went well, so the first cause is not overwritten.
    if (!execSql(db, detachSql.constData(), &detachDetail) && done) {
        *detail = detachDetail;
        done = false;
    }
    return done;
}

// The results are ignored on purpose: the side files usually do not exist.
void removeFileAndJournals(const QString &path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
}

// Either `db` is set and belongs to the caller, or `text` says what went wrong and `detail` may
// add SQLite's own words.
struct OpenOutcome
{
    sqlite3 *db = nullptr;
    QString text;
    QString detail;
};

// Turns a result code into a message. The mask folds extended codes, for example 267 & 0xff = 11,
// SQLITE_CORRUPT. A wrong key and a file that is no database both give SQLITE_NOTADB, so from
// there on the wording depends on the pass phrase and the file's header.
QString describeUnreadable(const FileState &file, bool withPassPhrase, int rc)
{
    const int primary = rc & 0xff;
    if (primary == SQLITE_CORRUPT)
        return QStringLiteral("The database file is truncated or damaged");
    if (primary != SQLITE_NOTADB)
        return QStringLiteral("Unable to read the database file");
    if (withPassPhrase) {
        if (file.kind == FileKind::Plain)
            return QStringLiteral("A pass phrase was given, but the database file is not encrypted");
        return QStringLiteral("Wrong pass phrase, or the file is not an encrypted database");
    }
    if (file.kind == FileKind::Plain)
        return QStringLiteral("The database file is damaged");
    return QStringLiteral("The database file is encrypted and needs a pass phrase, or it is not a database");
}

// Opens an existing, non-empty database file and checks the pass phrase. For
// an encrypted file the derived key is taken from the cache when it fits, and
// otherwise derived once here and remembered.
OpenOutcome openExisting(const QString &path, const FileState &file, int flags, const QByteArray &passPhrase,
                         int busyTimeoutMs, const StopCheck *stop = nullptr)
{
    OpenOutcome out;
    // Refused without opening: the header already shows that no key can fit.
    if (!passPhrase.isEmpty() && file.kind == FileKind::Plain) {
        out.text = describeUnreadable(file, true, SQLITE_NOTADB);
        return out;
    }
    OpenAttempt a;
    const KdfDefaults &kdf = kdfDefaults();
    // Deriving here needs the complete salt and known defaults. In the other branch SQLCipher
    // derives from the pass phrase, or, when that is empty, the file is opened without a key.
    if (!passPhrase.isEmpty() && file.kind == FileKind::Other && file.salt.size() == kSaltSize
        && kdf.usable) {
        const QByteArray tag = KeyCache::passTag(passPhrase);
        SecretBytes cached(KeyCache::lookup(tag, file.salt));
        bool opened = false;
        if (!cached.bytes.isEmpty()) {
            SecretBytes spec(rawKeySpec(cached.bytes, file.salt));
            a = openAndVerify(path, flags, spec.bytes, busyTimeoutMs, stop);
            opened = a.db != nullptr;
            // A file another connection holds says nothing of the key: it
            // stays, and no other is derived for the same wait.
            if (!opened && (a.rc & 0xff) == SQLITE_BUSY) {
                out.text = describeUnreadable(file, true, a.rc);
                out.detail = a.detail;
                return out;
            }
            // Any failure but a held file casts doubt on the cached key. It is dropped and derived
            // afresh below, and that second attempt decides what is reported.
            if (!opened)
                KeyCache::forget(tag, file.salt);
        }
        if (!opened) {
            SecretBytes derived(deriveKey(passPhrase, file.salt, kdf.iterations));
            if (derived.bytes.isEmpty()) {
                out.text = QStringLiteral("Unable to derive the database key");
                return out;
            }
            SecretBytes spec(rawKeySpec(derived.bytes, file.salt));
            a = openAndVerify(path, flags, spec.bytes, busyTimeoutMs, stop);
            // Stored only after it has opened the file, so a wrong pass phrase leaves nothing in
            // the cache.
            if (a.db)
                KeyCache::store(tag, file.salt, derived.bytes);
        }
    } else {
        a = openAndVerify(path, flags, passPhrase, busyTimeoutMs, stop);
    }
    if (!a.db) {
        out.text = describeUnreadable(file, !passPhrase.isEmpty(), a.rc);
        out.detail = a.detail;
        return out;
    }
    if (!sizeMatchesPages(a.db, path)) {
        sqlite3_close(a.db);
        out.text = QStringLiteral("The database file is truncated or damaged");
        return out;
    }
    out.db = a.db;
    return out;
}

// Writes the open database to a temporary file beside it, encrypted with key
// (plain when empty), and renames that over the original only when all went
// well. Closes db in every case.
bool convertFile(sqlite3 *db, const QString &path, const QByteArray &key, QString *text, QString *detail)
{
    const QFileInfo info(path);
    // In the same folder, because a rename can replace a file in one step only within one file
    // system. Qt fills in the X's: "a.db" becomes something like ".a.db.convert-k3Fq9Z".
    QTemporaryFile temp(info.absolutePath() + QStringLiteral("/.") + info.fileName()
                        + QStringLiteral(".convert-XXXXXX"));
    // After the rename the temporary name no longer belongs to this function. The failure paths
    // below remove the file themselves, together with its journals.
    temp.setAutoRemove(false);
    if (!temp.open()) {
        sqlite3_close(db);
        *text = QStringLiteral("Unable to create a temporary file beside the database");
        *detail = temp.errorString();
        return false;
    }
    const QString tempPath = temp.fileName();
    // Leaves an empty file under a reserved name, which ATTACH accepts as a new database.
    temp.close();

    const bool exported = exportDatabase(db, tempPath, key, detail);
    sqlite3_close(db);
    if (!exported) {
        removeFileAndJournals(tempPath);
        *text = QStringLiteral("Unable to convert the database; the file was left unchanged");
        return false;
    }
    // QTemporaryFile creates its file for the owner alone; the original's permissions are carried
    // over before it takes that place.
    QFile::setPermissions(tempPath, QFile::permissions(path));
    // std::rename() replaces an existing file on POSIX systems, whereas QFile::rename() refuses
    // when the target exists.
    if (std::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(path).constData()) != 0) {
        removeFileAndJournals(tempPath);
        *text = QStringLiteral("Unable to replace the database file; it was left unchanged");
        return false;
    }
    return true;
}

} // namespace

SqliteCipherDriver::SqliteCipherDriver(QObject *parent)
    : QSqlDriver(parent)
{
}

SqliteCipherDriver::~SqliteCipherDriver()
{
    // close() walks the list of results, so the list is emptied after it.
    close();
    results.clear();
}

int SqliteCipherDriver::keyDerivationCount()
{
    return g_keyDerivations.load();
}

// Reads through SQLite's own file layer. On POSIX systems closing any descriptor of a file drops
// the locks the process holds on it, so a QFile opened and closed here could take away another
// connection's lock. Gives fewer bytes for a shorter file and an empty array on failure.
QByteArray SqliteCipherDriver::readFileStart(const QString &path, int bytes)
{
    // This may be the first use of SQLite in the process, and the file layer is found only after
    // initialization.
    if (path.isEmpty() || bytes <= 0 || sqlite3_initialize() != SQLITE_OK)
        return QByteArray();
    sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
    if (!vfs)
        return QByteArray();
    // A database's name as SQLite passes it on: two NULs after it.
    QByteArray name = QFile::encodeName(path);
    name.append('\0').append('\0');
    auto *file = static_cast<sqlite3_file *>(sqlite3_malloc(vfs->szOsFile));
    if (!file)
        return QByteArray();
    // Leaves pMethods null if xOpen fails before setting it; the test before xClose depends on
    // that.
    std::memset(static_cast<void *>(file), 0, size_t(vfs->szOsFile));
    QByteArray start;
    int flags = 0;
    if (vfs->xOpen(vfs, name.constData(), file, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &flags)
        == SQLITE_OK) {
        sqlite3_int64 size = 0;
        if (file->pMethods->xFileSize(file, &size) == SQLITE_OK && size > 0) {
            // Asking for more than the file holds would make xRead report a short read as an
            // error. A 10-byte file asked for 16 bytes is therefore read with a length of 10.
            const int wanted = int(std::min<sqlite3_int64>(size, bytes));
            QByteArray read(wanted, Qt::Uninitialized);
            if (file->pMethods->xRead(file, read.data(), wanted, 0) == SQLITE_OK)
                start = read;
        }
    }
    // Kept open by SQLite while the process holds a lock on the file.
    if (file->pMethods)
        file->pMethods->xClose(file);
    sqlite3_free(file);
    return start;
}

bool SqliteCipherDriver::hasFeature(DriverFeature feature) const
{
    switch (feature) {
    case Transactions:
    case BLOB:
    case Unicode:
    case PreparedQueries:
    case PositionalPlaceholders:
    case LastInsertId:
    case SimpleLocking:
    case LowPrecisionNumbers:
    case FinishQuery: return true;
    // SQLite delivers rows one step at a time, so their number is not known beforehand.
    case QuerySize:
    case NamedPlaceholders: // Qt maps names onto positions for us
    case BatchOperations:
    case EventNotifications:
    case MultipleResultSets:
    case CancelQuery: return false;
    }
    return false;
}

// Returns false so that open() can leave with it in one statement. It closes just m_db: a handle
// still local to open() must be closed before this call. `code` lets a caller recognize the
// missing crypto library without comparing texts.
bool SqliteCipherDriver::failOpen(const QString &text, const QString &detail, const QString &code)
{
    if (m_db) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
    setOpen(false);
    setOpenError(true);
    setLastError(QSqlError(text, detail, QSqlError::ConnectionError, code));
    return false;
}

// From here the driver owns the handle, and close() releases it. The error of an earlier attempt
// is cleared.
bool SqliteCipherDriver::finishOpen(sqlite3 *db)
{
    m_db = db;
    setOpen(true);
    setOpenError(false);
    setLastError(QSqlError());
    return true;
}

bool SqliteCipherDriver::open(const QString &db, const QString &user, const QString &password,
                              const QString &host, int port, const QString &connOpts)
{
    Q_UNUSED(user)
    Q_UNUSED(host)
    Q_UNUSED(port)
    if (isOpen())
        close();

    const ConnectOptions options = parseOptions(connOpts);
    if (!options.error.isEmpty())
        return failOpen(options.error);
    // Kept because dataVersion() switches the wait off for a moment and needs the value to restore
    // it.
    m_busyTimeoutMs = options.busyTimeoutMs;
    if (db.isEmpty())
        return failOpen(QStringLiteral("No database file name was given"));
    // Before SQLCipher or the key handling below touch the library: without
    // it the open fails here, with nothing created or changed.
    const QString cryptoProblem = CryptoOnDemand::loadProblem();
    if (!cryptoProblem.isEmpty()) {
        return failOpen(QStringLiteral("The records need %1; install the package %2")
                            .arg(CryptoOnDemand::libraryName(), CryptoOnDemand::packageName()),
                        cryptoProblem, CryptoOnDemand::unavailableErrorCode());
    }

    // Wiped on every way out of this function, since it is a local object.
    SecretBytes pass(password.toUtf8());
    // No SQLITE_OPEN_CREATE here: a file that vanishes between the inspection and the open is then
    // an error, not a new empty database. FULLMUTEX makes SQLite serialize calls on the
    // connection.
    const int rwFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX;
    const int flags = options.readOnly ? (SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX) : rwFlags;

    // Handled before the inspection, because this name is not a path.
    if (db == QLatin1String(":memory:")) {
        if (options.createKey || options.removeKey)
            return failOpen(QStringLiteral("An in-memory database cannot be converted"));
        OpenAttempt a = openAndVerify(db, flags, pass.bytes, options.busyTimeoutMs);
        if (!a.db)
            return failOpen(QStringLiteral("Unable to open the in-memory database"), a.detail);
        return finishOpen(a.db);
    }

    const FileState file = inspectFile(db);
    const bool fresh = file.kind == FileKind::Missing || file.kind == FileKind::Empty;

    // A missing or empty file becomes a database only when creation is asked for and no conversion
    // is. In the other cases it falls through to the two refusals below.
    if (fresh && options.create && !options.createKey && !options.removeKey) {
        if (file.kind == FileKind::Missing && !QFileInfo(QFileInfo(db).absolutePath()).isDir())
            return failOpen(QStringLiteral("The folder for the database file does not exist: %1").arg(db));
        OpenAttempt a = openAndVerify(db, rwFlags | SQLITE_OPEN_CREATE, pass.bytes, options.busyTimeoutMs);
        QString detail = a.detail;
        // Write the first page now, so that the new file is a database (with
        // its salt) and not an empty file.
        if (a.db && !execSql(a.db, "PRAGMA user_version = 0", &detail)) {
            sqlite3_close(a.db);
            a.db = nullptr;
        }
        if (!a.db) {
            // An empty file that was there before stays; only one that this attempt may have
            // created is removed.
            if (file.kind == FileKind::Missing)
                removeFileAndJournals(db);
            return failOpen(QStringLiteral("Unable to create the database file %1").arg(db), detail);
        }
        return finishOpen(a.db);
    }

    if (file.kind == FileKind::Missing)
        return failOpen(QStringLiteral("The database file does not exist: %1").arg(db));
    if (file.kind == FileKind::Empty)
        return failOpen(QStringLiteral("The database file is empty: %1").arg(db));

    if (options.createKey || options.removeKey) {
        if (pass.bytes.isEmpty())
            return failOpen(QStringLiteral("Encrypting or decrypting a database needs a pass phrase"));
        const bool toEncrypted = options.createKey;
        // Already in the wanted state: leave the file alone and say so.
        if (!toEncrypted && file.kind == FileKind::Plain)
            return failOpen(QStringLiteral("The database is not encrypted; nothing was changed"));
        // The read-only probe serves the message alone: if the pass phrase opens the file, it is
        // already encrypted with it. Both outcomes are refusals.
        if (toEncrypted && file.kind != FileKind::Plain) {
            OpenOutcome probe =
                openExisting(db, file, SQLITE_OPEN_READONLY, pass.bytes, options.busyTimeoutMs);
            if (probe.db) {
                sqlite3_close(probe.db);
                return failOpen(QStringLiteral("The database is already encrypted; nothing was changed"));
            }
            return failOpen(QStringLiteral(
                                "The database file is not a plain database (already encrypted with "
                                "another pass phrase, or damaged); nothing was changed"),
                            probe.text);
        }
        // Opened with the key the file has now, none for encrypting and the pass phrase for
        // decrypting; convertFile() below gets the opposite one.
        OpenOutcome source =
            openExisting(db, file, flags, toEncrypted ? QByteArray() : pass.bytes, options.busyTimeoutMs);
        if (!source.db)
            return failOpen(source.text + QStringLiteral("; nothing was changed"), source.detail);
        QString text;
        QString detail;
        // source.db is closed by this call whether it succeeds or not, and must not be used
        // afterwards.
        if (!convertFile(source.db, db, toEncrypted ? pass.bytes : QByteArray(), &text, &detail))
            return failOpen(text, detail);
        // The file is inspected again because its header has changed; an encrypted one has a new
        // salt, which needs a derivation of its own. The original is already replaced here, so
        // these failures do not claim that nothing was changed.
        OpenOutcome result = openExisting(db, inspectFile(db), flags, toEncrypted ? pass.bytes : QByteArray(),
                                          options.busyTimeoutMs);
        if (!result.db)
            return failOpen(result.text, result.detail);
        return finishOpen(result.db);
    }

    // Passes the address of the member, not its value, so the handler sees a check that
    // setStopCheck() assigns later.
    OpenOutcome outcome = openExisting(db, file, flags, pass.bytes, options.busyTimeoutMs, &m_stop);
    if (!outcome.db)
        return failOpen(outcome.text, outcome.detail);
    return finishOpen(outcome.db);
}

// SQLite changes this number when another connection commits to the file. Values compare only
// within one connection, so a number from before a reopen says nothing. On a closed driver
// `version` is not touched; on a failed read it becomes 0.
bool SqliteCipherDriver::dataVersion(qint64 *version)
{
    if (!isOpen() || !m_db)
        return false;
    // A held file is not waited for: the caller takes "unknown" instead.
    setBusyWait(m_db, 0);
    bool read = false;
    *version = pragmaInt(m_db, "PRAGMA data_version", &read);
    setBusyWait(m_db, m_busyTimeoutMs);
    return read;
}

// Applies to the calling thread and to whatever connection it uses, not to one driver object.
void SqliteCipherDriver::setWaitsForHeldFile(bool wait)
{
    t_waitsForHeldFile = wait;
}

void SqliteCipherDriver::setHeldFileWaitHook(std::function<void()> begins)
{
    const QMutexLocker locked(&g_heldFileWaitHookLock);
    g_heldFileWaitHook = std::move(begins);
}

QString SqliteCipherDriver::messageOf(sqlite3 *db)
{
    return sqliteMessage(db);
}

// May be called before open(), which hands m_stop on when it opens an existing file, or on an open
// connection. Null takes the check away again.
void SqliteCipherDriver::setStopCheck(bool (*stop)())
{
    m_stop = stop;
    if (m_db)
        installStopCheck(m_db, &m_stop);
}

void SqliteCipherDriver::close()
{
    // Statements are finalized before the handle is closed. sqlite3_close_v2() would put off the
    // actual closing while one remained, and the file would stay open.
    for (SqliteCipherResult *r : qAsConst(results))
        r->releaseStatement();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    if (isOpen()) {
        setOpen(false);
        setOpenError(false);
    }
}

QSqlResult *SqliteCipherDriver::createResult() const
{
    return new SqliteCipherResult(this);
}

// The list does not own the results. A result has to be detached before it is destroyed, or
// close() would call into freed memory. Both functions are const because results get a const
// pointer to their driver.
void SqliteCipherDriver::attachResult(SqliteCipherResult *result) const
{
    results.append(result);
}

void SqliteCipherDriver::detachResult(SqliteCipherResult *result) const
{
    results.removeAll(result);
}

// On a closed driver it returns false and leaves the last error as it was.
bool SqliteCipherDriver::runSimple(const char *sql, const QString &what, QSqlError::ErrorType type)
{
    if (!isOpen() || !m_db)
        return false;
    QString detail;
    if (!execSql(m_db, sql, &detail)) {
        setLastError(QSqlError(what, detail, type));
        return false;
    }
    return true;
}

bool SqliteCipherDriver::beginTransaction()
{
    // A plain BEGIN takes no lock on the file yet. A file held by another program is therefore met
    // at the first statement that reads or writes, not here.
    return runSimple("BEGIN", QStringLiteral("Unable to begin the transaction"), QSqlError::TransactionError);
}

bool SqliteCipherDriver::insideTransaction() const
{
    // SQLite turns autocommit off while a transaction is open. Asking it also covers transactions
    // begun by plain SQL and those SQLite rolled back by itself after an error.
    return m_db && !sqlite3_get_autocommit(m_db);
}

bool SqliteCipherDriver::commitTransaction()
{
    return runSimple("COMMIT", QStringLiteral("Unable to commit the transaction"),
                     QSqlError::TransactionError);
}

bool SqliteCipherDriver::rollbackTransaction()
{
    return runSimple("ROLLBACK", QStringLiteral("Unable to roll the transaction back"),
                     QSqlError::TransactionError);
}

QStringList SqliteCipherDriver::tables(QSql::TableType type) const
{
    QStringList names;
    if (!isOpen() || !m_db)
        return names;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(m_db,
                           "SELECT name, type FROM sqlite_master WHERE type IN ('table', 'view') "
                           "ORDER BY name",
                           -1, &stmt, nullptr)
        != SQLITE_OK)
        return names;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        const bool isView =
            qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)), "view") == 0;
        const bool isSystem = name.startsWith(QLatin1String("sqlite_"));
        // With QSql::Tables alone, "sqlite_sequence" is left out as a system table; views are
        // judged by their kind and not by their name.
        if ((isView && (type & QSql::Views)) || (!isView && isSystem && (type & QSql::SystemTables))
            || (!isView && !isSystem && (type & QSql::Tables))) {
            names.append(name);
        }
    }
    sqlite3_finalize(stmt);
    // The schema table does not list itself, so it is added by hand.
    if (type & QSql::SystemTables)
        names.append(QStringLiteral("sqlite_master"));
    return names;
}

namespace {

struct ColumnInfo
{
    QString name;
    QString type;
    bool notNull = false;
    QVariant defaultValue;
    // 0 for a column outside the primary key, otherwise its position in the key, counted from 1.
    int primaryKeyOrder = 0;
};

// The name goes into the text as it is, so the caller must have quoted it. An unknown table has no
// rows and gives an empty list.
QVector<ColumnInfo> tableColumns(sqlite3 *db, const QString &escapedTable)
{
    QVector<ColumnInfo> columns;
    const QByteArray sql = QByteArray("PRAGMA table_info(") + escapedTable.toUtf8() + ')';
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        return columns;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ColumnInfo c;
        c.name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)));
        c.type = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2)));
        c.notNull = sqlite3_column_int(stmt, 3) != 0;
        // SQLite gives the default as SQL text, so DEFAULT 'x' arrives with its quotes. Without a
        // default the QVariant stays invalid.
        if (sqlite3_column_type(stmt, 4) != SQLITE_NULL)
            c.defaultValue = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 4)));
        c.primaryKeyOrder = sqlite3_column_int(stmt, 5);
        columns.append(c);
    }
    sqlite3_finalize(stmt);
    return columns;
}

// Looks for parts of the declared type, and the order of the tests decides. "FLOATING POINT"
// contains "int" and becomes LongLong, as in SQLite's own affinity rules. "DECIMAL(10,2)" matches
// nothing and becomes String.
QVariant::Type columnType(const QString &declared)
{
    const QString t = declared.toLower();
    if (t.contains(QLatin1String("int")))
        return QVariant::LongLong;
    if (t.contains(QLatin1String("blob")))
        return QVariant::ByteArray;
    if (t.contains(QLatin1String("real")) || t.contains(QLatin1String("floa"))
        || t.contains(QLatin1String("doub")) || t.contains(QLatin1String("numeric")))
        return QVariant::Double;
    if (t.contains(QLatin1String("bool")))
        return QVariant::Bool;
    return QVariant::String;
}

QSqlField fieldFor(const ColumnInfo &c, const QString &table)
{
    QSqlField f(c.name, columnType(c.type), table);
    f.setRequiredStatus(c.notNull ? QSqlField::Required : QSqlField::Optional);
    f.setDefaultValue(c.defaultValue);
    return f;
}

} // namespace

// A table that does not exist and a closed driver both give an empty record, without an error
// being set.
QSqlRecord SqliteCipherDriver::record(const QString &tableName) const
{
    QSqlRecord rec;
    if (!isOpen() || !m_db || tableName.isEmpty())
        return rec;
    const QString escaped = escapeIdentifier(tableName, TableName);
    for (const ColumnInfo &c : tableColumns(m_db, escaped))
        rec.append(fieldFor(c, tableName));
    return rec;
}

QSqlIndex SqliteCipherDriver::primaryIndex(const QString &tableName) const
{
    QSqlIndex index(tableName);
    if (!isOpen() || !m_db || tableName.isEmpty())
        return index;
    QVector<ColumnInfo> keyColumns;
    for (const ColumnInfo &c : tableColumns(m_db, escapeIdentifier(tableName, TableName))) {
        if (c.primaryKeyOrder > 0)
            keyColumns.append(c);
    }
    // The columns arrive in table order, but the index needs key order: for columns a, b with
    // PRIMARY KEY (b, a) the positions are 2 and 1, and the index lists b first.
    std::sort(keyColumns.begin(), keyColumns.end(),
              [](const ColumnInfo &a, const ColumnInfo &b) { return a.primaryKeyOrder < b.primaryKeyOrder; });
    for (const ColumnInfo &c : qAsConst(keyColumns))
        index.append(fieldFor(c, tableName));
    return index;
}

// Doubles inner quotes and adds outer ones: my"t becomes "my""t". A name already escaped is
// returned unchanged, so a second call does no harm. A dot is not split: main.t becomes the single
// name "main.t".
QString SqliteCipherDriver::escapeIdentifier(const QString &identifier, IdentifierType type) const
{
    if (identifier.isEmpty() || isIdentifierEscaped(identifier, type))
        return identifier;
    QString escaped = identifier;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// Must run before a connection of type "SQLITECIPHER" is added. Repeated calls do nothing, and Qt
// takes ownership of the creator object.
void registerSqliteCipherDriver()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QSqlDatabase::registerSqlDriver(QStringLiteral("SQLITECIPHER"),
                                        new QSqlDriverCreator<SqliteCipherDriver>);
    });
}
