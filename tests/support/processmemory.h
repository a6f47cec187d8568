#pragma once

#include <QtGlobal>

// Resident memory of this process (VmRSS) in bytes; 0 when it cannot be
// read. For tests that check that hostile input cannot grow memory.
qint64 residentBytes();
