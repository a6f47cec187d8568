/*
 * Renames a table away when a read starts inside a transaction and renames it back when that read
 * ends. `away` links the two hook calls, and `failed` keeps it to one read.
 */
#include "support/groupreadfailure.h"

#include "platform/sqlitecipherdriver.h"
#include "store/appconfig.h"
#include "store/recorddatabase.h"

#include <QSqlQuery>

namespace {

bool renameTable(const QString &from, const QString &to)
{
    QSqlQuery rename(AppConfig::database);
    return rename.exec(QStringLiteral("alter table %1 rename to %2").arg(from, to));
}

bool insideTransaction()
{
    const auto *driver = qobject_cast<const SqliteCipherDriver *>(AppConfig::database.driver());
    return driver && driver->insideTransaction();
}

} // namespace

GroupReadFailure::GroupReadFailure(const QString &table)
    : table(table)
{
    setRecordReadHook([this](RecordReadStep step) {
        const QString elsewhere = this->table + QStringLiteral("_away");
        if (step == RecordReadStep::Starting && !failed && !away && insideTransaction()) {
            away = renameTable(this->table, elsewhere);
        } else if (step == RecordReadStep::Ended && away) {
            away = false;
            failed = renameTable(elsewhere, this->table);
        }
    });
}

GroupReadFailure::~GroupReadFailure()
{
    // The hook captures `this`, so it must be gone before the object is.
    setRecordReadHook(nullptr);
}
