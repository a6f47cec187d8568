#pragma once

// Tool windows of the list screens' tool bars that are not vocabulary
// windows (those open through vocabulary/vocabularywindows.h).
namespace ToolWindows {

// The update check, run modally; a short notice while this build has none.
void runUpdateCheck();

} // namespace ToolWindows
