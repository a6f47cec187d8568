// The outside rich-text filter on 1 MB of hostile markup against a plain
// deep copy of the same QString (what any look at the text costs at least).
// For each input: microseconds per filter run and per copy (min / median /
// max over the rounds) and the ratio of the medians; goal <= 50 with the
// limits the program uses (the dictionary's, which read the most). The
// "whole input" line reads all of it (no input cut) to show the cost stays
// linear when nothing stops the scan early.
//
// Usage: bench_richtext [rounds | --quick]

#include "bench/benchkit.h"
#include "platform/richtextfilter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kMegabyte = 1024 * 1024;

qint64 sink = 0;

// `open` repeated up to about 1 MB of characters, then `close` as often.
QString nested(const QString &open, const QString &inner, const QString &close)
{
    const int count = (kMegabyte - inner.size()) / (open.size() + close.size());
    return open.repeated(count) + inner + close.repeated(count);
}

// Nanoseconds per call of `work`, `calls` calls timed together.
double timePerCall(int calls, const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < calls; ++i)
        work();
    return double(timer.nsecsElapsed()) / calls;
}

void report(const char *name, const QString &input, const RichTextFilter::Limits &limits, int rounds)
{
    std::vector<double> filterMicros;
    std::vector<double> copyMicros;
    for (int round = 0; round < rounds; ++round) {
        filterMicros.push_back(timePerCall(3, [&] { sink += RichTextFilter::filter(input, limits).size(); })
                               / 1000.0);
        copyMicros.push_back(timePerCall(20,
                                         [&] {
                                             const QString copy(input.constData(), input.size());
                                             sink += copy.size();
                                         })
                             / 1000.0);
    }
    const BenchFigures filter = benchFiguresOf(filterMicros);
    const BenchFigures copy = benchFiguresOf(copyMicros);
    std::printf("%-34s filter %8.1f / %8.1f / %8.1f us   copy %6.1f / %6.1f / %6.1f us   ratio %6.1f\n", name,
                filter.min, filter.median, filter.max, copy.min, copy.median, copy.max,
                filter.median / copy.median);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = benchRounds(argc, argv, 15);

    const struct
    {
        const char *name;
        QString input;
    } inputs[] = {
        {"nested <table><tr><td>", nested(QStringLiteral("<table><tr><td>"), QStringLiteral("x"),
                                          QStringLiteral("</td></tr></table>"))},
        {"nested <div>", nested(QStringLiteral("<div>"), QStringLiteral("x"), QStringLiteral("</div>"))},
        {"<i> x 333,000", QStringLiteral("<i>").repeated(333000)},
        {"nested <b><i><font color=red>", nested(QStringLiteral("<b><i><font color=red>y"),
                                                 QStringLiteral("x"), QStringLiteral("</font></i></b>"))},
        {"<img src=file:///dev/zero> lines",
         QStringLiteral("<img src=\"file:///dev/zero\">a<br>").repeated(kMegabyte / 32)},
        {"unclosed '<a' x 500,000", QStringLiteral("<a").repeated(kMegabyte / 2)},
        {"1 MB single line of text", QStringLiteral("abcdefgh").repeated(kMegabyte / 8)},
    };

    std::printf("rounds: %d, input about %d characters each\n", rounds, kMegabyte);
    std::printf("-- limits of the dictionary's answers (the most read)\n");
    for (const auto &input : inputs)
        report(input.name, input.input, RichTextFilter::dictionaryAnswer(), rounds);
    std::printf("-- whole input read\n");
    RichTextFilter::Limits whole = RichTextFilter::dictionaryAnswer();
    for (const auto &input : inputs) {
        whole.inputChars = input.input.size();
        report(input.name, input.input, whole, rounds);
    }
    return sink > 0 ? 0 : 1;
}
