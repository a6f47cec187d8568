#include "maintenance/recordmigration.h"

#include <QDebug>

// Placeholder until the migration itself is written: it changes nothing and
// reports failure, so the version marker stays where it is and the migration
// is tried again on the next entry.
bool migrateRecordDatabase()
{
    qDebug() << "record migration not available: records kept as they are";
    return false;
}
