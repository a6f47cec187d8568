// Calculator evaluation speed against muparser on the shared expression set.
// Ours: a new evaluator per evaluation, from the text, as the window does.
// muparser: one parser, SetExpr + Eval per evaluation (it parses each time).
// Rounds alternate which side runs first. Prints ns per evaluation and the
// ratio ours / muparser.

#include "bench/benchmode.h"
#include "rules/expressionevaluator.h"
#include "tests/support/calculatorexpressions.h"

#include <muParser.h>

#include <QCoreApplication>
#include <QString>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

double sink = 0.0;

long long runOurs(const std::vector<QString> &texts)
{
    const auto start = Clock::now();
    for (const QString &text : texts) {
        ExpressionEvaluator evaluator;
        QString result;
        sink += evaluator.evaluate(result, text) + result.size();
    }
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
}

long long runMuparser(mu::Parser &parser, const std::vector<std::string> &texts)
{
    const auto start = Clock::now();
    for (const std::string &text : texts) {
        try {
            parser.SetExpr(text);
            sink += parser.Eval();
        } catch (const mu::Parser::exception_type &) {
            sink += 1;
        }
    }
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<QString> ours;
    std::vector<std::string> theirs;
    for (const CalculatorExpressions::Pair &pair : CalculatorExpressions::sharedSet()) {
        ours.push_back(QString::fromStdString(pair.ours));
        theirs.push_back(pair.muparser);
    }
    mu::Parser parser;

    const int rounds = benchRounds(argc, argv, 200);
    long long oursTotal = 0;
    long long theirsTotal = 0;
    runOurs(ours); // warm up both
    runMuparser(parser, theirs);
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            oursTotal += runOurs(ours);
            theirsTotal += runMuparser(parser, theirs);
        } else {
            theirsTotal += runMuparser(parser, theirs);
            oursTotal += runOurs(ours);
        }
    }
    const double evaluations = double(rounds) * double(ours.size());
    const double oursNs = double(oursTotal) / evaluations;
    const double theirsNs = double(theirsTotal) / evaluations;
    std::printf("expressions: %zu, rounds: %d\n", ours.size(), rounds);
    std::printf("calculator: %.0f ns per evaluation\n", oursNs);
    std::printf("muparser:   %.0f ns per evaluation\n", theirsNs);
    std::printf("ratio calculator/muparser: %.3f (goal <= 1.0)\n", oursNs / theirsNs);
    return sink == -1.0 ? 1 : 0;
}
