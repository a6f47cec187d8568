#pragma once

// Carries the candidate's records from the record database into a fresh
// copy of the shipped database after a program update. Returns true only
// when the records were carried over; the caller then moves the version
// marker forward.
bool migrateRecordDatabase();
