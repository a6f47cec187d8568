#pragma once

// Tool windows of the list screens' tool bars that are not vocabulary
// windows (those open through vocabulary/vocabularywindows.h).
namespace ToolWindows {

// The update-check dialog, run modally.
void runUpdateCheck();

} // namespace ToolWindows
