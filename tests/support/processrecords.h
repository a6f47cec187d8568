#pragma once

// The process-wide records (the session, the question on screen and the
// paper list's kept row counts) back to their start values. Every test's
// init() calls it, so no test sees what an earlier one left there, whatever
// order they run in.
void resetProcessRecords();
