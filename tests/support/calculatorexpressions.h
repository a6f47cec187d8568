/*
 * Supplies pairs of expressions whose two texts should give the same value in two evaluators. The
 * hand-written pairs cover functions and notations that differ between the languages, and the
 * random ones cover nesting and precedence. One generator is passed by reference through the whole
 * recursion, so each draw moves it on for the next.
 */
#pragma once

// Expressions that the calculator and muparser both understand, each written
// in the calculator's language and in muparser's (degrees, "lg", "$pi" and so
// on translated). Used by the differential test and by the benchmark.

#include <random>
#include <string>
#include <vector>

namespace CalculatorExpressions {

struct Pair
{
    std::string ours;
    std::string muparser;
};

inline std::vector<Pair> fixedSet()
{
    // Angles are turned into radians inside the call, and results of inverse functions back into
    // degrees outside it. The base comes first in log(2,8), hence ln(8)/ln(2) = 3. The pair 2^3^2
    // checks grouping: 512 from the right, 64 from the left.
    return {
        {"1+2*3", "1+2*3"},
        {"(1+2)*3", "(1+2)*3"},
        {"10-4-3", "10-4-3"},
        {"12/3/2", "12/3/2"},
        {"2*3^2", "2*3^2"},
        {"2^3^2", "2^3^2"},
        {"(-2)^3", "(-2)^3"},
        {"-3+5*2", "-3+5*2"},
        {"(1.5+2.25)*(3.75-10)/7", "(1.5+2.25)*(3.75-10)/7"},
        {"1/3", "1/3"},
        {"123456*789", "123456*789"},
        {"0.000123*4", "0.000123*4"},
        {"sqrt(2)", "sqrt(2)"},
        {"exp(1.5)", "exp(1.5)"},
        {"ln(10)", "ln(10)"},
        {"lg(200)", "log10(200)"},
        {"abs(-3.5)*2", "abs(-3.5)*2"},
        {"sin(30)", "sin(30*_pi/180)"},
        {"cos(60)+tan(45)", "cos(60*_pi/180)+tan(45*_pi/180)"},
        {"sin(10)^2+cos(10)^2", "sin(10*_pi/180)^2+cos(10*_pi/180)^2"},
        {"arctan(1)", "atan(1)*180/_pi"},
        {"arcsin(0.5)", "asin(0.5)*180/_pi"},
        {"arccos(0.25)", "acos(0.25)*180/_pi"},
        {"sinh(1)+cosh(1)", "sinh(1)+cosh(1)"},
        {"tanh(0.5)", "tanh(0.5)"},
        {"arcsinh(1)", "asinh(1)"},
        {"arccosh(2)", "acosh(2)"},
        {"arctanh(0.5)", "atanh(0.5)"},
        {"$pi*2", "_pi*2"},
        {"$e^2", "_e^2"},
        {"pow(2,10)", "2^10"},
        {"log(2,8)", "ln(8)/ln(2)"},
        {"sqr(3.5)", "3.5^2"},
        {"50%", "50/100"},
        {"200*5%+1", "200*(5/100)+1"},
        {"sqrt(sqrt(16)+5)*ln(exp(2))", "sqrt(sqrt(16)+5)*ln(exp(2))"},
        {"((((1+2)*3-4)/5)^2)", "((((1+2)*3-4)/5)^2)"},
        {"1.23456789*9.87654321-0.5", "1.23456789*9.87654321-0.5"},
    };
}

namespace detail {
// Gives a positive number: a draw of 250 becomes 250 % 100 + 1 = 51. In 40 of 100 cases a fraction
// from .1 to .100 follows, written without padding, so 5 means .5 and not .05.
inline std::string number(std::mt19937 &random)
{
    std::uniform_int_distribution<int> whole(0, 999);
    std::uniform_int_distribution<int> fraction(0, 99);
    std::string text = std::to_string(whole(random) % 100 + 1);
    if (fraction(random) < 40)
        text += "." + std::to_string(fraction(random) + 1);
    return text;
}

inline std::string expression(std::mt19937 &random, int depth)
{
    std::uniform_int_distribution<int> pick(0, 9);
    // At depth 0 the recursion must end in a number; above it, 2 draws in 10 end it early.
    if (depth == 0 || pick(random) < 2)
        return number(random);
    // The weights in ten are 3 for +, 2 each for -, * and /, and 1 for ^.
    const int op = pick(random);
    if (op < 3)
        return expression(random, depth - 1) + "+" + expression(random, depth - 1);
    if (op < 5)
        return expression(random, depth - 1) + "-" + expression(random, depth - 1);
    if (op < 7)
        return "(" + expression(random, depth - 1) + ")*" + expression(random, depth - 1);
    // The brackets keep the whole right side as divisor: 8/(2+2) is 2, while 8/2+2 would be 6.
    if (op < 9)
        return expression(random, depth - 1) + "/(" + expression(random, depth - 1) + ")";
    std::uniform_int_distribution<int> exponent(0, 3);
    // The exponent is whole, from 0 to 3, so a base made negative by a subtraction still has a
    // real power.
    return "(" + expression(random, depth - 1) + ")^" + std::to_string(exponent(random));
}
} // namespace detail

// Fixed cases first, then random arithmetic written the same in both
// languages (+ - * / ^ and brackets, positive numbers, divisors never 0).
inline std::vector<Pair> sharedSet(int randomCount = 300, unsigned seed = 20261214u)
{
    std::vector<Pair> set = fixedSet();
    std::mt19937 random(seed);
    for (int i = 0; i < randomCount; ++i) {
        // Depth 4 allows at most 2^4 = 16 numbers in one expression.
        const std::string text = detail::expression(random, 4);
        set.push_back({text, text});
    }
    return set;
}

} // namespace CalculatorExpressions
