#pragma once

// The process-wide records (the session, the question on screen and the
// paper list's kept row counts) back to their start values, once every
// essay draft handed over has been kept. Every test's
// init() calls it, so no test sees what an earlier one left there, whatever
// order they run in.
void resetProcessRecords();
