/*
 * Holds the fixed rules of a running paper: at which position a section ends and what follows, how
 * a position reads as a place within its section, and the texts and request fields that go with
 * it. Two tables keyed by testKind carry the section layout and must agree: the end position of
 * IR, Math or Reading is its offset plus its question total plus one. Results come from the
 * arguments alone, with no state kept between calls.
 */
#include "rules/sectionflow.h"

#include "platform/formencoding.h"

namespace SectionFlow {

SectionEnd sectionEndAt(const QString &testKind, int newPosition)
{
    struct Row
    {
        const char *kind;
        int position;
        const char *finished;
        const char *type;
        NextScreen next;
    };
    // Each position is the one just after the section's last question. In kind "1" position 1 is
    // Writing and 2 to 13 are IR, so moving to 14 ends IR.
    static const Row rows[] = {
        {"1", 2, "Writing", "", NextScreen::Instructions},
        {"1", 14, "IR", "IR", NextScreen::Instructions},
        {"1", 45, "Math", "math", NextScreen::Instructions},
        {"1", 81, "Reading", "reading", NextScreen::ScoreReport},
        {"2", 37, "Reading", "reading", NextScreen::Instructions},
        {"2", 68, "Math", "math", NextScreen::Instructions},
        {"2", 80, "IR", "IR", NextScreen::Essay},
        {"3", 32, "Math", "math", NextScreen::Instructions},
        {"3", 68, "Reading", "reading", NextScreen::Instructions},
        {"3", 80, "IR", "IR", NextScreen::Essay},
    };
    SectionEnd end;
    for (const Row &row : rows) {
        if (testKind == QLatin1String(row.kind) && newPosition == row.position) {
            end.isEnd = true;
            end.finishedKind = QString::fromLatin1(row.finished);
            end.uploadType = QString::fromLatin1(row.type);
            end.next = row.next;
            break;
        }
    }
    return end;
}

SectionPlace sectionPlace(const QString &testKind, const QString &section, int position)
{
    struct Row
    {
        const char *kind;
        const char *section;
        int offset;
    };
    // The offset is the number of positions before the section, so its first question shows as 1:
    // kind "2" Math at position 40 gives 40 - 36 = 4.
    static const Row rows[] = {
        {"1", "IR", 1},      {"1", "Math", 13}, {"1", "Reading", 44}, {"2", "IR", 67},      {"2", "Math", 36},
        {"2", "Reading", 0}, {"3", "IR", 67},   {"3", "Math", 0},     {"3", "Reading", 31},
    };
    SectionPlace place;
    for (const Row &row : rows) {
        if (testKind != QLatin1String(row.kind) || section != QLatin1String(row.section))
            continue;
        place.known = true;
        // The position is not checked against the section's range; the caller must pass one that
        // lies in it.
        place.location = QString::number(position - row.offset);
        if (section == QLatin1String("IR")) {
            place.headerSuffix = QStringLiteral("--IR");
            place.locationTotal = QStringLiteral("12");
            place.calculatorShown = true;
        } else if (section == QLatin1String("Math")) {
            place.headerSuffix = QStringLiteral("--Quantitative");
            place.locationTotal = QStringLiteral("31");
            place.calculatorShown = true;
        } else {
            place.headerSuffix = QStringLiteral("--Verbal");
            place.locationTotal = QStringLiteral("36");
            place.calculatorShown = false;
        }
        break;
    }
    return place;
}

QString locationText(const QString &location, const QString &locationTotal)
{
    return QStringLiteral("Location ") + location + QStringLiteral(" of ") + locationTotal;
}

QString timedOutText()
{
    return QStringLiteral("Time Remaining 已超时");
}

QString clockText(int seconds)
{
    if (seconds < 0)
        return timedOutText();
    const int minutes = seconds / 60;
    // No zero padding: 65 gives "1:5" and 600 gives "10:0", unlike ReportTexts::timeText, which
    // writes a zero part as "00".
    return QStringLiteral("Time Remaining %1:%2").arg(minutes).arg(seconds - 60 * minutes);
}

QString nextWrongCount(const QString &loadedWrong, bool correct)
{
    // A right answer yields empty text, not "0".
    if (correct)
        return QString();
    bool ok = false;
    int count = loadedWrong.trimmed().toInt(&ok);
    // Empty, non-numeric and negative counts start again from 0, so this wrong answer makes "1"; a
    // loaded "3" gives "4".
    if (!ok || count < 0)
        count = 0;
    return QString::number(count + 1);
}

QString sectionAnswersContent(const QStringList &answers)
{
    QString content;
    // Numbers count from 1 and empty answers keep their place: "A", "", "C" gives "1:A|2:|3:C|".
    for (int k = 0; k < answers.size(); ++k)
        content += QString::number(k + 1) + QLatin1Char(':') + answers.at(k) + QLatin1Char('|');
    return content;
}

QString getAnswersPath()
{
    return QStringLiteral("/zep/getanswers");
}

QByteArray getAnswersBody(const GetAnswersRequest &request)
{
    return FormEncoding::encode(getAnswersFields(request));
}

QList<QPair<QString, QString>> getAnswersFields(const GetAnswersRequest &request)
{
    // The key "moudle" goes out exactly as spelled, so renaming it changes the request.
    return {
        {QStringLiteral("method"), QStringLiteral("getanswers")},
        {QStringLiteral("moudle"), request.moudle},
        {QStringLiteral("content"), request.content},
        {QStringLiteral("partNumber"), request.partNumber},
        {QStringLiteral("softVersion"), request.softVersion},
        {QStringLiteral("type"), request.type},
    };
}

QString rewriteImagePaths(const QString &html, const QString &appDir)
{
    QString text = html;
    // appDir is expected without a trailing slash, as the replacement adds its own.
    text.replace(QStringLiteral("./resource/image/"), appDir + QStringLiteral("/resource/image/"));
    return text;
}

} // namespace SectionFlow
