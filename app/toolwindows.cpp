#include "app/toolwindows.h"

#include "app/frmmessagebox.h"

namespace ToolWindows {

void runUpdateCheck()
{
    showMessageBoxOfKind(QStringLiteral("not available yet"), 0);
}

} // namespace ToolWindows
