/*
 * Works out how a question is named in an error report, builds the fields to send and reads the
 * service's answer. formPlace and sentPlace each turn a Question into a Place; both practice hosts
 * go through practicePlace, while the mock-test host has its own numbering in each. infoLine and
 * formFields then only put a Place into words, so a change of section or number belongs in the
 * place functions. readReply stands apart and turns a reply body into a box text and kind.
 */
#include "rules/errorreport.h"

#include "store/appconfig.h"

namespace ErrorReport {

namespace {

// Names are compared exactly, with the blank and underscore in "Math _Calculator". An unlisted
// name gives empty text, which practicePlace takes as the sign to fall back to the question's
// location.
QString practiceSection(const QString &section, bool shortMath)
{
    if (section == QLatin1String("Reading"))
        return QStringLiteral("Verbal");
    if (section == QLatin1String("Writing and Language"))
        return QStringLiteral("Prep");
    if (section == QLatin1String("Math _NoCalculator") || section == QLatin1String("Math _Calculator")
        || section == QLatin1String("Math"))
        return shortMath ? QStringLiteral("Quant") : QStringLiteral("Quantitative");
    return QString();
}

// Must know the same three names as runOffset: formPlace calls it only after runOffset has
// matched, and so counts on a section that is not empty.
QString mockSection(const QString &section)
{
    if (section == QLatin1String("IR"))
        return QStringLiteral("IR");
    if (section == QLatin1String("Math"))
        return QStringLiteral("Quantitative");
    if (section == QLatin1String("Reading"))
        return QStringLiteral("Verbal");
    return QString();
}

// First question of each section in the run, minus one, by section order:
// IR, Math, Reading.
bool runOffset(const QString &testKind, const QString &section, int *offset)
{
    // Subtracting the offset from the position in the run gives the number within the section. In
    // order "1" Math has 13, so position 14 is Math question 1; in order "2" Math has 36, so
    // position 37 is.
    static const struct
    {
        const char *kind;
        int ir, math, reading;
    } orders[] = {
        {"1", 1, 13, 44},
        {"2", 67, 36, 0},
        {"3", 67, 0, 31},
    };
    for (const auto &order : orders) {
        if (testKind != QLatin1String(order.kind))
            continue;
        if (section == QLatin1String("IR"))
            *offset = order.ir;
        else if (section == QLatin1String("Math"))
            *offset = order.math;
        else if (section == QLatin1String("Reading"))
            *offset = order.reading;
        else
            return false;
        return true;
    }
    // An unknown section order, like an unknown section above, leaves *offset as it was; the
    // caller may use it only after true.
    return false;
}

Place practicePlace(Host host, const Question &question, bool shortMath)
{
    Place place;
    place.label = paperLabel(host);
    place.setNumber = QString::number(question.testId);
    place.section = practiceSection(question.section, shortMath);
    place.location = question.location;
    // With a known section the question number serves as both number and location. Otherwise the
    // old location stands in for the number and is itself passed on unchanged.
    if (place.section.isEmpty()) {
        place.number = question.location;
    } else {
        place.number = QString::number(question.questionNumber);
        place.location = place.number;
    }
    return place;
}

} // namespace

QString paperLabel(Host host)
{
    return host == Host::MockAnalysis ? QStringLiteral("ZELK完整真题") : QStringLiteral("ZELK练习题");
}

Place formPlace(Host host, const Question &question)
{
    // The form shows the long name "Quantitative" on both practice hosts, hence false here.
    if (host != Host::MockAnalysis)
        return practicePlace(host, question, false);
    Place place;
    place.label = paperLabel(host);
    place.setNumber = QString::number(question.testId);
    place.location = question.location;
    int offset = 0;
    // The position is converted only when both the section order and the section are known;
    // otherwise the number shown is the location text.
    if (runOffset(question.testKind, question.section, &offset)) {
        place.section = mockSection(question.section);
        place.number = QString::number(question.position - offset);
        place.location = place.number;
    } else {
        place.number = question.location;
    }
    return place;
}

Place sentPlace(Host host, const Question &question)
{
    // Only the practice viewer sends "Quant"; the practice runner sends "Quantitative", as its
    // form shows.
    if (host != Host::MockAnalysis)
        return practicePlace(host, question, host == Host::PracticeAnalysis);
    Place place;
    place.label = paperLabel(host);
    place.setNumber = QString::number(question.testId);
    place.location = question.location;
    place.section = mockSection(question.section);
    // These are the offsets of order "1", applied to questionNumber whatever testKind says, since
    // the position in the run plays no part here. Math question 20 is sent as 20 - 13 = 7.
    int offset = 0;
    if (question.section == QLatin1String("IR"))
        offset = 1;
    else if (question.section == QLatin1String("Math"))
        offset = 13;
    else if (question.section == QLatin1String("Reading"))
        offset = 44;
    if (!place.section.isEmpty())
        place.number = QString::number(question.questionNumber - offset);
    return place;
}

QString infoLine(const Place &place)
{
    return place.label + QStringLiteral(" 第") + place.setNumber + QStringLiteral("套 ") + place.section
           + QStringLiteral(" 第") + place.number + QStringLiteral("题");
}

bool isDescriptionEmpty(const QString &description)
{
    // Empty text passes the loop untouched and counts as empty too. A tab or a line break counts
    // as content.
    for (const QChar c : description) {
        if (c != QLatin1Char(' '))
            return false;
    }
    return true;
}

QList<QPair<QString, QString>> formFields(const QString &errorType, const QString &description,
                                          const Place &place, const QString &softVersion, const QString &qq,
                                          const QString &mobile)
{
    // The description goes in as typed, blanks at its ends included.
    const QString content = QStringLiteral("<错题类型选择：") + errorType + QStringLiteral("><错题内容描述：")
                            + description + QStringLiteral(">");
    // Carries the same four values as infoLine, each with its own label; place.location is not
    // sent.
    const QString currentPart = QStringLiteral("<试卷分类：") + place.label + QStringLiteral("><试卷套数：第")
                                + place.setNumber + QStringLiteral("套><题目分类：") + place.section
                                + QStringLiteral("><分类题号：第") + place.number + QStringLiteral("题>");
    // The keys go out exactly as spelled here, "moudle" included.
    return {{QStringLiteral("method"), QStringLiteral("submitmessage")},
            {QStringLiteral("moudle"), AppConfig::appName},
            {QStringLiteral("content"), content},
            {QStringLiteral("currentPart"), currentPart},
            {QStringLiteral("softVersion"), softVersion},
            {QStringLiteral("qq"), qq},
            {QStringLiteral("mobile"), mobile}};
}

ReplyMeaning readReply(const QByteArray &body)
{
    // A body that starts with a NUL byte therefore counts as empty, whatever follows it.
    const int nul = body.indexOf('\0');
    const QString text = QString::fromUtf8(nul < 0 ? body : body.left(nul));
    ReplyMeaning meaning;
    if (text.isEmpty()) {
        meaning.kind = ReplyKind::Empty;
        meaning.text = QStringLiteral("服务器正忙，请稍后再试！");
        return meaning;
    }
    const QString open = QStringLiteral("<statusCode>");
    const int start = text.indexOf(open);
    const int end = text.indexOf(QStringLiteral("</statusCode>"));
    // A missing closing marker gives end = -1, which is below start + 12, so this one test covers
    // both a missing and a misplaced one. The meaning returned is still the default: Unknown,
    // without text.
    if (start < 0 || end < start + open.size())
        return meaning;
    // For "<statusCode>100</statusCode>" start is 0 and end is 15, so mid(12, 3) gives "100".
    const QString code = text.mid(start + open.size(), end - start - open.size());
    static const struct
    {
        const char *code;
        const char *text;
        int kind;
    } known[] = {
        {"100", "提交成功，感谢您的意见和建议！", 0},
        {"102", "抱歉，您今天提交的次数已超过20次，请明天再次提交！", 2},
        {"101", "您反馈的内容已经提交过，无需重复提交", 2},
        {"103", "您的操作不合法 ", 2},
    };
    // The code must match in full; one with a blank around it stays Unknown. Only "100" gets box
    // kind 0.
    for (const auto &entry : known) {
        if (code == QLatin1String(entry.code)) {
            meaning.kind = ReplyKind::Known;
            // The table holds plain char strings, so the Chinese text has to be decoded as UTF-8;
            // Latin-1 is enough for the digits of the codes.
            meaning.text = QString::fromUtf8(entry.text);
            meaning.boxKind = entry.kind;
            break;
        }
    }
    return meaning;
}

QString networkFailureText()
{
    return QStringLiteral("网络连接失败，请重新连接网络后再试。");
}

QString emptyDescriptionText()
{
    return QStringLiteral("错误内容不能为空，请输入内容后再次提交");
}

} // namespace ErrorReport
