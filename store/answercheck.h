#pragma once

#include <QString>

// The one rule that judges an answer everywhere (lists, runners, reports,
// viewers, books): correct when it is not empty and equals, as a whole
// string, one of the "@"-separated alternatives of the true answer.
bool isAnswerCorrect(const QString &answer, const QString &trueAnswer);

// The same rule as an SQL expression over two columns of a query (fixed
// names from the caller), for reads that judge many rows in the database:
// 1 when correct, else 0, never NULL (a NULL reads as an empty text, as the
// stores read it).
QString answerCorrectSql(const QString &answerColumn, const QString &trueAnswerColumn);
