#pragma once

#include "app/navigation.h"

#include <QString>

// What the practice runner decides without a widget.
namespace PracticeRun {

// Where End leads: the practice book the run came from, else the practice
// list (also for an origin it does not know, so no runner is left alive on
// a cleared session).
Screen endTarget(const QString &listOrigin);

} // namespace PracticeRun
