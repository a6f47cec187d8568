#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The fields of one question row (TestContext or TestContext_R/_W/_M) plus
// the passage of its passage group and, for a data-table question, the rows
// of its table.
struct QuestionRecord
{
    int answerId = 0;
    int rowTestId = 0;
    int rowQNumber = 0;
    int questionRefId = 0;
    QString question;
    QString answerA;
    QString answerB;
    QString answerC;
    QString answerD;
    QString answerE;
    QString personalAnswer;
    QString trueAnswer;
    QString wrong;
    QString questionKind;
    QString questionType;
    QString note;
    QString collect;
    QString solution;
    QString answered;
    int time = 0;
    QString status;
    QString passage;
    // The TestContextIR rows of an Integrated Reasoning table question
    // ("IR-04"), each as its nine columns; empty for every other question.
    QVector<QStringList> irTableRows;

    // Back to the start values (every text empty, every number 0).
    void clear();
};

// The question on screen: every question load overwrites it.
inline QuestionRecord currentQuestion;
