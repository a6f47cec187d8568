#pragma once

#include <QString>

// The one rule that judges an answer everywhere (lists, runners, reports,
// viewers, books): correct when it is not empty and equals, as a whole
// string, one of the "@"-separated alternatives of the true answer.
bool isAnswerCorrect(const QString &answer, const QString &trueAnswer);
