#include "store/answercheck.h"

#include <QVariant>
#include <QVector>

#include <cmath>
#include <cstdio>

namespace {

// SQLite writes a real number with 15 significant digits and always with a
// decimal point ("%!.15g" in its own printf); negative zero has no sign.
QString sqliteRealText(double value)
{
    if (std::isnan(value))
        return QString();
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Inf") : QStringLiteral("-Inf");
    if (value == 0.0)
        return QStringLiteral("0.0");
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    QString text = QString::fromLatin1(buffer);
    if (!text.contains(QLatin1Char('.'))) {
        const int exponent = text.indexOf(QLatin1Char('e'));
        text.insert(exponent < 0 ? text.size() : exponent, QLatin1String(".0"));
    }
    return text;
}

} // namespace

bool isAnswerCorrect(const QString &answer, const QString &trueAnswer)
{
    if (answer.isEmpty())
        return false;
    const QVector<QStringRef> alternatives = trueAnswer.splitRef(QLatin1Char('@'));
    for (const QStringRef &alternative : alternatives) {
        if (alternative == answer)
            return true;
    }
    return false;
}

QString answerCorrectSql(const QString &answerColumn, const QString &trueAnswerColumn)
{
    // Compared as text: SQLite never finds a BLOB or a number equal to a
    // text, where the screens read all three as text. Most true answers are
    // one alternative, which is either the answer or not. Otherwise an
    // answer without an "@" of its own equals a whole alternative exactly
    // when "@answer@" occurs in "@alternatives@".
    const QString answer = QStringLiteral("ifnull(cast(%1 as text), '')").arg(answerColumn);
    const QString trueAnswer = QStringLiteral("ifnull(cast(%1 as text), '')").arg(trueAnswerColumn);
    return QStringLiteral("(case when %1 = %2 then %1 <> '' and instr(%1, '@') = 0 "
                          "when instr(%2, '@') = 0 then 0 "
                          "else %1 <> '' and instr(%1, '@') = 0 "
                          "and instr('@' || %2 || '@', '@' || %1 || '@') > 0 end)")
        .arg(answer, trueAnswer);
}

QString storedAnswerText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    switch (value.userType()) {
    case QMetaType::QByteArray: {
        // QVariant::toString stops at a NUL byte; SQLite keeps every byte.
        const QByteArray bytes = value.toByteArray();
        return QString::fromUtf8(bytes.constData(), bytes.size());
    }
    case QMetaType::Double:
    case QMetaType::Float: return sqliteRealText(value.toDouble());
    default: return value.toString();
    }
}
