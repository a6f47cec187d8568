#include "store/recordtransaction.h"

#include "store/appconfig.h"
#include "store/recorddatabase.h"
#include "store/recorddatabaseerror.h"
#include "store/recordfilestamp.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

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
    // The group takes the file for itself at its start: a held file costs
    // this one wait, and neither its writes nor its commit wait again (a
    // deferred or immediate one waits first for the write lock, then once
    // more at the commit while another program reads the file).
    {
        QSqlQuery begin(AppConfig::database);
        const RecordWrite begun = runRecordQuery(begin, QStringLiteral("BEGIN EXCLUSIVE"));
        if (!begun)
            return begun;
    }
    insideTransaction = true;
    RecordWrite written = writes();
    insideTransaction = false;
    if (written && AppConfig::database.commit())
        return written;
    if (written) {
        qDebug() << "sql_query.lastError" << AppConfig::database.lastError().text();
        written = recordQueryFailure(AppConfig::database.lastError());
    }
    AppConfig::database.rollback();
    return written;
}
