#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the runner decides without a widget: where sections end, how a
// question's place reads, the clock text, the wrong-attempt count and the
// section report.
namespace SectionFlow {

enum class NextScreen { None, Instructions, Essay, ScoreReport };

struct SectionEnd
{
    bool isEnd = false;
    QString finishedKind; // QuestionKind of the section just finished
    QString uploadType;   // "IR", "math", "reading"; empty for the essay
    NextScreen next = NextScreen::None;
};

// The section end reached when the runner moves to `newPosition` in order
// `testKind` ("1", "2", "3"); isEnd is false inside a section.
SectionEnd sectionEndAt(const QString &testKind, int newPosition);

struct SectionPlace
{
    bool known = false;    // false: testKind/section pair not recognised
    QString headerSuffix;  // "--IR", "--Quantitative", "--Verbal"
    QString location;      // number within the section, decimal
    QString locationTotal; // "12", "31", "36"
    bool calculatorShown = false;
};

// Header suffix and "Location N of M" values of position `position` in
// order `testKind` for a question of kind `section` ("IR", "Math", "Reading").
SectionPlace sectionPlace(const QString &testKind, const QString &section, int position);

QString locationText(const QString &location, const QString &locationTotal);

// "Time Remaining M:S" without leading zeros; the timed-out text below 0.
QString clockText(int seconds);
QString timedOutText();

// Wrong-attempt count after an answer: empty after a right answer, else the
// count loaded with the question plus one (a non-number counts as 0).
QString nextWrongCount(const QString &loadedWrong, bool correct);

// "1:B|2:|3:D|": running number, ":", the stored answer and "|" per question.
QString sectionAnswersContent(const QStringList &answers);

// Fields of the getanswers request in their required order.
struct GetAnswersRequest
{
    QString moudle;
    QString content;
    QString partNumber;
    QString softVersion;
    QString type;
};
QByteArray getAnswersBody(const GetAnswersRequest &request);
QList<QPair<QString, QString>> getAnswersFields(const GetAnswersRequest &request);
QString getAnswersPath();

// Question images are stored as "./resource/image/..." and shown from the
// install folder.
QString rewriteImagePaths(const QString &html, const QString &appDir);

} // namespace SectionFlow
