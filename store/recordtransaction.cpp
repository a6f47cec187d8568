#include "store/recordtransaction.h"

#include "store/appconfig.h"
#include "store/recorddatabase.h"
#include "store/recorddatabaseerror.h"

#include <QDebug>
#include <QSqlError>

namespace {
// GUI thread only, like the connection itself.
bool insideTransaction = false;
}

bool runInRecordTransaction(const std::function<bool()> &writes)
{
    if (insideTransaction)
        return writes();
    if (!openRecordDatabase())
        return false;
    if (!AppConfig::database.transaction()) {
        qDebug() << "sql_query.lastError" << AppConfig::database.lastError().text();
        noteRecordWriteFailure(AppConfig::database.lastError());
        return false;
    }
    insideTransaction = true;
    const bool written = writes();
    insideTransaction = false;
    if (written && AppConfig::database.commit())
        return true;
    if (written) {
        qDebug() << "sql_query.lastError" << AppConfig::database.lastError().text();
        noteRecordWriteFailure(AppConfig::database.lastError());
    }
    AppConfig::database.rollback();
    return false;
}
