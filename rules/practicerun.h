#pragma once

#include "rules/screenroutes.h"
#include "store/recordread.h"

#include <QString>

// What the practice runner decides without a widget.
namespace PracticeRun {

// Where End leads: the practice book the run came from, else the practice
// list (also for an origin it does not know, so no runner is left alive on
// a cleared session).
Screen endTarget(const QString &listOrigin);

// The location total of the practice set `testId` of `section`: its number
// of questions, or `handedOver` when it has none or the section is unknown;
// failed when the count could not be read.
RecordRead<QString> locationTotal(const QString &section, int testId, const QString &handedOver);

// The help text of the practice runner, shown by the analysis viewers too.
QString helpText();

} // namespace PracticeRun
