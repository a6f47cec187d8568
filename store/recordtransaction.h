#pragma once

#include <functional>

// Runs `writes` (record-database updates that return false on failure) in
// one transaction on the shared connection, so all of them are kept or none
// is. Called again from inside `writes`, the inner writes join the outer
// transaction. False when the database cannot be opened, a write fails or
// the commit fails (then everything is rolled back).
bool runInRecordTransaction(const std::function<bool()> &writes);
