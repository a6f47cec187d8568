#include "store/recordreadtransaction.h"

#include "platform/sqlitecipherdriver.h"
#include "store/appconfig.h"
#include "store/recorddatabase.h"

#include <QDebug>
#include <QSqlError>

RecordWrite readRecordsTogether(const std::function<RecordWrite()> &reads)
{
    const RecordWrite opened = tryOpenRecordDatabase();
    if (!opened)
        return opened;
    const auto *driver = qobject_cast<const SqliteCipherDriver *>(AppConfig::database.driver());
    if (driver && driver->insideTransaction())
        return reads();
    // Deferred: the first read takes the lock, and waits for a held file as
    // any read does.
    if (!AppConfig::database.transaction()) {
        qDebug() << "sql_query.lastError" << AppConfig::database.lastError().text();
        return recordQueryFailure(AppConfig::database.lastError());
    }
    const RecordWrite read = reads();
    // Nothing was written: the end only lets go of the lock.
    if (!AppConfig::database.commit())
        AppConfig::database.rollback();
    return read;
}
