#pragma once

// What the practice benchmarks share: a bank made by the bank builder from
// the demo sources with every practice set written `copies` times, and the
// min/median/max of a series.

#include "bank/questionbankbuilder.h"

#include <QDate>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <vector>

inline QString buildPracticeBank(const QString &dataDir, const QString &installDir, int copies,
                                 const QString &passPhrase)
{
    QuestionBankBuilder builder;
    builder.setScaleCopies(copies);
    if (!builder.load(dataDir) || !builder.write(installDir, passPhrase, QDate(2027, 3, 6))) {
        std::fprintf(stderr, "cannot build the bank: %s\n", qPrintable(builder.errorString()));
        return QString();
    }
    return QuestionBankBuilder::databasePath(installDir);
}

struct BenchFigures
{
    double min = 0;
    double median = 0;
    double max = 0;
};

inline BenchFigures benchFiguresOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    if (values.empty())
        return {};
    return {values.front(), values[values.size() / 2], values.back()};
}
