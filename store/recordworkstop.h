#pragma once

class QSqlDatabase;

// Long work on the records (the first copy, a migration, new indexes) stops
// at its next step once the program ends: nothing of it is lost, since
// SQLite rolls a half-done statement or transaction back, a half-made copy
// is left beside the records and removed by the next run, and the version
// marker moves only after a whole migration. Any thread.
namespace RecordWorkStop {

void request();
void clear();
bool isRequested();

// Makes the statements of `db` (a connection of the work's own on the
// "SQLITECIPHER" driver) end early, as interrupted, once a stop is
// requested. Call before or after opening it.
void makeInterruptible(QSqlDatabase &db);

} // namespace RecordWorkStop
