/*
 * One process-wide atomic flag carries the stop; connections given isRequested() as their check
 * poll it themselves.
 */
#include "store/recordworkstop.h"

#include "platform/sqlitecipherdriver.h"

#include <QSqlDatabase>

#include <atomic>

namespace {
std::atomic<bool> g_stop{false};
} // namespace

namespace RecordWorkStop {

void request()
{
    g_stop = true;
}

void clear()
{
    g_stop = false;
}

bool isRequested()
{
    return g_stop.load();
}

void makeInterruptible(QSqlDatabase &db)
{
    // A connection on another driver fails the cast and stays as it was.
    if (auto *driver = qobject_cast<SqliteCipherDriver *>(db.driver()))
        driver->setStopCheck(&isRequested);
}

} // namespace RecordWorkStop
