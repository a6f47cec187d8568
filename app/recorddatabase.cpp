/*
 * Runs SQL on the record database through the single connection kept in AppConfig::database, and
 * puts the database file in place on disk. connectRecordDatabase only registers and configures
 * that connection, copying path and pass phrase from AppConfig, so both must be set there first.
 * The read and update helpers open it on demand through openRecordDatabase, then prepare, bind and
 * execute through runRecordQuery; failures are logged and come back as false. Provisioning works
 * on files instead: it copies the shipped database where none exists, or migrates an existing one
 * when a line of the marker beside it sorts before the current version.
 */
#include "app/recorddatabase.h"

#include "app/appconfig.h"
#include "app/storeutil.h"
#include "maintenance/recordmigration.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

void connectRecordDatabase()
{
    const QString name = QLatin1String(recordConnectionName);
    // A repeated call reuses the registered connection, because addDatabase under a name in use
    // would replace it and invalidate handles already given out. The false keeps the lookup from
    // opening it before path and pass phrase are set below.
    if (QSqlDatabase::contains(name))
        AppConfig::database = QSqlDatabase::database(name, false);
    else
        AppConfig::database = QSqlDatabase::addDatabase(QLatin1String(recordDriverName), name);
    // Both settings are read when the connection opens; on one that is already open they count
    // only after a close and a new open.
    AppConfig::database.setDatabaseName(AppConfig::recordDbPath);
    AppConfig::database.setPassword(AppConfig::dbPassPhrase);
}

bool openRecordDatabase()
{
    if (AppConfig::database.isOpen())
        return true;
    if (!AppConfig::database.open()) {
        qDebug() << "connect failed" << AppConfig::database.lastError().text();
        return false;
    }
    return true;
}

bool runRecordQuery(QSqlQuery &query, const QString &sql, const QVariantList &values)
{
    if (!query.prepare(sql)) {
        qDebug() << "sql_query.lastError" << query.lastError().text();
        return false;
    }
    // Values are bound by position, the first to the first placeholder and so on, so the list must
    // follow the order of the question marks in the SQL.
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        qDebug() << "sql_query.lastError" << query.lastError().text();
        return false;
    }
    return true;
}

namespace {

// Reads every row, or only the first; false when nothing could be read (for
// the first row: also when there is none).
bool readRows(const QString &sql, const QVariantList &values,
              const std::function<void(const QSqlQuery &)> &readRow, bool firstOnly)
{
    if (!openRecordDatabase())
        return false;
    QSqlQuery query(AppConfig::database);
    // Has to be set before the query runs. It spares the driver from keeping rows already passed,
    // so readRow may read the current row but must not move the query.
    query.setForwardOnly(true);
    if (!runRecordQuery(query, sql, values))
        return false;
    bool found = false;
    // found is tested before next(), so a first-row read stops without fetching a second row.
    while (!(firstOnly && found) && query.next()) {
        readRow(query);
        found = true;
    }
    // With no matching rows, reading all rows still succeeds, while a first-row read returns false
    // and readRow is not called.
    return found || !firstOnly;
}

} // namespace

bool readRecordRows(const QString &sql, const QVariantList &values,
                    const std::function<void(const QSqlQuery &)> &readRow)
{
    return readRows(sql, values, readRow, false);
}

bool readFirstRecordRow(const QString &sql, const QVariantList &values,
                        const std::function<void(const QSqlQuery &)> &readRow)
{
    return readRows(sql, values, readRow, true);
}

bool updateRecordColumns(const QString &table, const char *keyColumn, int key,
                         const QVariantMap &columns, const QStringList &allowed)
{
    // Only values are bound; the table, the key column and these assignments become part of the
    // SQL text. An empty assignment list ends the call before the database is opened.
    const QString assignments = StoreUtil::assignmentList(columns, allowed);
    if (assignments.isEmpty())
        return false;
    if (!openRecordDatabase())
        return false;
    // QVariantMap yields its values in key order, so the assignments must list their placeholders
    // in that order too. For columns a=1 and b=2 with key 7 the list is 1, 2, 7, the last one
    // filling the where clause. A key that matches no row still returns true.
    QVariantList values = columns.values();
    values << key;
    QSqlQuery query(AppConfig::database);
    return runRecordQuery(query,
                          QStringLiteral("update %1 set %2 where %3 = ?")
                              .arg(table, assignments, QLatin1String(keyColumn)),
                          values);
}

void closeRecordDatabase()
{
    AppConfig::database.close();
    // removeDatabase expects no handle to the connection to remain, so the global copy is emptied
    // first; live queries must be gone as well. Afterwards connectRecordDatabase has to run again
    // before the next query.
    AppConfig::database = QSqlDatabase();
    QSqlDatabase::removeDatabase(QLatin1String(recordConnectionName));
}

QString versionDigits(const QString &version)
{
    // Turns "V1.2.3" into "123"; characters other than a capital V and dots stay.
    QString digits = version;
    digits.remove(QLatin1Char('V'));
    digits.remove(QLatin1Char('.'));
    return digits;
}

namespace {

bool writeVersionMarker(const QString &path, const QString &digits)
{
    // The text goes to a temporary file that replaces the marker only at commit, so a failure
    // leaves the old marker whole. A failed write also makes commit fail, which is why write is
    // not checked by itself.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        qDebug() << "can't open";
        return false;
    }
    file.write(digits.toUtf8());
    if (!file.commit()) {
        qDebug() << "can't open";
        return false;
    }
    return true;
}

// An empty file is what a bare open of a missing path leaves behind; it holds
// no records and must not stop the first copy.
bool recordDatabaseExists(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

} // namespace

ProvisionOutcome provisionRecordDatabase(const std::function<bool()> &migrate)
{
    const QString current = versionDigits(AppConfig::softVersion);
    const QString dbPath = AppConfig::recordDbPath;
    const QString folder = QFileInfo(dbPath).absolutePath();
    const QString markerPath = folder + QLatin1String("/Version.txt");
    if (dbPath.isEmpty()) {
        qDebug() << "复制失败: no record database path";
        return ProvisionOutcome::CopyFailed;
    }

    if (recordDatabaseExists(dbPath)) {
        qDebug() << "文件存在";
        QFile marker(markerPath);
        if (!marker.open(QIODevice::ReadOnly | QIODevice::Text)) {
            qDebug() << "Can't open the file!";
            return ProvisionOutcome::MarkerUnreadable;
        }
        QTextStream in(&marker);
        in.setCodec("UTF-8");
        QStringList lines;
        while (!in.atEnd())
            lines << in.readLine();
        // Closed before the loop, which may replace this same file; the loop works on the lines
        // already read.
        marker.close();

        ProvisionOutcome outcome = ProvisionOutcome::UpToDate;
        for (const QString &line : qAsConst(lines)) {
            const QString stored = versionDigits(line);
            if (!(stored < current))
                continue;
            // An empty migrate counts as a failed one. The marker keeps its old version, so the
            // next start tries again.
            if (!migrate || !migrate()) {
                qDebug() << "record migration failed; version marker kept";
                outcome = ProvisionOutcome::MigrationFailed;
                continue;
            }
            // The marker is written only after the migration succeeded. MarkerNotWritten therefore
            // means the records are already migrated but will be migrated again next time, which
            // migrate must tolerate.
            outcome = writeVersionMarker(markerPath, current) ? ProvisionOutcome::Migrated
                                                              : ProvisionOutcome::MarkerNotWritten;
        }
        return outcome;
    }

    qDebug() << "文件不存在";
    if (!QDir().mkpath(folder)) {
        qDebug() << "复制失败";
        return ProvisionOutcome::CopyFailed;
    }
    // QFile::copy does not overwrite, so even a zero-length file here would make it fail.
    if (QFileInfo::exists(dbPath))
        QFile::remove(dbPath); // the empty leftover checked above
    if (!QFile::copy(AppConfig::shippedDbPath, dbPath)) {
        qDebug() << "复制失败";
        return ProvisionOutcome::CopyFailed;
    }
    // The shipped file may be read-only; the copy is where every answer is
    // written, so the owner must be able to write it.
    QFile::setPermissions(dbPath, QFile::permissions(dbPath) | QFileDevice::ReadOwner
                                      | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                      | QFileDevice::WriteUser);
    qDebug() << "复制成功";
    // A fresh copy is stamped with the current version without migrating, so the shipped database
    // must already have the current layout. MarkerNotWritten still leaves the copy in place.
    return writeVersionMarker(markerPath, current) ? ProvisionOutcome::Copied
                                                   : ProvisionOutcome::MarkerNotWritten;
}

ProvisionOutcome provisionRecordDatabase()
{
    return provisionRecordDatabase(migrateRecordDatabase);
}
