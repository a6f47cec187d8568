/*
 * Turns stored values into the words, times and tab orders that reports show, by plain text
 * comparison and with no shared state. The review functions form a chain: reviewStatus gives empty
 * text for a seen and answered question, and reviewCorrectAnswer takes that emptiness as leave to
 * show the answer.
 */
#include "rules/reporttexts.h"

namespace ReportTexts {

namespace {

QString timePart(int value)
{
    return value == 0 ? QStringLiteral("00") : QString::number(value);
}

} // namespace

QString timeText(int seconds)
{
    const int s = seconds < 0 ? 0 : seconds;
    // Minutes are not folded into hours: 3600 gives "60:00".
    return timePart(s / 60) + QLatin1Char(':') + timePart(s % 60);
}

QString trueAnswerText(const QString &trueAnswer)
{
    QString text = trueAnswer;
    return text.replace(QLatin1Char('@'), QStringLiteral(" or "));
}

QString reviewStatus(const QString &answered)
{
    if (answered.isEmpty())
        return QStringLiteral("Not Seen");
    if (answered == QStringLiteral("已做"))
        return QString();
    return answered;
}

QString reviewCorrectAnswer(const QString &status, const QString &answer, const QString &trueAnswer)
{
    // Even with an empty status, an empty answer keeps the correct one hidden.
    return status.isEmpty() && !answer.isEmpty() ? trueAnswer : QString();
}

ReportSection reportSectionOf(const QString &questionType)
{
    if (questionType == QLatin1String("WR"))
        return ReportSection::Writing;
    // Matches "IR" anywhere in the type, whereas the other types must match in full.
    if (questionType.contains(QLatin1String("IR")))
        return ReportSection::IR;
    if (questionType == QLatin1String("PS") || questionType == QLatin1String("DS"))
        return ReportSection::Quant;
    if (questionType == QLatin1String("SC") || questionType == QLatin1String("CR")
        || questionType == QLatin1String("RC"))
        return ReportSection::Verbal;
    return ReportSection::None;
}

QList<ReportSection> reportTabOrder(const QString &testKind)
{
    using S = ReportSection;
    if (testKind == QLatin1String("1"))
        return {S::Writing, S::IR, S::Quant, S::Verbal};
    if (testKind == QLatin1String("2"))
        return {S::Verbal, S::Quant, S::IR, S::Writing};
    if (testKind == QLatin1String("3"))
        return {S::Quant, S::Verbal, S::IR, S::Writing};
    return {};
}

} // namespace ReportTexts
