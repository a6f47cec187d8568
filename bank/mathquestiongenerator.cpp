/*
 * Turns a seed and a requested style into finished question records: HTML text, option texts,
 * accepted answer and a worked explanation. The entry method picks one of three builders by style,
 * and each builder cycles through its own templates with its own turn counter. They all draw from
 * one shared random state, so the order and number of draws belong to the output: one draw added
 * or moved changes every later question of the same seed. Five-option templates compute the answer
 * first and hand it with typical wrong results to a helper that sorts the options and finds the
 * letter. The other two styles set their answers directly.
 */
#include "bank/mathquestiongenerator.h"

#include <QVector>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

namespace {

// Indexed by the place of a value in the sorted option list, so it needs a letter for each of the
// five options.
const QString kLetters = QStringLiteral("ABCDE");

// Whole values print without decimals and others with two, so 40 gives "40" and 40.5 gives
// "40.50".
QString num(double v)
{
    // The tolerance lets a result such as 89.99999999999 from floating-point arithmetic still
    // print as 90.
    if (std::fabs(v - std::round(v)) < 1e-9)
        return QString::number(qint64(std::llround(v)));
    return QString::number(v, 'f', 2);
}

// Amounts keep two decimals even when whole, so 90 gives "$90.00" and all options of a price
// question look alike.
QString money(double v)
{
    return QStringLiteral("$") + QString::number(v, 'f', 2);
}

// Reduces by the greatest common divisor, so 6 and 8 give "3/4" while 8 and 4 give "2". The
// denominator must not be zero; the callers pass sums or products of positive numbers.
QString fraction(int n, int d)
{
    const int g = std::gcd(n, d);
    n /= g;
    d /= g;
    if (d == 1)
        return QString::number(n);
    return QStringLiteral("%1/%2").arg(n).arg(d);
}

// Result of makeChoices(): the formatted options in ascending order of value and the letter of the
// one that prints like the correct answer.
struct Choices
{
    QStringList texts;
    QString letter;
};

// Five distinct values in ascending order with the correct one at place
// `target` (0-4), so that correct letters spread over A to E. Distractors on
// the wrong side or taken already are replaced by values near the answer; a
// count that cannot go below zero moves the answer up instead.
Choices makeChoices(double correct, QVector<double> distractors, int target,
                    const std::function<QString(double)> &format = num)
{
    // The correct value goes in first, so the duplicate test below also keeps distractors from
    // printing like the answer.
    QVector<double> values{correct};
    // Compares the printed text and not the number, because two options that look the same would
    // make the question ambiguous even if the values differ. With money(), 10.001 and 10.004 both
    // count as "$10.00".
    auto taken = [&](double v) {
        for (double x : values)
            if (format(x) == format(v))
                return true;
        return false;
    };
    // Sorted once and then read from both ends: backwards for values below the answer and forwards
    // for values above it, so the nearest ones are used first either way.
    std::sort(distractors.begin(), distractors.end());
    // Whole answers get whole distractors.
    const bool whole = std::fabs(correct - std::round(correct)) < 1e-9;
    // Spacing of the filler values, about a tenth of the answer and at least 1. An answer of 144
    // gives round(14.4) = 14, an answer of 7 gives 1, and 94.5 gives 9.45.
    const double unit =
        std::max(1.0, whole ? std::round(std::fabs(correct) / 10.0) : std::fabs(correct) / 10.0);
    // Counts the values placed under the answer. When it reaches target, the answer has that index
    // after sorting.
    int below = 0;
    for (auto it = distractors.rbegin(); it != distractors.rend() && below < target; ++it) {
        // A negative distractor is accepted only when the answer itself is negative; for counts,
        // prices and lengths it would be an obvious giveaway.
        if (*it < correct && !taken(*it) && (correct < 0 || *it >= 0)) {
            values.append(*it);
            ++below;
        }
    }
    // Fills what the distractors left open below the answer. For answer 7, target 2 and
    // distractors 5, 8, 11 and 12, the loop above takes 5 and this one adds 6; then 8 and 11 go
    // above, which gives 5, 6, 7, 8, 11 and the letter C.
    for (int step = 1; below < target && step < 50; ++step) {
        const double v = correct - step * unit;
        // Further steps only go lower, so the search ends here with fewer values below than target
        // asked for. An answer of 0 has none below and becomes option A.
        if (correct >= 0 && v < 0)
            break;
        if (!taken(v)) {
            values.append(v);
            ++below;
        }
    }
    // Takes distractors above the answer until there are five values. When the lower side fell
    // short, more places are open here.
    for (double d : distractors)
        if (values.size() < 5 && d > correct && !taken(d))
            values.append(d);
    // Has no upper bound on the steps because each step gives a larger value, and so new text,
    // until five values are found.
    for (int step = 1; values.size() < 5; ++step) {
        const double v = correct + step * unit;
        if (!taken(v))
            values.append(v);
    }
    // Puts the answer at its final index; until here it stood first in the list.
    std::sort(values.begin(), values.end());
    Choices c;
    for (int i = 0; i < values.size(); ++i) {
        c.texts.append(format(values.at(i)));
        // Exactly one text matches, because taken() kept the printed values distinct.
        if (format(values.at(i)) == format(correct))
            c.letter = kLetters.at(i);
    }
    return c;
}

// The text is inserted as markup without escaping, so templates write characters such as "<" as
// entities themselves.
QString para(const QString &text)
{
    return QStringLiteral("<p>") + text + QStringLiteral("</p>");
}

} // namespace

// Multiplying by an odd constant modulo 2^64 maps different seeds to different start states, and
// the added constant keeps seed 0 from starting at state 0.
MathQuestionGenerator::MathQuestionGenerator(quint64 seed)
    : state(seed * 0x9E3779B97F4A7C15ULL + 0x2545F4914F6CDD1DULL)
{
}

// Advances the shared state by a fixed step and scrambles only a copy of it, so the n-th number
// depends on nothing but the seed and n. Unsigned overflow is intended and wraps the same way
// everywhere.
quint64 MathQuestionGenerator::nextRandom()
{
    // SplitMix64: small, fast and the same on every platform.
    quint64 z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Takes the remainder over the number of values, so range(2, 4) adds 0, 1 or 2 to 2. high must not
// be below low: one less would make the divisor zero. Each call uses up exactly one random number,
// even when low equals high.
int MathQuestionGenerator::range(int low, int high)
{
    return low + int(nextRandom() % quint64(high - low + 1));
}

// The order is fixed because the letters in dataSufficiency() refer to it: A and B are the two
// one-statement cases, C needs both, D accepts either and E means that neither way works.
QStringList MathQuestionGenerator::dataSufficiencyOptions()
{
    return {
        QStringLiteral(
            "Statement (1) by itself is enough to answer the question, but statement (2) by itself is not."),
        QStringLiteral(
            "Statement (2) by itself is enough to answer the question, but statement (1) by itself is not."),
        QStringLiteral(
            "The two statements together are enough to answer the question, but neither statement by itself is."),
        QStringLiteral("Each statement by itself is enough to answer the question."),
        QStringLiteral("The two statements together are not enough to answer the question."),
    };
}

// An unknown style falls through to a five-option question rather than failing, so callers that
// want an error must check the style beforehand. A fill-in question comes back with type "PS" and
// is recognised by its empty options.
GeneratedMathQuestion MathQuestionGenerator::next(const QString &style)
{
    if (style == QLatin1String("DS"))
        return dataSufficiency();
    if (style == QLatin1String("FI"))
        return fillIn();
    return problemSolving();
}

// Each template draws its numbers, computes the result, fills in question and solution and calls
// makeChoices(). The code after the switch then copies options and letter, so a new template only
// has to set these three things.
GeneratedMathQuestion MathQuestionGenerator::problemSolving()
{
    GeneratedMathQuestion q;
    q.type = QStringLiteral("PS");
    Choices c;
    // Must equal the number of branches below, cases 0 to 12 plus the default. A case beyond this
    // count would never be chosen.
    const int kTemplates = 14;
    // Walk the templates in turn from a random start so a paper mixes them.
    if (psTurn == 0)
        psTurn = range(1, kTemplates);
    // A start value of 13 runs the default branch first and then case 0, since 14 % 14 is 0. The
    // counter starts from 1 or more and then only grows, so the zero that means "not started" does
    // not come back.
    const int which = (psTurn++) % kTemplates;
    // Drawn before the template's own numbers; moving it would change every question of a given
    // seed.
    const int target = range(0, 4);
    switch (which) {
    case 0: {
        const int p = range(2, 20) * 20;
        const int a = pick(QList<int>{10, 20, 25, 40, 50});
        const int b = pick(QList<int>{10, 20, 25, 30});
        // With p = 200, a = 20 and b = 25 the price rises to 240 and falls to 180. The steps of 20
        // dollars and 5 percent make the result a whole number of cents, so rounding in money()
        // loses nothing.
        const double up = p * (100 + a) / 100.0;
        const double result = up * (100 - b) / 100.0;
        q.question = para(
            QStringLiteral(
                "The price of a jacket was $%1. The price was raised by %2 percent, and later the new price "
                "was cut by %3 percent. What was the final price of the jacket?")
                .arg(p)
                .arg(a)
                .arg(b));
        // Typical mistakes: netting the percentages (190 for the numbers above), no change (200),
        // the raise alone (240) and the cut alone (150). When a equals b the first two coincide
        // and makeChoices() replaces one.
        c = makeChoices(result, {p * (100.0 + a - b) / 100.0, double(p), up, p * (100.0 - b) / 100.0}, target,
                        money);
        q.solution =
            para(
                QStringLiteral(
                    "After the raise the price is %1 &times; %2 = %3. After the cut it is %3 &times; %4 = %5.")
                    .arg(money(p), num((100 + a) / 100.0), money(up), num((100 - b) / 100.0), money(result)))
            + para(QStringLiteral(
                "The two percentages apply to different bases, so they do not simply cancel or add."));
        break;
    }
    case 1: {
        const int a = range(2, 9);
        const int x = range(-9, 12);
        const int b = range(-20, 20);
        // The right side is computed from a chosen x, which guarantees a whole solution. The text
        // shows the sign of b separately, so b = -7 prints a minus sign and 7.
        const int cc = a * x + b;
        q.question = para(QStringLiteral("If %1x %2 %3 = %4, what is the value of x?")
                              .arg(a)
                              .arg(b < 0 ? QStringLiteral("&minus;") : QStringLiteral("+"))
                              .arg(std::abs(b))
                              .arg(cc));
        // For x = 0 the sign-error distractor -x equals the answer and is dropped as a duplicate.
        c = makeChoices(x, {double(x + 1), double(x - 1), double(-x), double(x + 2)}, target);
        q.solution = para(QStringLiteral("Subtract %1 from both sides: %2x = %3. Divide by %2: x = %4.")
                              .arg(b)
                              .arg(a)
                              .arg(cc - b)
                              .arg(x));
        break;
    }
    case 2: {
        const int n = range(4, 8);
        const int m = range(12, 40);
        const int d = range(1, 4);
        // The new sum minus the old one, (n + 1)(m + d) - nm, simplifies to this. For n = 4, m =
        // 20 and d = 2 it is 110 - 80 = 30.
        const int added = m + (n + 1) * d;
        q.question = para(
            QStringLiteral(
                "The average (arithmetic mean) of %1 numbers is %2. When one more number is added to the "
                "list, the average of all %3 numbers becomes %4. What number was added?")
                .arg(n)
                .arg(m)
                .arg(n + 1)
                .arg(m + d));
        // The wrong values for that example are the new mean 22, one share too few 28, one share
        // too many 32, and 24.
        c = makeChoices(added, {double(m + d), double(m + n * d), double(added + d), double(m + 2 * d)},
                        target);
        q.solution = para(
            QStringLiteral(
                "The first %1 numbers add up to %1 &times; %2 = %3. The %4 numbers add up to %4 &times; %5 = %6. "
                "The added number is %6 &minus; %3 = %7.")
                .arg(n)
                .arg(m)
                .arg(n * m)
                .arg(n + 1)
                .arg(m + d)
                .arg((n + 1) * (m + d))
                .arg(added));
        break;
    }
    case 3: {
        // Each pair has a product divisible by its sum, which makes the integer division below
        // exact: 3 and 6 give 18 / 9 = 2. A new pair must keep this and list the larger number
        // second, because the difference serves as a distractor.
        const QList<QPair<int, int>> pairs{{3, 6},   {4, 12},  {6, 12}, {10, 15},
                                           {12, 24}, {20, 30}, {6, 30}, {12, 36}};
        const auto pr = pick(pairs);
        const int t = pr.first * pr.second / (pr.first + pr.second);
        q.question = para(
            QStringLiteral(
                "Working alone, one machine fills an order in %1 hours and a second machine fills the same "
                "order in %2 hours. Working together at these rates, how many hours do the two machines "
                "need to fill the order?")
                .arg(pr.first)
                .arg(pr.second));
        // The mean of the two times may end in .5 and then prints with two decimals beside whole
        // options.
        c = makeChoices(t,
                        {(pr.first + pr.second) / 2.0, double(pr.first + pr.second),
                         double(pr.second - pr.first), t + 1.0},
                        target);
        q.solution = para(
            QStringLiteral(
                "Together they fill 1/%1 + 1/%2 = %3 of the order per hour, so the order takes %4 hours.")
                .arg(pr.first)
                .arg(pr.second)
                .arg(fraction(pr.first + pr.second, pr.first * pr.second))
                .arg(t));
        break;
    }
    case 4: {
        const int a = range(2, 7);
        int b = range(2, 9);
        // Unequal parts keep the tea count, used as a distractor, different from the coffee count
        // that is asked for. Since a is at most 7, b stays within 9.
        if (b == a)
            ++b;
        const int k = range(3, 12);
        const int total = (a + b) * k;
        q.question = para(
            QStringLiteral(
                "In a club the ratio of members who prefer tea to members who prefer coffee is %1 to %2. "
                "If the club has %3 members and each prefers exactly one of the two, how many prefer coffee?")
                .arg(a)
                .arg(b)
                .arg(total));
        // For a = 3, b = 5 and k = 4 the club has 32 members and the answer is 20. The distractors
        // are 12, 16, 23 and again 16, and the second 16 is dropped. When b is less than a the
        // last formula can turn negative, which makeChoices() also refuses.
        c = makeChoices(b * k,
                        {double(a * k), double(total / 2), double(b * k + a),
                         double((b - a) * k + total / 4)},
                        target);
        q.solution =
            para(QStringLiteral("The members split into %1 + %2 = %3 equal parts of %4 / %3 = %5 members. "
                                "Coffee takes %2 parts: %2 &times; %5 = %6.")
                     .arg(a)
                     .arg(b)
                     .arg(a + b)
                     .arg(total)
                     .arg(k)
                     .arg(b * k));
        break;
    }
    case 5: {
        const int w = range(3, 12);
        // The length exceeds the width by at least 2, so the squared length used as a distractor
        // differs from the area.
        const int l = w + range(2, 10);
        const int perimeter = 2 * (l + w);
        q.question = para(
            QStringLiteral("A rectangular garden has a perimeter of %1 meters and a length of %2 meters. "
                           "What is its area, in square meters?")
                .arg(perimeter)
                .arg(l));
        // With w = 5 and l = 9 the perimeter is 28 and the area 45; the distractors are 81, 63, 54
        // and 40.
        c = makeChoices(l * w,
                        {double(l * l), double(perimeter * l / 4), double(l * (w + 1)), double((l - 1) * w)},
                        target);
        q.solution =
            para(QStringLiteral("Length plus width is %1 / 2 = %2, so the width is %2 &minus; %3 = %4. "
                                "The area is %3 &times; %4 = %5.")
                     .arg(perimeter)
                     .arg(l + w)
                     .arg(l)
                     .arg(w)
                     .arg(l * w));
        break;
    }
    case 6: {
        // Whole-number right triangles with the hypotenuse last. Scaling by k keeps them
        // right-angled and the root whole, so 3, 4, 5 with k = 2 gives 6, 8, 10.
        const QList<QVector<int>> triples{{3, 4, 5}, {5, 12, 13}, {8, 15, 17}, {7, 24, 25}, {20, 21, 29}};
        const QVector<int> t = pick(triples);
        const int k = range(1, 4);
        const int a = t[0] * k, b = t[1] * k, h = t[2] * k;
        q.question =
            para(QStringLiteral("The two shorter sides of a right triangle are %1 and %2 units long. "
                                "How long, in units, is the third side?")
                     .arg(a)
                     .arg(b));
        // Adding the sides is the main mistake. For 3, 4, 5 unscaled, b + 1 is the answer itself
        // and gets replaced.
        c = makeChoices(h, {double(a + b), double(h + k), double(b + 1), double(h - 2 * k)}, target);
        q.solution = para(
            QStringLiteral(
                "By the Pythagorean theorem the hypotenuse is the square root of %1&sup2; + %2&sup2; = %3, "
                "which is %4.")
                .arg(a)
                .arg(b)
                .arg(a * a + b * b)
                .arg(h));
        break;
    }
    case 7: {
        const int k = range(5, 11);
        // The remainder must stay under the divisor; k is at least 5, so the range is never empty.
        const int r = range(2, k - 1);
        const int m = range(2, 4);
        // For k = 7, r = 5 and m = 3 this is 15 % 7 = 1. It can be 0, as with k = 6, r = 3 and m =
        // 2, and the answer is then option A.
        const int answer = (m * r) % k;
        q.question = para(QStringLiteral("When the positive integer n is divided by %1, the remainder is %2. "
                                         "What is the remainder when %3n is divided by %1?")
                              .arg(k)
                              .arg(r)
                              .arg(m));
        // Two distractors wrap around at k so that they remain possible remainders. When m * r is
        // below k the first one equals the answer and is skipped.
        c = makeChoices(answer,
                        {double(m * r), double(r), double((answer + 1) % k), double((answer + 2) % k),
                         double(k - 1)},
                        target);
        q.solution = para(
            QStringLiteral(
                "Write n = %1q + %2. Then %3n = %1(%3q) + %4, and %4 leaves the remainder %5 when divided by %1.")
                .arg(k)
                .arg(r)
                .arg(m)
                .arg(m * r)
                .arg(answer));
        break;
    }
    case 8: {
        const int n = range(5, 14);
        // One of two neighbouring integers is even, so the halving is exact. Six people give 15.
        const int answer = n * (n - 1) / 2;
        q.question =
            para(QStringLiteral(
                     "At a meeting, each of %1 people shakes hands exactly once with each of the others. "
                     "How many handshakes take place?")
                     .arg(n));
        // The wrong values count each handshake twice, let people shake their own hand, or miss by
        // one: 30, 36, 21 and 14 for six people.
        c = makeChoices(answer,
                        {double(n * (n - 1)), double(n * n), double(n * (n + 1) / 2), double(answer - 1)},
                        target);
        q.solution = para(QStringLiteral("Each handshake is a pair of people: %1 &times; %2 / 2 = %3.")
                              .arg(n)
                              .arg(n - 1)
                              .arg(answer));
        break;
    }
    case 9: {
        const int red = range(2, 9);
        const int blue = range(2, 9);
        const int total = red + blue;
        q.question =
            para(QStringLiteral("A box holds %1 red tokens and %2 blue tokens. One token is drawn at random. "
                                "What is the probability that it is red?")
                     .arg(red)
                     .arg(blue));
        // makeChoices() works on doubles, so the numerator is rounded back to an integer here. The
        // denominator is the same for all options, which means that different numerators also give
        // different reduced fractions.
        auto asFraction = [total](double v) { return fraction(int(std::lround(v)), total); };
        // Values are numerators over the total, so the options sort by size.
        c = makeChoices(red,
                        {double(blue), double(red > 1 ? red - 1 : red + 2), double(red + 1),
                         double(total - 1)},
                        target, asFraction);
        q.solution = para(QStringLiteral("%1 of the %2 tokens are red, so the probability is %1/%2 = %3.")
                              .arg(red)
                              .arg(total)
                              .arg(fraction(red, total)));
        break;
    }
    case 10: {
        // Each pair has a whole harmonic mean, for example 2 * 30 * 60 / 90 = 40, so the integer
        // division for avg is exact. The faster speed comes second to keep the difference
        // positive.
        const QList<QPair<int, int>> pairs{{30, 60}, {40, 60}, {20, 30}, {60, 90}, {45, 90}, {36, 45}};
        const auto pr = pick(pairs);
        const int avg = 2 * pr.first * pr.second / (pr.first + pr.second);
        q.question = para(
            QStringLiteral(
                "A courier drives from a depot to a client at %1 kilometers per hour and returns along the "
                "same road at %2 kilometers per hour. What is the average speed for the round trip, in "
                "kilometers per hour?")
                .arg(pr.first)
                .arg(pr.second));
        // For 30 and 60 the tempting plain mean is 45; the others are 30, 42 and 60.
        c = makeChoices(avg,
                        {(pr.first + pr.second) / 2.0, double(pr.second - pr.first), double(avg + 2),
                         double(pr.second)},
                        target);
        q.solution = para(
            QStringLiteral(
                "For a distance d each way the time is d/%1 + d/%2, so the average speed is "
                "2d divided by that time: 2 &times; %1 &times; %2 / (%1 + %2) = %3. "
                "The plain mean of the two speeds is too high because more time is spent at the lower speed.")
                .arg(pr.first)
                .arg(pr.second)
                .arg(avg));
        break;
    }
    case 11: {
        const int a = range(2, 9);
        const int b = range(1, 6);
        // 4 to the power b is 2 to the power 2b, so a = 3 and b = 2 give 3 + 4 = 7. Adding the
        // exponents unchanged gives the distractor 5.
        const int x = a + 2 * b;
        q.question =
            para(QStringLiteral(
                     "If 2<sup>%1</sup> &times; 4<sup>%2</sup> = 2<sup>x</sup>, what is the value of x?")
                     .arg(a)
                     .arg(b));
        c = makeChoices(x, {double(a + b), double(a * b * 2), double(a + 4 * b), double(x + 1)}, target);
        q.solution = para(
            QStringLiteral(
                "4<sup>%1</sup> = 2<sup>%2</sup>, so the product is 2<sup>%3 + %2</sup> = 2<sup>%4</sup> and x = %4.")
                .arg(b)
                .arg(2 * b)
                .arg(a)
                .arg(x));
        break;
    }
    case 12: {
        const int p = range(1, 9) * 1000;
        const int r = pick(QList<int>{5, 10, 20});
        // For 1000 dollars at 5 percent this is 1102.50. Deposits in whole thousands and these
        // rates give whole cents, and money() hides the small floating-point error of pow().
        const double result = p * std::pow(1 + r / 100.0, 2);
        q.question = para(
            QStringLiteral("A deposit of $%1 earns %2 percent interest per year, compounded once a year. "
                           "What is the balance after two years?")
                .arg(p)
                .arg(r));
        // Simple interest, a single year, a slightly high balance and three years of simple
        // interest: 1100, 1050, 1112.50 and 1150 for that deposit.
        c = makeChoices(result,
                        {p * (1 + 2 * r / 100.0), p * (1 + r / 100.0), result + p / 100.0,
                         p * (1 + 3 * r / 100.0)},
                        target, money);
        q.solution =
            para(QStringLiteral("Each year multiplies the balance by %1: %2 &times; %1 &times; %1 = %3. "
                                "Simple interest would give only %4.")
                     .arg(num(1 + r / 100.0), money(p), money(result), money(p * (1 + 2 * r / 100.0))));
        break;
    }
    default: {
        const int lo = range(-5, 5);
        const int hi = lo + range(6, 14);
        // Integers x with lo < 2x + 1 <= hi.
        int count = 0;
        // The solution names both ends of the range. hi is at least 6 above lo, so at least three
        // integers match and both values get set.
        int first = 0, last = 0;
        // Plain counting avoids separate formulas for odd and even limits. The limits lie between
        // -5 and 19, so the solutions lie well inside the loop bounds. For lo = 0 and hi = 7 it
        // finds x = 0 to 3, a count of 4.
        for (int x = -50; x <= 50; ++x) {
            if (lo < 2 * x + 1 && 2 * x + 1 <= hi) {
                if (count == 0)
                    first = x;
                last = x;
                ++count;
            }
        }
        q.question =
            para(QStringLiteral("How many integers x satisfy %1 &lt; 2x + 1 &le; %2?").arg(lo).arg(hi));
        c = makeChoices(count,
                        {double(hi - lo), double(count + 1), double(count - 1), double((hi - lo) / 2 + 2)},
                        target);
        q.solution = para(
            QStringLiteral(
                "Subtract 1 and halve: %1 &lt; x &le; %2. The integers are %3 through %4, which makes %5.")
                .arg(num((lo - 1) / 2.0), num((hi - 1) / 2.0))
                .arg(first)
                .arg(last)
                .arg(count));
        break;
    }
    }
    q.options = c.texts;
    q.trueAnswer = c.letter;
    // The letter is known only after makeChoices() has sorted the values, so the closing sentence
    // is added here and not in the templates.
    q.solution += para(QStringLiteral("The answer is %1.").arg(c.letter));
    return q;
}

// Every template writes its question, two statements, an explanation and the letter into locals,
// and the end of the method assembles them. Options come from the fixed list, so the letter has to
// fit its order.
GeneratedMathQuestion MathQuestionGenerator::dataSufficiency()
{
    GeneratedMathQuestion q;
    q.type = QStringLiteral("DS");
    q.options = dataSufficiencyOptions();
    // Counts cases 0 to 6 plus the default and has to grow with them, as in problemSolving().
    const int kTemplates = 8;
    if (dsTurn == 0)
        dsTurn = range(1, kTemplates);
    const int which = (dsTurn++) % kTemplates;
    QString ask, s1, s2, why;
    QString letter;
    // A template that has one sufficient statement may put it first or second.
    const bool swap = range(0, 1) == 1;
    switch (which) {
    case 0: {
        // Neither statement fixes x because y is free. For x = 8 and y = 3 they read 11 and 5, and
        // their sum 16 gives x = 8.
        const int x = range(1, 15), y = range(1, 15);
        ask = QStringLiteral("What is the value of x?");
        s1 = QStringLiteral("x + y = %1").arg(x + y);
        s2 = QStringLiteral("x &minus; y = %1").arg(x - y);
        letter = QStringLiteral("C");
        why =
            QStringLiteral(
                "Each statement alone is one equation in two unknowns. Together, adding them gives 2x = %1, so x = %2.")
                .arg(2 * x)
                .arg(x);
        break;
    }
    case 1: {
        // x must not be 0: the square would then have a single root and statement (2) would be
        // enough as well.
        const int x = range(2, 12);
        ask = QStringLiteral("What is the value of x?");
        s1 = QStringLiteral("3x + 2 = %1").arg(3 * x + 2);
        s2 = QStringLiteral("x<sup>2</sup> = %1").arg(x * x);
        letter = QStringLiteral("A");
        why =
            QStringLiteral(
                "The linear equation gives x = %1 at once. The square gives x = %1 or x = &minus;%1, two values.")
                .arg(x);
        break;
    }
    case 2: {
        // Has no numbers to draw, so apart from the order of other templates it reads the same
        // each time it comes up.
        ask = QStringLiteral("Is the integer n even?");
        s1 = QStringLiteral("n + 1 is odd.");
        s2 = QStringLiteral("n + 2 is even.");
        letter = QStringLiteral("D");
        why = QStringLiteral(
            "If n + 1 is odd, n is even. If n + 2 is even, n is even as well. Each statement settles the question.");
        break;
    }
    case 3: {
        const int s = range(3, 20), t = range(1, 9);
        ask = QStringLiteral("What is the value of x + y?");
        s1 = QStringLiteral("2x + 2y = %1").arg(2 * s);
        s2 = QStringLiteral("x = %1").arg(t);
        letter = QStringLiteral("A");
        why = QStringLiteral(
                  "Halving the first equation gives x + y = %1. Knowing x alone says nothing about y.")
                  .arg(s);
        break;
    }
    case 4: {
        // Doubling the total along with both quantities makes the statements equivalent, which is
        // what makes E correct. A total of 10 gives 20 in the second statement.
        const int s = range(5, 20);
        ask = QStringLiteral("What is the price of one notebook?");
        s1 = QStringLiteral("Three notebooks and two pens cost $%1 in all.").arg(s);
        s2 = QStringLiteral("Six notebooks and four pens cost $%1 in all.").arg(2 * s);
        letter = QStringLiteral("E");
        why = QStringLiteral(
            "The second statement is the first one doubled, so together they still give only one equation in two unknowns.");
        break;
    }
    case 5: {
        ask = QStringLiteral("Is x &gt; 0?");
        s1 = QStringLiteral("x<sup>3</sup> &gt; 0");
        s2 = QStringLiteral("x<sup>2</sup> &gt; 0");
        letter = QStringLiteral("A");
        why = QStringLiteral(
            "A cube keeps the sign, so x<sup>3</sup> &gt; 0 means x &gt; 0. A square is positive for every non-zero x, "
            "positive or negative.");
        break;
    }
    case 6: {
        const int l = range(4, 15), w = range(2, 9);
        ask = QStringLiteral("What is the area of rectangle R?");
        s1 = QStringLiteral("The length of R is %1.").arg(l);
        s2 = QStringLiteral("The width of R is %1.").arg(w);
        letter = QStringLiteral("C");
        why =
            QStringLiteral(
                "The area needs both sides: together they give %1 &times; %2 = %3; either side alone leaves the other open.")
                .arg(l)
                .arg(w)
                .arg(l * w);
        break;
    }
    default: {
        // The sum is built as three times the mean so that the average is a whole number.
        const int s = range(10, 60), t = range(3, 9);
        ask = QStringLiteral("What is the average (arithmetic mean) of a, b and c?");
        s1 = QStringLiteral("a + b + c = %1").arg(s * 3);
        s2 = QStringLiteral("a + b = %1").arg(t * 2);
        letter = QStringLiteral("A");
        why = QStringLiteral(
                  "The sum alone gives the average %1 / 3 = %2. The second statement says nothing about c.")
                  .arg(s * 3)
                  .arg(s);
        break;
    }
    }
    // Exchanging the statements also exchanges the meaning of A and B. For x = 4 the equation 3x +
    // 2 = 14 moves to place (2) and the letter becomes B. C, D and E do not depend on the order,
    // so nothing is moved for them.
    if (swap && (letter == QLatin1String("A") || letter == QLatin1String("B"))) {
        std::swap(s1, s2);
        letter = letter == QLatin1String("A") ? QStringLiteral("B") : QStringLiteral("A");
    }
    q.question = para(ask) + para(QStringLiteral("(1) ") + s1) + para(QStringLiteral("(2) ") + s2);
    q.trueAnswer = letter;
    q.solution = para(why) + para(QStringLiteral("The answer is %1.").arg(letter));
    return q;
}

// Leaves the options empty, which marks the question as one with a typed answer. The answer holds
// the accepted spellings joined by "@".
GeneratedMathQuestion MathQuestionGenerator::fillIn()
{
    GeneratedMathQuestion q;
    q.type = QStringLiteral("PS");
    // Starts with template 0 for every new generator and uses no random number for the choice,
    // unlike the other two styles.
    const int which = (fiTurn++) % 4;
    switch (which) {
    case 0: {
        // Fractions over these totals end after at most three decimals, as 1/8 = 0.125, so the
        // decimal answer is exact.
        const int total = pick(QList<int>{4, 5, 8, 10, 20, 25});
        // Leaving out 0 and the full total keeps the probability strictly between 0 and 1.
        const int part = range(1, total - 1);
        const double p = double(part) / total;
        q.question =
            para(QStringLiteral(
                     "A jar holds %1 marbles, %2 of them green. A marble is taken at random. What is the "
                     "probability that it is green? Enter a decimal or a fraction.")
                     .arg(total)
                     .arg(part));
        const QString dec = QString::number(p, 'g', 6);
        QStringList accepted{dec};
        if (dec.startsWith(QLatin1String("0.")))
            accepted.append(dec.mid(1)); // ".25" is written by many candidates
        const QString frac = fraction(part, total);
        if (!accepted.contains(frac))
            accepted.append(frac);
        // For 2 of 8 marbles this gives "0.25@.25@1/4".
        q.trueAnswer = accepted.join(QLatin1Char('@'));
        q.solution = para(QStringLiteral("%1 of %2 marbles are green: %1/%2 = %3 = %4.")
                              .arg(part)
                              .arg(total)
                              .arg(frac, dec));
        break;
    }
    case 1: {
        const int a = range(2, 9), x = range(2, 15), b = range(1, 30);
        q.question = para(QStringLiteral("If %1x + %2 = %3, what is x?").arg(a).arg(b).arg(a * x + b));
        q.trueAnswer = QString::number(x);
        q.solution = para(QStringLiteral("%1x = %2 &minus; %3 = %4, so x = %4 / %1 = %5.")
                              .arg(a)
                              .arg(a * x + b)
                              .arg(b)
                              .arg(a * x)
                              .arg(x));
        break;
    }
    case 2: {
        const int pct = pick(QList<int>{5, 15, 25, 35, 45, 60});
        const int base = range(2, 12) * 20;
        // The base is a multiple of 20 and the percentage a multiple of 5, so their product
        // divides by 100 exactly: 35 percent of 60 is 2100 / 100 = 21.
        const int answer = pct * base / 100;
        q.question = para(QStringLiteral("What is %1 percent of %2?").arg(pct).arg(base));
        q.trueAnswer = QString::number(answer);
        q.solution = para(QStringLiteral("%1/100 &times; %2 = %3.").arg(pct).arg(base).arg(answer));
        break;
    }
    default: {
        const int n = range(3, 6);
        QStringList values;
        int sum = 0;
        for (int i = 0; i < n; ++i) {
            const int v = range(1, 30);
            values.append(QString::number(v));
            sum += v;
        }
        // Make the sum divisible so the mean is exact.
        const int fix = (n - sum % n) % n;
        // Has to happen before the values are joined into the question, so that the numbers shown
        // have the mean given as the answer.
        values[0] = QString::number(values[0].toInt() + fix);
        sum += fix;
        q.question = para(QStringLiteral("What is the average (arithmetic mean) of %1?")
                              .arg(values.join(QStringLiteral(", "))));
        q.trueAnswer = QString::number(sum / n);
        q.solution = para(QStringLiteral("The sum is %1 and there are %2 numbers: %1 / %2 = %3.")
                              .arg(sum)
                              .arg(n)
                              .arg(sum / n));
        break;
    }
    }
    return q;
}
