#pragma once

#include "store/recorddatabaseerror.h"

#include <functional>

// Runs `writes` (record-database updates that return their failure) in one
// transaction on the shared connection, so all of them are kept or none
// is. Called again from inside `writes`, the inner writes join the outer
// transaction. The transaction takes the record file for itself when it
// begins, so a file another program holds costs one wait, there, and
// nothing is written. Fails when the database cannot be opened, the file
// cannot be taken, a write fails or the commit fails (then everything is
// rolled back), with that reason.
RecordWrite runInRecordTransaction(const std::function<RecordWrite()> &writes);
