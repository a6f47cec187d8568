#pragma once

#include <QString>

class QVariant;

// The one rule that judges an answer everywhere (lists, runners, reports,
// viewers, books): correct when it is not empty and equals, as a whole
// string, one of the "@"-separated alternatives of the true answer.
bool isAnswerCorrect(const QString &answer, const QString &trueAnswer);

// The same rule as an SQL expression over two columns of a query (fixed
// names from the caller), for reads that judge many rows in the database:
// 1 when correct, else 0, never NULL (a NULL reads as an empty text, as the
// stores read it). Both values are compared as text, as storedAnswerText
// reads them, so a number or a BLOB is judged as the screens judge it.
QString answerCorrectSql(const QString &answerColumn, const QString &trueAnswerColumn);

// A stored answer or true answer as the text SQLite's CAST(... AS TEXT)
// makes of it, which is what answerCorrectSql compares: a BLOB's bytes as
// UTF-8 (all of them, a NUL byte included), an integer in decimal, a real
// number in SQLite's own form ("1.0", "1.0e+20"); NULL gives a null text.
QString storedAnswerText(const QVariant &value);
