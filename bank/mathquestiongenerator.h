#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// One generated quantitative question: five options (empty for a fill-in
// question), the accepted answers ("@"-separated) and a worked explanation.
struct GeneratedMathQuestion
{
    QString type; // "PS" or "DS"
    QString question;
    QStringList options; // five option texts, or empty for a fill-in question
    QString trueAnswer;
    QString solution;
};

// Makes quantitative questions from templates with computed answers. The same
// seed always gives the same questions, so a rebuilt bank is identical and the
// scale banks differ from the demo papers only by their seeds.
class MathQuestionGenerator
{
public:
    explicit MathQuestionGenerator(quint64 seed);

    // style: "PS" (five options), "DS" (two statements) or "FI" (fill-in).
    GeneratedMathQuestion next(const QString &style);

    static QStringList dataSufficiencyOptions();

private:
    quint64 nextRandom();
    int range(int low, int high); // inclusive
    template<typename T>
    const T &pick(const QList<T> &items)
    {
        return items.at(range(0, items.size() - 1));
    }

    GeneratedMathQuestion problemSolving();
    GeneratedMathQuestion dataSufficiency();
    GeneratedMathQuestion fillIn();

    quint64 state;
    int psTurn = 0;
    int dsTurn = 0;
    int fiTurn = 0;
};
