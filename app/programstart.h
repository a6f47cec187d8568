#pragma once

#include <functional>

// The exit status of a start that found the records held by another
// instance, which took no hand-over, or this session's instance out of its
// reach (after a box that says so).
inline constexpr int recordsHeldExitCode = 1;

// The whole start of the program, as `main` runs it: application object,
// driver, version check, fonts, single instance, style sheet, record paths,
// pass phrase, reading font, home screen, event loop. `beforeHome` (used by
// the start-up benchmark) runs just before the home screen is built.
int runProgram(int &argc, char **argv, const std::function<void()> &beforeHome = {});
