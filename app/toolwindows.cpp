#include "app/toolwindows.h"

#include "maintenance/update.h"

#include <QPointer>

namespace ToolWindows {

void runUpdateCheck()
{
    // The dialog deletes itself when it closes.
    QPointer<UpDate> dialog = new UpDate(nullptr);
    dialog->exec();
}

} // namespace ToolWindows
