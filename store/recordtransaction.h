#pragma once

#include "store/recorddatabaseerror.h"

#include <functional>

// Runs `writes` (record-database updates that return their failure) in one
// transaction on the shared connection, so all of them are kept or none
// is. Called again from inside `writes`, the inner writes join the outer
// transaction. Fails when the database cannot be opened, a write fails or
// the commit fails (then everything is rolled back), with that reason.
RecordWrite runInRecordTransaction(const std::function<RecordWrite()> &writes);
