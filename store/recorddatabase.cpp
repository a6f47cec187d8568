#include "store/recorddatabase.h"

#include "platform/cryptoondemand.h"
#include "platform/recordfolderlock.h"
#include "store/appconfig.h"
#include "store/recorddatabaseerror.h"
#include "store/recorddatabasefiles.h"
#include "store/recordfilestamp.h"
#include "store/recordmigration.h"
#include "store/recordstall.h"
#include "store/recordworkstop.h"
#include "store/storeutil.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <cerrno>

void connectRecordDatabase()
{
    const QString name = QLatin1String(recordConnectionName);
    if (QSqlDatabase::contains(name))
        AppConfig::database = QSqlDatabase::database(name, false);
    else
        AppConfig::database = QSqlDatabase::addDatabase(QLatin1String(recordDriverName), name);
    AppConfig::database.setDatabaseName(AppConfig::recordDbPath);
    AppConfig::database.setPassword(AppConfig::dbPassPhrase);
    if (!AppConfig::recordConnectOptions.isEmpty())
        AppConfig::database.setConnectOptions(AppConfig::recordConnectOptions);
}

RecordWrite recordQueryFailure(const QSqlError &error)
{
    const RecordWrite failure = RecordWrite::fromSqlError(error);
    // A held file waited for once is not waited for again in the same press.
    RecordStall::note(failure);
    return failure;
}

RecordWrite tryOpenRecordDatabase()
{
    // A window that outlives the screens (a note, a book, the dictionary)
    // may write while no screen holds the connection.
    if (!AppConfig::database.isValid())
        connectRecordDatabase();
    if (AppConfig::database.isOpen())
        return RecordWrite::success();
    if (!AppConfig::database.open()) {
        qDebug() << "connect failed" << AppConfig::database.lastError().text();
        return recordQueryFailure(AppConfig::database.lastError());
    }
    return RecordWrite::success();
}

bool openRecordDatabase()
{
    return bool(tryOpenRecordDatabase());
}

namespace {

// A cleared mark or an empty answer is an empty text in the records, as the
// books and lists expect; a null QString would otherwise be bound as NULL.
QVariant boundValue(const QVariant &value)
{
    if (value.type() == QVariant::String && value.isNull())
        return QVariant(QString(QLatin1String("")));
    return value;
}

} // namespace

RecordWrite runRecordQuery(QSqlQuery &query, const QString &sql, const QVariantList &values)
{
    if (!query.prepare(sql)) {
        qDebug() << "sql_query.lastError" << query.lastError().text();
        return recordQueryFailure(query.lastError());
    }
    for (const QVariant &value : values)
        query.addBindValue(boundValue(value));
    if (!query.exec()) {
        qDebug() << "sql_query.lastError" << query.lastError().text();
        return recordQueryFailure(query.lastError());
    }
    return RecordWrite::success();
}

namespace {

std::function<void(RecordReadStep)> &readHook()
{
    static std::function<void(RecordReadStep)> hook;
    return hook;
}

void readStep(RecordReadStep step)
{
    if (readHook())
        readHook()(step);
}

// Reads every row, or only the first (then: whether there was one).
RecordReadOutcome readRowsNow(const QString &sql, const QVariantList &values,
                              const std::function<void(const QSqlQuery &)> &readRow, bool firstOnly)
{
    const RecordWrite opened = tryOpenRecordDatabase();
    if (!opened)
        return RecordReadOutcome::failedWith(opened);
    QSqlQuery query(AppConfig::database);
    query.setForwardOnly(true);
    const RecordWrite ran = runRecordQuery(query, sql, values);
    if (!ran)
        return RecordReadOutcome::failedWith(ran);
    bool found = false;
    while (!(firstOnly && found) && query.next()) {
        readRow(query);
        found = true;
    }
    // A step that fails part-way (the file taken meanwhile) ends the rows
    // early: that is a failed read, not the end of them.
    if (query.lastError().isValid() && query.lastError().type() != QSqlError::NoError) {
        qDebug() << "sql_query.lastError" << query.lastError().text();
        return RecordReadOutcome::failedWith(recordQueryFailure(query.lastError()));
    }
    return found || !firstOnly ? RecordReadOutcome::foundRow() : RecordReadOutcome::missingRow();
}

RecordReadOutcome readRows(const QString &sql, const QVariantList &values,
                           const std::function<void(const QSqlQuery &)> &readRow, bool firstOnly)
{
    readStep(RecordReadStep::Starting);
    const RecordReadOutcome read = readRowsNow(sql, values, readRow, firstOnly);
    readStep(RecordReadStep::Ended);
    return read;
}

} // namespace

void setRecordReadHook(std::function<void(RecordReadStep)> hook)
{
    readHook() = std::move(hook);
}

RecordWrite readRecordRows(const QString &sql, const QVariantList &values,
                           const std::function<void(const QSqlQuery &)> &readRow)
{
    return readRows(sql, values, readRow, false).failure;
}

RecordReadOutcome readFirstRecordRow(const QString &sql, const QVariantList &values,
                                     const std::function<void(const QSqlQuery &)> &readRow)
{
    return readRows(sql, values, readRow, true);
}

namespace {

// A write that could not open what it needs says why: a read-only folder
// refuses SQLite's journal, which it tells only as "unable to open".
RecordWrite withFileCause(const RecordWrite &write, const QString &path)
{
    if (write || write.failure != RecordFailure::Unavailable)
        return write;
    const RecordFailure cause = recordFileWriteProblem(path);
    return cause == RecordFailure::None ? write : RecordWrite::failed(cause);
}

RecordWrite runOwnWriteOn(QSqlDatabase &db, const QString &path, const OwnRecordChange &change,
                          const QString &sql, const QVariantList &values, int *changedRows = nullptr)
{
    const OwnRecordWrite own(db, path);
    // Noted whatever the outcome: a failed write makes a reader only read
    // those rows again.
    RecordFileChanges::noteOwnChange(change);
    QSqlQuery query(db);
    const RecordWrite written = withFileCause(runRecordQuery(query, sql, values), path);
    if (changedRows)
        *changedRows = written ? query.numRowsAffected() : 0;
    return written;
}

RecordWrite runOwnWrite(const OwnRecordChange &change, const QString &sql, const QVariantList &values)
{
    const RecordWrite opened = tryOpenRecordDatabase();
    if (!opened)
        return opened;
    return runOwnWriteOn(AppConfig::database, AppConfig::recordDbPath, change, sql, values);
}

} // namespace

RecordWrite updateRecordColumns(const QString &table, const char *keyColumn, const QVariant &key,
                                const QVariantMap &columns, const QStringList &allowed)
{
    const QString assignments = StoreUtil::assignmentList(columns, allowed);
    if (assignments.isEmpty())
        return RecordWrite::failed(RecordFailure::Other);
    QVariantList values = columns.values();
    values << key;
    return runOwnWrite({table, QLatin1String(keyColumn), key, columns.keys()},
                       QStringLiteral("update %1 set %2 where %3 = ?")
                           .arg(table, assignments, QLatin1String(keyColumn)),
                       values);
}

RecordWrite runRecordWrite(const QString &table, const char *keyColumn, const QVariant &key,
                           const QString &sql, const QVariantList &values)
{
    return runOwnWrite({table, QLatin1String(keyColumn), key, {}}, sql, values);
}

RecordWrite runRecordWriteOn(QSqlDatabase &db, const QString &path, const QString &table,
                             const char *keyColumn, const QVariant &key, const QString &sql,
                             const QVariantList &values, int *changedRows)
{
    return runOwnWriteOn(db, path, {table, QLatin1String(keyColumn), key, {}}, sql, values, changedRows);
}

void closeRecordDatabase()
{
    AppConfig::database.close();
    AppConfig::database = QSqlDatabase();
    QSqlDatabase::removeDatabase(QLatin1String(recordConnectionName));
}

QString versionDigits(const QString &version)
{
    QString digits = version;
    digits.remove(QLatin1Char('V'));
    digits.remove(QLatin1Char('.'));
    return digits;
}

namespace {

// An empty file is what a bare open of a missing path leaves behind; it holds
// no records and must not stop the first copy.
bool recordDatabaseExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !(info.isFile() && info.size() == 0);
}

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

void setMessage(QString *message, const QString &text)
{
    if (message)
        *message = text;
}

ProvisionOutcome stopped()
{
    qDebug() << "records left as they are: the program ends";
    return ProvisionOutcome::Stopped;
}

ProvisionOutcome copyFailed(QString *message, const QString &dbPath, int error)
{
    if (error == ECANCELED && RecordWorkStop::isRequested())
        return stopped();
    qDebug() << "复制失败";
    RecordFailure failure = classifyFileErrno(error);
    if (failure == RecordFailure::None)
        failure = RecordFailure::Other;
    setMessage(message, QStringLiteral("无法创建记录数据库：%1\n原因：%2。")
                            .arg(nativePath(dbPath), recordFailureText(failure)));
    return ProvisionOutcome::CopyFailed;
}

// Provisioning once the record folder's lock is held.
ProvisionOutcome provisionLocked(const std::function<bool()> &migrate, QString *message,
                                 const QString &current, const QString &markerPath)
{
    const QString dbPath = AppConfig::recordDbPath;
    int error = 0;
    // What a first copy or a migration killed halfway left beside the
    // records (never the records themselves, nor a file of the candidate's);
    // nothing else makes such files while the lock is held. At every entry,
    // also when nothing is to be migrated again.
    removeCopyLeftovers(dbPath);
    removeCopyLeftovers(markerPath);
    RecordMigration::removeLeftovers(dbPath);
    if (recordDatabaseExists(dbPath)) {
        qDebug() << "文件存在";
        // Whatever is wrong with it, it may hold the candidate's records:
        // say so and leave it where it is.
        const QString problem =
            databaseFileProblem(dbPath, AppConfig::dbPassPhrase, QStringList(), DatabaseCheck::ReadWrite);
        if (RecordWorkStop::isRequested())
            return stopped(); // whatever the check saw, it was cut short
        if (!problem.isEmpty()) {
            qDebug() << "record database cannot be opened; left as it is";
            setMessage(message, QStringLiteral("您的记录数据库无法打开：%1\n原因：%2。\n"
                                               "文件保持原样，没有任何改动。")
                                    .arg(nativePath(dbPath), problem));
            return ProvisionOutcome::RecordUnusable;
        }
        const VersionMarker stored = readVersionMarker(markerPath);
        if (stored.state == VersionMarker::State::Unreadable) {
            qDebug() << "Can't open the file!";
            return ProvisionOutcome::MarkerUnreadable;
        }
        if (stored.state == VersionMarker::State::NotAVersion)
            qDebug() << "version marker holds no version; the records are migrated";
        if (!stored.isOlderThan(current))
            return ProvisionOutcome::UpToDate;
        if (!migrate || !migrate()) {
            if (RecordWorkStop::isRequested())
                return stopped();
            qDebug() << "record migration failed; version marker kept";
            return ProvisionOutcome::MigrationFailed;
        }
        if (!writeVersionMarker(markerPath, current)) {
            qDebug() << "can't open";
            return ProvisionOutcome::MarkerNotWritten;
        }
        return ProvisionOutcome::Migrated;
    }

    qDebug() << "文件不存在";
    const QString bankProblem =
        databaseFileProblem(AppConfig::shippedDbPath, AppConfig::dbPassPhrase, requiredBankTables());
    if (RecordWorkStop::isRequested())
        return stopped();
    if (!bankProblem.isEmpty()) {
        qDebug() << "复制失败: the shipped database cannot be used";
        setMessage(message, QStringLiteral("题库无法使用：%1\n原因：%2。\n请重新安装本程序。")
                                .arg(nativePath(AppConfig::shippedDbPath), bankProblem));
        return ProvisionOutcome::BankUnusable;
    }
    // The copy appears whole or not at all, readable by its owner only, and
    // only once its marker is written: records without one would never be
    // migrated, so a crash at any moment leaves either no records (the next
    // entry copies again) or records with their marker.
    bool marked = false;
    const auto markCopy = [&](int *markerError) {
        marked = writeVersionMarker(markerPath, current, markerError);
        if (!marked)
            qDebug() << "can't open";
        return marked;
    };
    if (!copyFilePrivately(AppConfig::shippedDbPath, dbPath, &error, markCopy)) {
        // A marker of records that are not there says nothing.
        if (marked)
            QFile::remove(markerPath);
        return copyFailed(message, dbPath, error);
    }
    qDebug() << "复制成功";
    return ProvisionOutcome::Copied;
}

} // namespace

ProvisionOutcome provisionRecordDatabase(const std::function<bool()> &migrate, QString *message)
{
    const QString current = versionDigits(AppConfig::softVersion);
    const QString dbPath = AppConfig::recordDbPath;
    const QString folder = QFileInfo(dbPath).absolutePath();
    const QString markerPath = folder + QLatin1String("/Version.txt");
    if (dbPath.isEmpty())
        return copyFailed(message, QString(), ENOENT);

    // Without the library no record opens: say so before anything is
    // copied, migrated or locked.
    const QString cryptoProblem = CryptoOnDemand::loadProblem();
    if (!cryptoProblem.isEmpty()) {
        qDebug().noquote() << "records cannot be opened:" << cryptoProblem;
        setMessage(message, QStringLiteral("您的记录无法打开：%1。\n详情：%2\n您的记录没有任何改动。")
                                .arg(recordFailureText(RecordFailure::CryptoLibraryMissing), cryptoProblem));
        return ProvisionOutcome::CryptoLibraryMissing;
    }

    // One process at a time: whatever another one copied or migrated while
    // this one waited is seen below, so the same records are never
    // migrated twice.
    int error = 0;
    if (!makeUserOnlyFolder(folder, &error))
        return copyFailed(message, dbPath, error);
    const RecordFolderLock lock(folder, RecordFolderLock::waitMs());
    if (lock.outcome() == RecordFolderLock::Outcome::Busy) {
        qDebug() << "record folder busy";
        setMessage(message, QStringLiteral("您的记录正被另一个程序使用：%1\n请关闭它或稍后再试。")
                                .arg(QDir::toNativeSeparators(QFileInfo(folder).absoluteFilePath())));
        return ProvisionOutcome::RecordsBusy;
    }

    const ProvisionOutcome outcome = provisionLocked(migrate, message, current, markerPath);
    if (outcome == ProvisionOutcome::Copied || outcome == ProvisionOutcome::Migrated
        || outcome == ProvisionOutcome::MarkerNotWritten)
        RecordFileChanges::noteReplaced(); // another file now
    // Every record file a list opens on gets the tables of the candidate's
    // own records, whichever program or bank made it: the essay hands in
    // and a paper is redone through them. Current records (copied, kept or
    // migrated, whether or not the marker could be written) also get the
    // indexes the lists' and books' reads use (without them those reads are
    // only slower); records kept as they were (no marker, a failed
    // migration) get nothing more. A file that takes no table still hands
    // in and redoes, without drafts.
    if (provisionLetsListOpen(outcome) && !RecordWorkStop::isRequested()) {
        const bool current = outcome == ProvisionOutcome::Copied || outcome == ProvisionOutcome::UpToDate
                             || outcome == ProvisionOutcome::Migrated
                             || outcome == ProvisionOutcome::MarkerNotWritten;
        QString why;
        if (!(current ? updateDatabaseSchema(dbPath, AppConfig::dbPassPhrase, &why)
                      : addMissingRecordTables(dbPath, AppConfig::dbPassPhrase, &why)))
            qDebug().noquote() << "record database schema not brought up to date:" << why;
    }
    return outcome;
}

ProvisionOutcome provisionRecordDatabase(QString *message)
{
    return provisionRecordDatabase(migrateRecordDatabase, message);
}

bool provisionLetsListOpen(ProvisionOutcome outcome)
{
    switch (outcome) {
    case ProvisionOutcome::CopyFailed:
    case ProvisionOutcome::BankUnusable:
    case ProvisionOutcome::RecordUnusable:
    case ProvisionOutcome::RecordsBusy:
    case ProvisionOutcome::CryptoLibraryMissing:
    case ProvisionOutcome::Stopped: return false;
    default: return true;
    }
}
