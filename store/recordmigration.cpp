#include "store/recordmigration.h"

#include "platform/recordfolderlock.h"
#include "store/appconfig.h"
#include "store/privateconnection.h"
#include "store/recorddatabase.h"
#include "store/recorddatabasefiles.h"
#include "store/recordfilestamp.h"
#include "store/recordschema.h"
#include "store/recordworkstop.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVector>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const char kOwnCategory[] = "自定义";

// Tables whose rows the fresh copy already has: their candidate columns are
// written back by key. Names come only from here.
struct UpdatedTable
{
    const char *table;
    const char *key;
    QStringList columns;
};

const QVector<UpdatedTable> &updatedTables()
{
    static const QStringList answerState = {
        QStringLiteral("PersonalAnswer"), QStringLiteral("CostTime"), QStringLiteral("Collect"),
        QStringLiteral("Answered"),       QStringLiteral("Note"),     QStringLiteral("Wrong"),
        QStringLiteral("Time"),
    };
    static const QVector<UpdatedTable> tables = {
        {"Practice_M", "TestId", {QStringLiteral("Status")}},
        {"Practice_W", "TestId", {QStringLiteral("Status")}},
        {"Practice_R", "TestId", {QStringLiteral("Status")}},
        {"Test",
         "TestId",
         {QStringLiteral("TestKind"), QStringLiteral("TestDate"), QStringLiteral("Score"),
          QStringLiteral("Choice")}},
        {"TestContext", "AnswerId", answerState},
        {"TestContext_R", "AnswerId", answerState},
        {"TestContext_W", "AnswerId", answerState},
        {"TestContext_M", "AnswerId", answerState},
    };
    return tables;
}

// The candidate's own rows of the two books, inserted into the fresh copy.
struct BookTable
{
    const char *table;
    QStringList columns; // after Id
};

const BookTable &wordBook()
{
    static const BookTable book = {"Dictionary_Us",
                                   {QStringLiteral("Name"), QStringLiteral("Phonetic"),
                                    QStringLiteral("Paraphrasing"), QStringLiteral("Fenlei"),
                                    QStringLiteral("Biaoji"), QStringLiteral("Shanchu")}};
    return book;
}

const BookTable &sentenceBook()
{
    static const BookTable book = {"Juziben",
                                   {QStringLiteral("Name"), QStringLiteral("Phonetic"),
                                    QStringLiteral("Paraphrasing"), QStringLiteral("Fenlei")}};
    return book;
}

struct KeyedRow
{
    QVariant key;
    QVariantList values;
};

struct BookRow
{
    qint64 id = 0;
    QVariantList values;
};

// A connection of the migration's own, removed when it goes out of scope;
// its statements end early when the program ends.
class OwnConnection : public PrivateConnection
{
public:
    OwnConnection(const QString &purpose, const QString &path, const QString &passPhrase)
        : PrivateConnection(QStringLiteral("migration-%1").arg(purpose), path, passPhrase)
    {
        RecordWorkStop::makeInterruptible(db());
    }
};

QString columnList(const QStringList &columns)
{
    return columns.join(QStringLiteral(", "));
}

QString placeholders(int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

bool readRows(QSqlDatabase &db, const QString &sql, const QVariantList &values,
              const std::function<void(const QSqlQuery &)> &readRow, QString *error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        *error = query.lastError().text();
        return false;
    }
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        *error = query.lastError().text();
        return false;
    }
    while (query.next())
        readRow(query);
    if (query.lastError().isValid()) {
        *error = query.lastError().text();
        return false;
    }
    return true;
}

bool execBound(QSqlQuery &query, const QVariantList &values, QString *error)
{
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (!query.exec()) {
        *error = query.lastError().text();
        return false;
    }
    return true;
}

bool prepare(QSqlQuery &query, const QString &sql, QString *error)
{
    if (query.prepare(sql))
        return true;
    *error = query.lastError().text();
    return false;
}

// Whether both paths name one and the same file (two links to it).
bool sameFile(const QString &first, const QString &second)
{
#ifdef Q_OS_UNIX
    struct stat a = {};
    struct stat b = {};
    return ::lstat(QFile::encodeName(first).constData(), &a) == 0
           && ::lstat(QFile::encodeName(second).constData(), &b) == 0 && a.st_dev == b.st_dev
           && a.st_ino == b.st_ino;
#else
    Q_UNUSED(first)
    Q_UNUSED(second)
    return false;
#endif
}

// Removes the regular file at `path`, never a folder or a link.
void removeRegularFile(const QString &path)
{
    const QFileInfo info(path);
    if (info.isFile() && !info.isSymLink())
        QFile::remove(path);
}

// Where the old file waits, as a second link or a whole copy, before it
// becomes the backup in one rename.
QString pendingBackupPath(const QString &recordPath)
{
    return RecordMigration::backupFilePath(recordPath) + QLatin1String(".new");
}

} // namespace

struct RecordMigration::Records
{
    QVector<QVector<KeyedRow>> updated; // parallel to updatedTables()
    QVector<BookRow> ownWords;
    QVector<BookRow> ownSentences;
    // Built-in words the candidate deleted: Name, Fenlei, Shanchu.
    QVector<QVariantList> deletedBuiltInWords;
    // The drill's marks ("已掌握"): Name, Biaoji.
    QVector<QVariantList> drillMarks;
    // Essays being written: TestId, Essay, SecondsLeft.
    QVector<QVariantList> essayDrafts;
};

RecordMigration::RecordMigration(const QString &recordPath, const QString &shippedPath,
                                 const QString &passPhrase)
    : m_recordPath(recordPath)
    , m_shippedPath(shippedPath)
    , m_passPhrase(passPhrase)
{
}

QString RecordMigration::newFilePath(const QString &recordPath)
{
    return recordPath + QLatin1String(".new");
}

QString RecordMigration::backupFilePath(const QString &recordPath)
{
    return recordPath + QLatin1String(".bak");
}

void RecordMigration::removeLeftovers(const QString &recordPath)
{
    // Each is made and used only inside one run, which either renames it
    // into place or removes it; the records themselves and the backup are
    // never among them. The new file's journal goes with it, or SQLite
    // would play it into the next fresh copy.
    const QString newPath = newFilePath(recordPath);
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        removeRegularFile(newPath + QLatin1String(suffix));
    removeCopyLeftovers(newPath);
    // A second link to the old file (or a whole copy of it) that a run
    // killed before its rename left, or one the rename kept because the
    // backup was that very file already.
    const QString pending = pendingBackupPath(recordPath);
    removeRegularFile(pending);
    removeCopyLeftovers(pending);
}

bool RecordMigration::fail(const QString &text)
{
    m_error = text;
    qDebug() << "record migration failed:" << text;
    return false;
}

void RecordMigration::reached(Step step)
{
    if (m_hook)
        m_hook(step);
}

bool RecordMigration::run()
{
    qDebug() << "数据库更新";
    m_error.clear();
    const QString newPath = newFilePath(m_recordPath);
    const QFileInfo record(m_recordPath);

    // Never two at once: a second one would delete the first one's new
    // file under it, or migrate records that are already migrated.
    const RecordFolderLock lock(record.absolutePath(), RecordFolderLock::waitMs());
    if (lock.outcome() == RecordFolderLock::Outcome::Busy)
        return fail(QStringLiteral("the records are in use by another process"));

    // What an earlier, interrupted migration left: never the records.
    removeLeftovers(m_recordPath);

    Records records;
    if (!readRecords(records))
        return false;
    reached(Step::Read);

    int error = 0;
    if (!copyFilePrivately(m_shippedPath, newPath, &error))
        return fail(QStringLiteral("cannot copy the shipped database: %1")
                        .arg(QString::fromLocal8Bit(std::strerror(error))));
    qDebug() << "复制成功";
    reached(Step::Copied);

    if (!writeRecords(newPath, records)) {
        QFile::remove(newPath);
        return false;
    }
    reached(Step::Written);

    if (!checkNewDatabase(newPath)) {
        QFile::remove(newPath);
        return false;
    }
    reached(Step::Checked);
    // The old file stays in place as it is; the next entry starts over.
    if (RecordWorkStop::isRequested()) {
        QFile::remove(newPath);
        return fail(QStringLiteral("stopped: the program ends"));
    }

    if (!replaceRecordFile(newPath)) {
        QFile::remove(newPath);
        return false;
    }
    RecordFileChanges::noteReplaced(); // what was kept is of the old file
    reached(Step::Replaced);
    return true;
}

bool RecordMigration::readRecords(Records &records)
{
    // Read-write, so that a transaction a crash left unfinished is rolled
    // back before anything is read; nothing is written here.
    OwnConnection source(QStringLiteral("read"), m_recordPath, m_passPhrase);
    if (!source.db().open())
        return fail(QStringLiteral("connect failed1: %1").arg(source.db().lastError().text()));

    QString error;
    for (const UpdatedTable &table : updatedTables()) {
        QVector<KeyedRow> rows;
        const int width = table.columns.size();
        const QString sql =
            QStringLiteral("select %1, %2 from %3 order by rowid")
                .arg(QLatin1String(table.key), columnList(table.columns), QLatin1String(table.table));
        const bool read = readRows(
            source.db(), sql, {},
            [&rows, width](const QSqlQuery &q) {
                KeyedRow row;
                row.key = q.value(0);
                row.values.reserve(width);
                for (int i = 1; i <= width; ++i)
                    row.values << q.value(i);
                rows << row;
            },
            &error);
        if (!read)
            return fail(QStringLiteral("connect failed11: %1: %2").arg(QLatin1String(table.table), error));
        records.updated << rows;
    }

    auto readOwnRows = [&](const BookTable &book, QVector<BookRow> *rows) {
        const int width = book.columns.size();
        const QString sql = QStringLiteral("select Id, %1 from %2 where Fenlei = ? order by rowid")
                                .arg(columnList(book.columns), QLatin1String(book.table));
        return readRows(
            source.db(), sql, {QString::fromUtf8(kOwnCategory)},
            [rows, width](const QSqlQuery &q) {
                BookRow row;
                row.id = q.value(0).toLongLong();
                for (int i = 1; i <= width; ++i)
                    row.values << q.value(i);
                *rows << row;
            },
            &error);
    };
    if (!readOwnRows(wordBook(), &records.ownWords))
        return fail(QStringLiteral("connect failed11: Dictionary_Us: %1").arg(error));
    if (!readOwnRows(sentenceBook(), &records.ownSentences))
        return fail(QStringLiteral("connect failed11: Juziben: %1").arg(error));
    const bool marks = readRows(
        source.db(),
        QStringLiteral("select Name, Fenlei, Shanchu from Dictionary_Us where coalesce(Fenlei, '') <> ? "
                       "and coalesce(Shanchu, '') <> '' order by rowid"),
        {QString::fromUtf8(kOwnCategory)},
        [&records](const QSqlQuery &q) {
            records.deletedBuiltInWords << QVariantList{q.value(0), q.value(1), q.value(2)};
        },
        &error);
    if (!marks)
        return fail(QStringLiteral("connect failed11: Dictionary_Us: %1").arg(error));
    const bool drill = readRows(
        source.db(),
        QStringLiteral("select Name, Biaoji from Dictionary where coalesce(Biaoji, '') <> '' order by rowid"),
        {},
        [&records](const QSqlQuery &q) {
            records.drillMarks << QVariantList{q.value(0), q.value(1)};
        },
        &error);
    if (!drill)
        return fail(QStringLiteral("connect failed11: Dictionary: %1").arg(error));

    // Records of an older program have no drafts, or no clock of their own;
    // a draft's clock is carried in its row.
    bool hasDrafts = false;
    bool hasClock = false;
    if (!readRows(
            source.db(),
            QStringLiteral("select name from sqlite_master where type = 'table' "
                           "and name in ('EssayDraft', 'EssayDraftClock')"),
            {},
            [&hasDrafts, &hasClock](const QSqlQuery &q) {
                const QString name = q.value(0).toString();
                hasDrafts = hasDrafts || name == QLatin1String("EssayDraft");
                hasClock = hasClock || name == QLatin1String("EssayDraftClock");
            },
            &error))
        return fail(QStringLiteral("connect failed11: EssayDraft: %1").arg(error));
    const QString draftRows =
        hasClock ? QStringLiteral("select d.TestId, d.Essay, case when c.TestId is null then d.SecondsLeft "
                                  "else c.SecondsLeft end from EssayDraft d left join EssayDraftClock c "
                                  "on c.TestId = d.TestId order by d.rowid")
                 : QStringLiteral("select TestId, Essay, SecondsLeft from EssayDraft order by rowid");
    if (hasDrafts
        && !readRows(
            source.db(), draftRows, {},
            [&records](const QSqlQuery &q) {
                records.essayDrafts << QVariantList{q.value(0), q.value(1), q.value(2)};
            },
            &error))
        return fail(QStringLiteral("connect failed11: EssayDraft: %1").arg(error));
    return true;
}

bool RecordMigration::writeRecords(const QString &path, const Records &records)
{
    OwnConnection target(QStringLiteral("write"), path, m_passPhrase);
    QSqlDatabase &db = target.db();
    if (!db.open())
        return fail(QStringLiteral("connect failed2: %1").arg(db.lastError().text()));
    // The copy is the new bank: check it before anything goes into it.
    if (!checkTables(db, QStringLiteral("the shipped database")))
        return false;
    // Nobody reads the copy before it is checked and synced as a whole, and
    // whatever an interrupted run left of it is thrown away: no journal and
    // no sync per step, which would write and sync every changed page twice.
    {
        QSqlQuery pragma(db);
        if (!pragma.exec(QStringLiteral("PRAGMA journal_mode = OFF"))
            || !pragma.exec(QStringLiteral("PRAGMA synchronous = OFF")))
            return fail(QStringLiteral("cannot set up the new database: %1").arg(pragma.lastError().text()));
    }
    if (!db.transaction())
        return fail(QStringLiteral("cannot begin the transaction: %1").arg(db.lastError().text()));

    QString error;
    auto write = [&]() -> bool {
        const QVector<UpdatedTable> &tables = updatedTables();
        for (int t = 0; t < tables.size(); ++t) {
            const UpdatedTable &table = tables.at(t);
            QStringList assignments;
            for (const QString &column : table.columns)
                assignments << column + QLatin1String(" = ?");
            QSqlQuery update(db);
            if (!prepare(update,
                         QStringLiteral("update %1 set %2 where %3 = ?")
                             .arg(QLatin1String(table.table), assignments.join(QStringLiteral(", ")),
                                  QLatin1String(table.key)),
                         &error))
                return false;
            for (const KeyedRow &row : records.updated.at(t)) {
                if (!execBound(update, QVariantList(row.values) << row.key, &error))
                    return false;
            }
        }

        auto insertOwn = [&](const BookTable &book, const QVector<BookRow> &rows) -> bool {
            // Ids the fresh book already uses: an own row keeps its id
            // unless a built-in row took it.
            QSet<qint64> taken;
            qint64 highest = 0;
            if (!readRows(
                    db, QStringLiteral("select Id from %1").arg(QLatin1String(book.table)), {},
                    [&](const QSqlQuery &q) {
                        const qint64 id = q.value(0).toLongLong();
                        taken.insert(id);
                        highest = qMax(highest, id);
                    },
                    &error))
                return false;
            for (const BookRow &row : rows)
                highest = qMax(highest, row.id);
            QSqlQuery insert(db);
            if (!prepare(insert,
                         QStringLiteral("insert into %1 (Id, %2) values (%3)")
                             .arg(QLatin1String(book.table), columnList(book.columns),
                                  placeholders(book.columns.size() + 1)),
                         &error))
                return false;
            for (const BookRow &row : rows) {
                qint64 id = row.id;
                if (id <= 0 || taken.contains(id))
                    id = ++highest;
                taken.insert(id);
                if (!execBound(insert, QVariantList{id} + row.values, &error))
                    return false;
            }
            return true;
        };
        if (!insertOwn(wordBook(), records.ownWords) || !insertOwn(sentenceBook(), records.ownSentences))
            return false;

        QSqlQuery mark(db);
        if (!prepare(mark,
                     QStringLiteral("update Dictionary_Us set Shanchu = ? where Name = ? "
                                    "and coalesce(Fenlei, '') = coalesce(?, '')"),
                     &error))
            return false;
        for (const QVariantList &row : records.deletedBuiltInWords) {
            if (!execBound(mark, {row.at(2), row.at(0), row.at(1)}, &error))
                return false;
        }

        // By name, as the drill marks them; a word the new bank no longer
        // has matches no row and is dropped.
        QSqlQuery mastered(db);
        if (!prepare(mastered, QStringLiteral("update Dictionary set Biaoji = ? where Name = ?"), &error))
            return false;
        for (const QVariantList &row : records.drillMarks) {
            if (!execBound(mastered, {row.at(1), row.at(0)}, &error))
                return false;
        }

        // A bank built by an older builder lacks the drafts' table.
        if (!RecordSchema::addMissingTables(db, &error))
            return false;
        QSqlQuery draft(db);
        if (!prepare(draft,
                     QStringLiteral("insert or replace into EssayDraft (TestId, Essay, SecondsLeft) "
                                    "values (?, ?, ?)"),
                     &error))
            return false;
        for (const QVariantList &row : records.essayDrafts) {
            if (!execBound(draft, row, &error))
                return false;
        }
        return true;
    };

    if (!write()) {
        db.rollback();
        return fail(QStringLiteral("cannot write the records into the new database: %1").arg(error));
    }
    reached(Step::Writing);
    if (!db.commit()) {
        const QString text = db.lastError().text();
        db.rollback();
        return fail(QStringLiteral("cannot commit the records: %1").arg(text));
    }
    // A bank built by an older builder lacks indexes the reads use, or
    // still has those earlier versions made; the records are whole either
    // way, so a failure here is only said.
    if (!RecordSchema::dropRetiredIndexes(db, &error))
        qDebug().noquote() << "record migration: old indexes not dropped:" << error;
    if (!RecordSchema::addMissingIndexes(db, &error))
        qDebug().noquote() << "record migration: indexes not added:" << error;
    db.close();
    int syncError = 0;
    if (!syncFile(path, &syncError))
        return fail(QStringLiteral("cannot write the new database to the disk: %1")
                        .arg(QString::fromLocal8Bit(std::strerror(syncError))));
    return true;
}

bool RecordMigration::checkNewDatabase(const QString &newPath)
{
    // Opened afresh, as the screens will open it.
    OwnConnection check(QStringLiteral("check"), newPath, m_passPhrase);
    QSqlDatabase &db = check.db();
    if (!db.open())
        return fail(QStringLiteral("the new database cannot be opened: %1").arg(db.lastError().text()));
    QString error;
    QString verdict;
    if (!readRows(
            db, QStringLiteral("pragma quick_check"), {},
            [&verdict](const QSqlQuery &q) {
                if (verdict.isEmpty())
                    verdict = q.value(0).toString();
            },
            &error))
        return fail(QStringLiteral("the new database cannot be checked: %1").arg(error));
    if (verdict != QLatin1String("ok"))
        return fail(QStringLiteral("the new database is damaged: %1").arg(verdict));
    return checkTables(db, QStringLiteral("the new database"));
}

bool RecordMigration::checkTables(QSqlDatabase &db, const QString &what)
{
    QSet<QString> present;
    QString error;
    if (!readRows(
            db, QStringLiteral("select name from sqlite_master where type = 'table'"), {},
            [&present](const QSqlQuery &q) { present.insert(q.value(0).toString()); }, &error))
        return fail(QStringLiteral("%1 cannot be read: %2").arg(what, error));
    for (const QString &table : requiredBankTables()) {
        if (!present.contains(table))
            return fail(QStringLiteral("%1 has no table %2").arg(what, table));
    }
    return true;
}

bool RecordMigration::replaceRecordFile(const QString &newPath)
{
    // The screens' connection lets go of the old file first. It belongs to
    // the GUI thread: run on a worker, the GUI thread released it before
    // handing the work over, and it must not be touched from here.
    const bool onScreensThread =
        !QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread();
    if (onScreensThread && QSqlDatabase::contains(QLatin1String(recordConnectionName)))
        closeRecordDatabase();
    // A journal beside the old file would be played into the new one.
    for (const char *suffix : {"-journal", "-wal"}) {
        const QFileInfo journal(m_recordPath + QLatin1String(suffix));
        if (journal.exists() && journal.size() > 0)
            return fail(QStringLiteral("the record database is still in use (%1)").arg(journal.fileName()));
    }

    // The old file becomes the backup in one step: the earlier backup is
    // replaced only now that the new database has been checked, and never
    // leaves a moment without one.
    const QString backup = backupFilePath(m_recordPath);
    const QString pending = pendingBackupPath(m_recordPath);
    removeRegularFile(pending);
    int error = 0;
    // A run killed after this step made the old file the backup already: a
    // rename of a second link over it would do nothing and leave that link.
    bool kept = sameFile(m_recordPath, backup);
#ifdef Q_OS_UNIX
    if (!kept) {
        kept =
            ::link(QFile::encodeName(m_recordPath).constData(), QFile::encodeName(pending).constData()) == 0;
        if (!kept)
            kept = copyFilePrivately(m_recordPath, pending, &error);
        if (kept && !replaceFileAtomically(pending, backup, &error)) {
            QFile::remove(pending);
            kept = false;
        }
    }
#else
    if (!kept) {
        kept = copyFilePrivately(m_recordPath, pending, &error);
        if (kept && !replaceFileAtomically(pending, backup, &error)) {
            QFile::remove(pending);
            kept = false;
        }
    }
#endif
    // Renamed over a file that was already the same one, a link stays.
    if (kept && sameFile(pending, backup))
        QFile::remove(pending);
    if (!kept)
        return fail(QStringLiteral("cannot keep the old record database as a backup: %1")
                        .arg(QString::fromLocal8Bit(std::strerror(error))));
    reached(Step::BackedUp);

    // One rename: the old file stays in place unless the new one is.
    if (!replaceFileAtomically(newPath, m_recordPath, &error))
        return fail(QStringLiteral("cannot move the new record database into place: %1")
                        .arg(QString::fromLocal8Bit(std::strerror(error))));
    return true;
}

bool migrateRecordDatabase()
{
    RecordMigration migration(AppConfig::recordDbPath, AppConfig::shippedDbPath, AppConfig::dbPassPhrase);
    return migration.run();
}
