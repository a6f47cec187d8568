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
