/*
 * Words a failed write of records and shows it in a message box.
 */
#include "ui/recordfailurebox.h"

#include "ui/messagebox.h"

void showRecordWriteFailure(const RecordWrite &write, RecordItem item)
{
    showMessageBox(recordWriteFailureMessage(write, item));
}
