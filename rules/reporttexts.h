#pragma once

#include <QString>
#include <QStringList>

// Cell texts shared by the score reports and the review lists.
namespace ReportTexts {

// Minutes and seconds without leading zeros, a zero part as "00": 0 gives
// "00:00", 5 gives "00:5", 65 gives "1:5", 600 gives "10:00". A negative
// time reads as 0.
QString timeText(int seconds);

// "B@D" shown as "B or D".
QString trueAnswerText(const QString &trueAnswer);

// Review status from Answered: empty gives "Not Seen", "已做" gives empty,
// anything else stays as stored.
QString reviewStatus(const QString &answered);

// The review lists show the correct answer only beside a seen and answered
// question.
QString reviewCorrectAnswer(const QString &status, const QString &answer, const QString &trueAnswer);

// Which section table of the mock-test report lists a question type.
enum class ReportSection { None = -1, Writing = 0, IR, Quant, Verbal };
ReportSection reportSectionOf(const QString &questionType);

// The section tabs of the mock-test report, left to right, for a paper's
// TestKind ("1", "2", "3"); none for anything else.
QList<ReportSection> reportTabOrder(const QString &testKind);

} // namespace ReportTexts
