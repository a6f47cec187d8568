#include "store/answercheck.h"

#include <QVector>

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
    // Most true answers are one alternative, which is either the answer or
    // not. Otherwise an answer without an "@" of its own equals a whole
    // alternative exactly when "@answer@" occurs in "@alternatives@".
    return QStringLiteral("(case when %1 = %2 then %1 <> '' and instr(%1, '@') = 0 "
                          "when instr(%2, '@') = 0 then 0 "
                          "else ifnull(%1, '') <> '' and instr(ifnull(%1, ''), '@') = 0 "
                          "and instr('@' || ifnull(%2, '') || '@', '@' || ifnull(%1, '') || '@') > 0 end)")
        .arg(answerColumn, trueAnswerColumn);
}
