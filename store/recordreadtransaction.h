#pragma once

#include "store/recorddatabaseerror.h"

#include <functional>

// Runs `reads` (reads of the shared connection that belong together: a
// list's rows, the starts of their names and their figures) in one read
// transaction. The shared lock that the first read takes is kept to the
// last: another program that takes the file meanwhile waits for them, so
// they read one state of the file, and a file already held costs them one
// wait, the first read's. Inside a transaction already open (a write's, or
// that of an outer readRecordsTogether) they join it. Returns what `reads`
// returns (the failure of the first read that failed), or why the
// transaction could not begin.
RecordWrite readRecordsTogether(const std::function<RecordWrite()> &reads);
