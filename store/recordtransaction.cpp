#include "store/recordtransaction.h"

#include "store/appconfig.h"
#include "store/recorddatabase.h"
#include "store/recorddatabaseerror.h"
#include "store/recordfilestamp.h"

#include <QDebug>
#include <QSqlError>

namespace {
// GUI thread only, like the connection itself.
bool insideTransaction = false;
} // namespace

RecordWrite runInRecordTransaction(const std::function<RecordWrite()> &writes)
{
    if (insideTransaction)
        return writes();
    const RecordWrite opened = tryOpenRecordDatabase();
    if (!opened)
        return opened;
    const OwnRecordWrite own; // to its commit or rollback
    if (!AppConfig::database.transaction()) {
        qDebug() << "sql_query.lastError" << AppConfig::database.lastError().text();
        return RecordWrite::fromSqlError(AppConfig::database.lastError());
    }
    insideTransaction = true;
    RecordWrite written = writes();
    insideTransaction = false;
    if (written && AppConfig::database.commit())
        return written;
    if (written) {
        qDebug() << "sql_query.lastError" << AppConfig::database.lastError().text();
        written = RecordWrite::fromSqlError(AppConfig::database.lastError());
    }
    AppConfig::database.rollback();
    return written;
}
