#pragma once

#include "store/recorddatabaseerror.h"

// The one message box of a failed write of records: what was not saved and
// why (recordWriteFailureMessage). Modal; returns after the candidate closed
// it.
void showRecordWriteFailure(const RecordWrite &write, RecordItem item = RecordItem::Answer);
