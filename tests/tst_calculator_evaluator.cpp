/*
 * Runs arithmetic expressions as text through ExpressionEvaluator and compares the return code,
 * the output text and, for some failures, the marked error range. A successful evaluation returns
 * 1 and leaves the formatted number in the text; a failed one returns another code and leaves
 * there the name of the operator or function concerned, or nothing. Most checks are tables: a data
 * function fills rows and its partner runs once per row with a new evaluator. The variable tests
 * also write to the persistent settings, so a temporary environment has to be in place before the
 * first of them runs.
 */
#include "rules/calculatorsettings.h"
#include "rules/expressionevaluator.h"
#include "support/testenvironment.h"

#include <QSettings>
#include <QtTest>

// Qt Test calls the private slots in declaration order and pairs a slot with the one of the same
// name ending in _data. A renamed slot therefore needs its partner renamed too. Slots without such
// a partner run once.
class tst_calculator_evaluator : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot once before the others; if a check in it fails, the remaining tests
    // are not executed.
    void initTestCase();

    void evaluates_data();
    void evaluates();
    void errors_data();
    void errors();
    void formatting_data();
    void formatting();
    void variables_data();
    void variables();
    void combinationsAreExact_data();
    void combinationsAreExact();
    void deepNestingAndLength();
    void expressionIsNeverChanged();

private:
    // Keeps the calculator's store away from the user's own settings.
    std::unique_ptr<TestEnvironment> env;
};

void tst_calculator_evaluator::initTestCase()
{
    // The environment has to exist before any QSettings object is made, since the probe below must
    // already resolve to a path inside it.
    env = std::make_unique<TestEnvironment>();
    QVERIFY(env->isValid());
    QSettings probe(CalculatorSettings::organisationName(), CalculatorSettings::applicationName());
    // Proves the redirection by the real file path. Without this stop, the variable tests would
    // overwrite or remove values stored by the installed calculator.
    QVERIFY2(probe.fileName().startsWith(env->root()), qPrintable(probe.fileName()));
}

void tst_calculator_evaluator::evaluates_data()
{
    // The values streamed into a row must follow the order and types of these columns; string
    // literals are turned into QString by Qt Test.
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("result");

    // precedence and associativity
    QTest::newRow("power right-assoc") << "2^3^2"
                                       << "512";
    QTest::newRow("power over product") << "2*3^2"
                                        << "18";
    QTest::newRow("minus left-assoc") << "10-4-3"
                                      << "3";
    QTest::newRow("divide left-assoc") << "12/3/2"
                                       << "2";
    QTest::newRow("product over sum") << "2+3*4"
                                      << "14";
    QTest::newRow("brackets") << "(2+3)*4"
                              << "20";
    // The sign is applied after the power, so the result is -(2^2). Only brackets make the
    // negative number the base, as in the next row.
    QTest::newRow("unary minus below power") << "-2^2"
                                             << "-4";
    QTest::newRow("bracketed negative") << "(-2)^2"
                                        << "4";
    QTest::newRow("unary plus dropped") << "+5-(+2)"
                                        << "3";
    QTest::newRow("div over sum") << "1+7 div 2"
                                  << "4";
    QTest::newRow("nad over div") << "10 div 5 nad 2"
                                  << "1";
    // The bracketed argument ends the function call, so this is 0.5 squared. Squaring the angle
    // first would give sin(900), which is 0.
    QTest::newRow("function then power") << "sin(30)^2"
                                         << "0.25";
    // The root of 2 is 1.41421; the blank in the expected text comes from the digit grouping that
    // formatting() tests on its own.
    QTest::newRow("power of function") << "2^sin(30)"
                                       << "1.414 21";
    // Without brackets the function takes just the number after it: sin 30 is 0.5, plus 1. Taking
    // the whole sum would give the sine of 31.
    QTest::newRow("function without brackets") << "sin 30 + 1"
                                               << "1.5";
    QTest::newRow("percent at once") << "200*5%"
                                     << "10";
    QTest::newRow("factorial then power") << "3!^2"
                                          << "36";

    // implicit multiplication
    QTest::newRow("number bracket") << "2(3)"
                                    << "6";
    QTest::newRow("bracket bracket") << "(2)(3)"
                                     << "6";
    // The percent sign is a postfix operator and not a remainder: 50% becomes 0.5, and the number
    // after it is multiplied in, giving 1.
    QTest::newRow("percent number") << "50%2"
                                    << "1";
    // A finished factorial also counts as a left factor: 3! is 6, times 2 is 12.
    QTest::newRow("factorial number") << "3!2"
                                      << "12";
    QTest::newRow("number function") << "2sin(30)"
                                     << "1";
    QTest::newRow("constant constant") << "$pi$e"
                                       << "8.539 73";
    QTest::newRow("constant bracket") << "$pi(2)"
                                      << "6.283 19";
    // Blanks are ignored even inside names and numbers. This lets a grouped result such as "1 001"
    // be typed back in, but it also joins neighbouring words, which the error table covers with "2
    // mod x".
    QTest::newRow("blanks inside constant") << "$p i"
                                            << "3.141 59";
    QTest::newRow("blanks inside number") << "1 000+1"
                                          << "1 001";
    QTest::newRow("blanks inside word") << "s in(30)"
                                        << "0.5";

    // scientific notation
    QTest::newRow("2e5") << "2e5"
                         << "200 000";
    QTest::newRow("2e+5") << "2e+5"
                          << "200 000";
    QTest::newRow("2e-5") << "2e-5"
                          << "2e-05";
    // Here the e follows an operator and starts a function name. Directly after a digit it is
    // taken for an exponent or an error, as "2e5" above and "2ex" in the error table show.
    QTest::newRow("exp after plus") << "1+exp(1)"
                                    << "3.718 28";

    // operators
    QTest::newRow("percent") << "50%"
                             << "0.5";
    QTest::newRow("factorial") << "5!"
                               << "120";
    // The largest factorial a double can hold; 171! is about 1.24e309, above the limit of about
    // 1.8e308, and is expected to fail with -16.
    QTest::newRow("factorial 170") << "170!"
                                   << "7.25742e+306";
    // The factorial is taken of the magnitude and the sign is kept: 3! is 6, so the result is -6.
    QTest::newRow("factorial negative") << "(-3)!"
                                        << "-6";
    QTest::newRow("factorial zero") << "0!"
                                    << "1";
    // Postfix operators apply from left to right: 500% is 5, and 5! is 120. With 5% the factorial
    // would meet 0.05, which is refused as a fraction.
    QTest::newRow("percent then factorial") << "500%!"
                                            << "120";
    // The left operand is the size of the set and the right one the number chosen: 5*4/2 is 10.
    QTest::newRow("nad") << "5 nad 2"
                         << "10";
    QTest::newRow("div") << "7 div 2"
                         << "3";
    // The quotient is cut towards zero, and the matching remainder is the -1 expected for mod
    // below: -3*2 + -1 gives -7 again.
    QTest::newRow("div negative") << "-7 div 2"
                                  << "-3";
    QTest::newRow("mod") << "2 mod 3"
                         << "2";
    QTest::newRow("mod negative") << "-7 mod 2"
                                  << "-1";
    QTest::newRow("mod bracketed operand") << "(7) mod 2"
                                           << "1";
    // 1/3 has no exact double, and std::pow returns NaN for a negative base with a fractional
    // exponent. The evaluator must recognise the odd root to reach -2; an exponent of 0.5 fails
    // with -14 instead.
    QTest::newRow("odd root") << "(-8)^(1/3)"
                              << "-2";
    QTest::newRow("negative even power") << "(-8)^2"
                                         << "64";
    QTest::newRow("divide") << "1/4"
                            << "0.25";

    // functions, angles in degrees
    QTest::newRow("abs") << "abs(-3)"
                         << "3";
    QTest::newRow("sin") << "sin(30)"
                         << "0.5";
    QTest::newRow("cos") << "cos(60)"
                         << "0.5";
    QTest::newRow("tan") << "tan(45)"
                         << "1";
    QTest::newRow("cot") << "cot(45)"
                         << "1";
    QTest::newRow("sec") << "sec(60)"
                         << "2";
    QTest::newRow("csc") << "csc(30)"
                         << "2";
    QTest::newRow("arcsin") << "arcsin(1)"
                            << "90";
    QTest::newRow("arccos") << "arccos(0.5)"
                            << "60";
    QTest::newRow("arctan") << "arctan(1)"
                            << "45";
    QTest::newRow("arccot") << "arccot(1)"
                            << "45";
    // The inverse cotangent is odd here, giving -45. The other common convention, with results
    // between 0 and 180 degrees, would give 135.
    QTest::newRow("arccot negative") << "arccot(-1)"
                                     << "-45";
    QTest::newRow("sinh") << "sinh(1)"
                          << "1.175 2";
    QTest::newRow("cosh") << "cosh(0)"
                          << "1";
    QTest::newRow("tanh") << "tanh(1)"
                          << "0.761 594";
    QTest::newRow("coth") << "coth(1)"
                          << "1.313 04";
    QTest::newRow("arcsinh") << "arcsinh(1)"
                             << "0.881 374";
    QTest::newRow("arccosh") << "arccosh(2)"
                             << "1.316 96";
    QTest::newRow("arctanh") << "arctanh(0.5)"
                             << "0.549 306";
    QTest::newRow("arccoth") << "arccoth(2)"
                             << "0.549 306";
    // Cube root, defined for negative numbers as well: 27 gives 3 and the next row turns -8 into
    // -2.
    QTest::newRow("cur") << "cur(27)"
                         << "3";
    QTest::newRow("cur negative") << "cur(-8)"
                                  << "-2";
    QTest::newRow("exp") << "exp(1)"
                         << "2.718 28";
    QTest::newRow("lg") << "lg(1000)"
                        << "3";
    QTest::newRow("ln") << "ln($e)"
                        << "1";
    // The base comes first: 2 to the power 3 is 8. Swapped arguments would give one third.
    QTest::newRow("log") << "log(2,8)"
                         << "3";
    QTest::newRow("pow") << "pow(2,10)"
                         << "1 024";
    QTest::newRow("pow odd root") << "pow(-8,1/3)"
                                  << "-2";
    QTest::newRow("sqr") << "sqr(3)"
                         << "9";
    QTest::newRow("sqrt") << "sqrt(16)"
                          << "4";
    QTest::newRow("gcd") << "gcd(12,18)"
                         << "6";
    QTest::newRow("gcd sign first") << "gcd(-4,6)"
                                    << "2";
    // The result may be negative and depends on argument order. The signs match Euclid's method
    // with C++ remainders: 4 and -6 leave 4, then -6 and 4 leave -2, then 4 and -2 leave 0, so the
    // answer is -2. For -4 and 6 the same steps end at 2.
    QTest::newRow("gcd sign second") << "gcd(4,-6)"
                                     << "-2";
    QTest::newRow("gcd of sum") << "gcd(1+2,3)"
                                << "3";
    QTest::newRow("lcm") << "lcm(4,6)"
                         << "12";
    // The inner comma must stay with the inner call: lcm(2,3) is 6, then gcd(6,4) is 2.
    QTest::newRow("nested two-argument") << "gcd(lcm(2,3),4)"
                                         << "2";

    // constants
    QTest::newRow("$c") << "$c"
                        << "2.99792e+08";
    QTest::newRow("$g") << "$g"
                        << "9.806 65";
    QTest::newRow("$en") << "$en"
                         << "1.60218e-19";
    // Digits can be part of a constant's name. That is why a digit after a constant is not an
    // implicit factor, and "$pi 2" is an undeclared name in the error table.
    QTest::newRow("$eps0") << "$eps0"
                           << "8.85419e-12";
    QTest::newRow("$h") << "$h"
                        << "6.62607e-34";
    QTest::newRow("$k") << "$k"
                        << "1.38066e-23";
    QTest::newRow("$me") << "$me"
                         << "9.10939e-31";
    QTest::newRow("$mi0") << "$mi0"
                          << "1.25664e-06";
    QTest::newRow("$mn") << "$mn"
                         << "1.67493e-27";
    QTest::newRow("$mp") << "$mp"
                         << "1.67262e-27";
    QTest::newRow("$mu") << "$mu"
                         << "1.66054e-27";

    // exact angles at whole multiples of 90 degrees
    QTest::newRow("sin 180") << "sin(180)"
                             << "0";
    QTest::newRow("sin -90") << "sin(-90)"
                             << "-1";
    QTest::newRow("sin 540") << "sin(540)"
                             << "0";
    QTest::newRow("cos 90") << "cos(90)"
                            << "0";
    QTest::newRow("cos 180") << "cos(180)"
                             << "-1";
    QTest::newRow("cos -270") << "cos(-270)"
                              << "0";
    QTest::newRow("tan 180") << "tan(180)"
                             << "0";
    // An infinite tangent is a successful result with code 1, whereas cot(0) and sec(90) are
    // errors. Later rows use tan(90) as a handy source of infinity, and tan(90)*0 as a source of
    // NaN.
    QTest::newRow("tan 90 is infinite") << "tan(90)"
                                        << "inf";
    QTest::newRow("cot 90") << "cot(90)"
                            << "0";
    QTest::newRow("infinity times zero") << "tan(90)*0"
                                         << "nan";

    // mended: 64-bit edge of div, mod and gcd
    QTest::newRow("div -2^63 by -1") << "(-9223372036854775808) div (-1)"
                                     << "9.22337e+18";
    QTest::newRow("mod -2^63 by -1") << "(-2^63) mod (-1)"
                                     << "0";
    QTest::newRow("gcd -2^63 and -1") << "gcd(-2^63,-1)"
                                      << "-1";
    QTest::newRow("gcd -1 and -2^63") << "gcd(-1,-2^63)"
                                      << "-1";
    // mended: near-integer exponent of a negative base
    QTest::newRow("near-integer exponent") << "(-2)^(0.1*3*10)"
                                           << "-8";
    QTest::newRow("near-integer pow") << "pow(-2,0.1*3*10)"
                                      << "-8";
    // mended: exact combinations
    QTest::newRow("20 nad 3") << "20 nad 3"
                              << "1 140";
}

void tst_calculator_evaluator::evaluates()
{
    QFETCH(QString, expression);
    QFETCH(QString, result);
    ExpressionEvaluator evaluator;
    QString text;
    const int code = evaluator.evaluate(text, expression);
    // The text is compared before the code, so an unexpected failure shows the name of the
    // offending operator in the test log.
    QCOMPARE(text, result);
    QCOMPARE(code, 1);
}

void tst_calculator_evaluator::errors_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    // Positions are zero-based indexes into the expression as typed, blanks included. In "5% %"
    // the pair starts at 1 and has length 3 because the blank between the signs counts.
    QTest::addColumn<int>("position"); // -1: not looked at
    QTest::addColumn<int>("length");   // -1: not looked at

    // checks before the tokens
    QTest::newRow("hash sign") << "3#4" << 0 << "" << 1 << -1;
    // The literal is split because a hexadecimal escape takes in all the hex digits that follow,
    // so the 3 would become part of \x97. The two bytes decode to one character, which puts the
    // error at position 1.
    QTest::newRow("non-ascii") << QString::fromUtf8("2\xC3\x97"
                                                    "3")
                               << 0 << "" << 1 << -1;
    QTest::newRow("capital") << "Sin(30)" << -19 << "" << 0 << -1;
    QTest::newRow("open bracket") << "2*(3" << -3 << "" << 2 << -1;
    // The position is that of the first open bracket, 0, although the unclosed one stands at 4.
    QTest::newRow("first open bracket") << "(1)+(2" << -3 << "" << 0 << -1;
    QTest::newRow("extra close bracket") << "(1+2))" << -3 << "" << 5 << -1;
    // Fixes the order of the checks: the bracket at 0 is reported with -3 before the capital
    // letter at 1 can give -19.
    QTest::newRow("close before capital") << ")A" << -3 << "" << 0 << -1;
    QTest::newRow("bad beginning") << "*5" << -6 << "" << 0 << -1;
    // With nothing but blanks there is no character to point at, so the position is the length of
    // the text, 3.
    QTest::newRow("only blanks") << "   " << -6 << "" << 3 << -1;
    QTest::newRow("bad ending") << "5+" << -7 << "" << 1 << -1;
    QTest::newRow("ending comma") << "gcd(1,2)," << -7 << "" << 8 << -1;

    // tokenizer
    QTest::newRow("undeclared constant") << "$pix" << -1 << "" << 0 << 4;
    QTest::newRow("lone dollar") << "1+$" << -1 << "" << 2 << 1;
    QTest::newRow("constant swallows digits") << "$pi 2" << -1 << "" << 0 << 5;
    QTest::newRow("undeclared letter") << "3i" << -1 << "" << 1 << 1;
    // Ignoring blanks turns "mod x" into the single word modx, reported from 2 with length 5. A
    // variable after a word operator therefore needs brackets, as in "2 mod (x)" of the variable
    // table.
    QTest::newRow("word modx") << "2 mod x" << -1 << "" << 2 << 5;
    QTest::newRow("name $pimod2") << "$pi mod 2" << -1 << "" << 0 << 9;
    QTest::newRow("e alone") << "2e" << -1 << "" << 1 << 1;
    QTest::newRow("second point") << "1.2.3" << -4 << "" << 3 << -1;
    QTest::newRow("ends with point") << "5.+1" << -4 << "" << 1 << -1;
    QTest::newRow("point alone") << "." << -4 << "" << 0 << -1;
    // Two operators may not stand side by side, not even with a sign as the second; a negative
    // operand has to be bracketed. The marked range covers both characters.
    QTest::newRow("times minus") << "2*-3" << -5 << "" << 1 << 2;
    QTest::newRow("power minus") << "2^-1" << -5 << "" << 1 << 2;
    QTest::newRow("double factorial") << "5!!" << -5 << "" << 1 << 2;
    QTest::newRow("percent percent") << "5% %" << -5 << "" << 1 << 3;
    QTest::newRow("word before bracket") << "(2 mod)" << -5 << "" << 3 << 3;
    QTest::newRow("empty brackets") << "()" << -8 << "" << 0 << 2;
    QTest::newRow("blank brackets") << "1+( )" << -8 << "" << 2 << 3;
    // From here some rows name the operator in the text and leave the position unchecked, which
    // the two -1 values express.
    QTest::newRow("word after bracket") << "(mod 3)" << -9 << "mod" << -1 << -1;
    QTest::newRow("word after comma") << "gcd(4,div 2)" << -9 << "div" << -1 << -1;
    QTest::newRow("comma in sin") << "sin(1,2)" << -17 << "" << 5 << -1;
    // The first comma, at 5, is accepted and the second, at 7, is reported, since gcd takes two
    // arguments.
    QTest::newRow("third argument") << "gcd(1,2,3)" << -17 << "" << 7 << -1;
    QTest::newRow("double comma") << "gcd(1,,2)" << -17 << "" << 6 << -1;
    QTest::newRow("operator comma") << "gcd(1+,2)" << -17 << "" << 6 << -1;
    QTest::newRow("comma outside brackets") << "gcd 1,2" << -17 << "" << 5 << -1;
    QTest::newRow("scientific misuse") << "2ex" << -24 << "" << 1 << -1;

    // evaluation
    QTest::newRow("nad lacks operand") << "5 nad -1" << -9 << "nad" << -1 << -1;
    QTest::newRow("word first") << "mod 3" << -9 << "mod" << -1 << -1;
    QTest::newRow("gcd lacks comma") << "gcd(5)" << -10 << "gcd" << -1 << -1;
    QTest::newRow("divide by zero") << "1/0" << -11 << "/" << -1 << -1;
    QTest::newRow("mod by zero") << "7 mod 0" << -11 << "mod" << -1 << -1;
    QTest::newRow("div by zero") << "7 div 0" << -11 << "div" << -1 << -1;
    QTest::newRow("div fraction") << "7.5 div 2" << -12 << "div" << -1 << -1;
    QTest::newRow("factorial fraction") << "5.5!" << -12 << "!" << -1 << -1;
    // 5% is 0.05, so the factorial sees a fraction; the 500% case in the results table reaches a
    // whole number and succeeds.
    QTest::newRow("percent then factorial") << "5%!" << -12 << "!" << -1 << -1;
    QTest::newRow("nad fraction") << "5.5 nad 2" << -12 << "nad" << -1 << -1;
    QTest::newRow("nad negative") << "5 nad (-1)" << -13 << "nad" << -1 << -1;
    QTest::newRow("negative square root") << "(-8)^0.5" << -14 << "^" << -1 << -1;
    QTest::newRow("pow negative root") << "pow(-8,0.5)" << -14 << "pow" << -1 << -1;
    QTest::newRow("nad n below k") << "2 nad 5" << -15 << "nad" << -1 << -1;
    QTest::newRow("cot 0") << "cot(0)" << -15 << "cot" << -1 << -1;
    QTest::newRow("csc 180") << "csc(180)" << -15 << "csc" << -1 << -1;
    QTest::newRow("sec 90") << "sec(90)" << -15 << "sec" << -1 << -1;
    QTest::newRow("cot 180") << "cot(180)" << -15 << "cot" << -1 << -1;
    QTest::newRow("sqrt negative") << "sqrt(-4)" << -15 << "sqrt" << -1 << -1;
    QTest::newRow("ln 0") << "ln(0)" << -15 << "ln" << -1 << -1;
    QTest::newRow("lg negative") << "lg(-1)" << -15 << "lg" << -1 << -1;
    QTest::newRow("log base 1") << "log(1,8)" << -15 << "log" << -1 << -1;
    QTest::newRow("log of 0") << "log(2,0)" << -15 << "log" << -1 << -1;
    QTest::newRow("arcsin 2") << "arcsin(2)" << -15 << "arcsin" << -1 << -1;
    QTest::newRow("arccos -2") << "arccos(-2)" << -15 << "arccos" << -1 << -1;
    QTest::newRow("arccosh 0.5") << "arccosh(0.5)" << -15 << "arccosh" << -1 << -1;
    QTest::newRow("arctanh 1") << "arctanh(1)" << -15 << "arctanh" << -1 << -1;
    QTest::newRow("arccoth 1") << "arccoth(1)" << -15 << "arccoth" << -1 << -1;
    QTest::newRow("coth 0") << "coth(0)" << -15 << "coth" << -1 << -1;
    QTest::newRow("gcd zero") << "gcd(0,5)" << -15 << "gcd" << -1 << -1;
    QTest::newRow("factorial 171") << "171!" << -16 << "!" << -1 << -1;
    QTest::newRow("factorial -171") << "(-171)!" << -16 << "!" << -1 << -1;
    QTest::newRow("power overflow") << "10^400" << -16 << "^" << -1 << -1;
    QTest::newRow("pow overflow") << "pow(10,309)" << -16 << "pow" << -1 << -1;
    // The largest exponent with a finite result is about 709.78, so 710 is just past it.
    QTest::newRow("exp overflow") << "exp(710)" << -16 << "exp" << -1 << -1;
    QTest::newRow("sqr overflow") << "sqr(1e200)" << -16 << "sqr" << -1 << -1;
    // The least common multiple itself is only 1.2e10, but the product of the arguments, 1.2e19,
    // exceeds the signed 64-bit limit of about 9.22e18. Such a call is expected to report
    // overflow.
    QTest::newRow("lcm overflow") << "lcm(3e9,4e9)" << -16 << "lcm" << -1 << -1;
    QTest::newRow("gcd fraction") << "gcd(1.5,3)" << -20 << "gcd" << -1 << -1;
    QTest::newRow("conj") << "conj(2)" << -23 << "conj" << -1 << -1;

    // mended: no double reaches an integer conversion unchecked
    QTest::newRow("div at 2^63") << "2^63 div 1" << -12 << "div" << -1 << -1;
    QTest::newRow("div infinite") << "tan(90) div 1" << -12 << "div" << -1 << -1;
    QTest::newRow("mod nan") << "(tan(90)*0) mod 2" << -12 << "mod" << -1 << -1;
    // Infinity counts as too large, -16, whereas NaN two rows below counts as not whole, -12. The
    // order of those tests inside the factorial matters.
    QTest::newRow("factorial infinite") << "tan(90)!" << -16 << "!" << -1 << -1;
    QTest::newRow("factorial beyond int") << "(5e9)!" << -16 << "!" << -1 << -1;
    QTest::newRow("factorial nan") << "(tan(90)*0)!" << -12 << "!" << -1 << -1;
    QTest::newRow("nad infinite") << "tan(90) nad 1" << -12 << "nad" << -1 << -1;
    QTest::newRow("nad beyond 32 bits") << "(1e10) nad (5e9)" << -16 << "nad" << -1 << -1;
    QTest::newRow("gcd infinite") << "gcd(tan(90),2)" << -20 << "gcd" << -1 << -1;
    QTest::newRow("lcm nan") << "lcm(1,tan(90)*0)" << -20 << "lcm" << -1 << -1;
    QTest::newRow("lcm -2^63") << "lcm(-2^63,-1)" << -16 << "lcm" << -1 << -1;
    QTest::newRow("negative base nan exponent") << "(-2)^(tan(90)*0)" << -14 << "^" << -1 << -1;
    QTest::newRow("negative base infinite exponent") << "(-2)^tan(90)" << -14 << "^" << -1 << -1;
    // mended: a comma marker is no value
    QTest::newRow("comma marker as argument") << "gcd(lcm(1,(2,3)))" << -10 << "lcm" << -1 << -1;
    QTest::newRow("comma marker as operand") << "pow(2,pow(2,gcd((3,4)+1)))" << -9 << "+" << -1 << -1;
}

void tst_calculator_evaluator::errors()
{
    QFETCH(QString, expression);
    QFETCH(int, code);
    QFETCH(QString, name);
    QFETCH(int, position);
    QFETCH(int, length);
    ExpressionEvaluator evaluator;
    // A non-empty start value makes the rows with an empty name meaningful: evaluate() has to
    // clear the text on failure, or "stale" would remain.
    QString text = QStringLiteral("stale");
    QCOMPARE(evaluator.evaluate(text, expression), code);
    QCOMPARE(text, name);
    // The range is read after evaluate() has returned, from the same evaluator object, because the
    // error fields are its members.
    if (position >= 0)
        QCOMPARE(int(evaluator.errorPosition), position);
    if (length >= 0)
        QCOMPARE(int(evaluator.errorLength), length);
}

void tst_calculator_evaluator::formatting_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    // Six significant digits are kept, and digits are grouped in threes outwards from the decimal
    // point on both sides.
    QTest::newRow("six digits grouped") << 123456.0 << "123 456";
    // A seventh digit before the point switches to exponent form, which is not grouped. 999999 is
    // the largest whole number still written out.
    QTest::newRow("seven digits exponent") << 1234567.0 << "1.23457e+06";
    QTest::newRow("million") << 1000000.0 << "1e+06";
    QTest::newRow("999999") << 999999.0 << "999 999";
    QTest::newRow("hundred") << 100.0 << "100";
    QTest::newRow("thousand") << 1000.0 << "1 000";
    QTest::newRow("third") << 1.0 / 3 << "0.333 333";
    QTest::newRow("negative no blank after minus") << -123.0 << "-123";
    QTest::newRow("negative grouped") << -1234.5 << "-1 234.5";
    // Fixed notation reaches down to 0.0001, leading zeros being grouped too. 2e-5 lies below that
    // and takes an exponent.
    QTest::newRow("small fraction") << 0.0001234 << "0.000 123 4";
    QTest::newRow("fraction of three") << 0.125 << "0.125";
    QTest::newRow("small exponent") << 2e-5 << "2e-05";
    QTest::newRow("zero") << 0.0 << "0";
    // Negative zero equals zero but carries a sign bit that ordinary formatting would show as
    // "-0".
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "inf";
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << "-inf";
}

void tst_calculator_evaluator::formatting()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(ExpressionEvaluator::formatResult(value), text);
}

void tst_calculator_evaluator::variables_data()
{
    QTest::addColumn<QString>("xValue"); // empty: x unset
    QTest::addColumn<QString>("yValue");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("result");

    // Code -22 marks a variable without a stored value; the text stays empty, so the code alone
    // tells what went wrong.
    QTest::newRow("x unset") << ""
                             << ""
                             << "x+1" << -22 << "";
    QTest::newRow("x set") << "5"
                           << ""
                           << "x+1" << 1 << "6";
    QTest::newRow("implicit product") << "5"
                                      << ""
                                      << "2x" << 1 << "10";
    // The order matters: 2x multiplies and gives 10, but in x2 the number that follows replaces
    // the value, so the result is 2.
    QTest::newRow("value then number") << "5"
                                       << ""
                                       << "x2" << 1 << "2";
    QTest::newRow("bracketed") << "5"
                               << ""
                               << "2 mod (x)" << 1 << "2";
    QTest::newRow("y missing") << "5"
                               << ""
                               << "x+y" << -22 << "";
    QTest::newRow("blanks around value") << "5"
                                         << " 3 "
                                         << "x*y" << 1 << "15";
    // Text that is not a number is read as 0 without an error, so x+1 is 1. It differs from an
    // unset variable, which fails.
    QTest::newRow("no number reads 0") << "abc"
                                       << ""
                                       << "x+1" << 1 << "1";
    QTest::newRow("exponent text") << "1e3"
                                   << ""
                                   << "x" << 1 << "1 000";
}

void tst_calculator_evaluator::variables()
{
    QFETCH(QString, xValue);
    QFETCH(QString, yValue);
    QFETCH(QString, expression);
    QFETCH(int, code);
    QFETCH(QString, result);
    // The store outlives a row, so a value from the row before would make "x unset" or "y missing"
    // succeed. Index 0 is x and index 1 is y; index 2 is cleared as well although no row sets it.
    for (int i = 0; i < 3; ++i)
        CalculatorSettings::unsetVariable(i);
    if (!xValue.isEmpty())
        CalculatorSettings::setVariable(0, xValue);
    if (!yValue.isEmpty())
        CalculatorSettings::setVariable(1, yValue);
    // Created only after the store has been filled, so the evaluator works with the values of this
    // row.
    ExpressionEvaluator evaluator;
    QString text;
    QCOMPARE(evaluator.evaluate(text, expression), code);
    QCOMPARE(text, result);
}

void tst_calculator_evaluator::combinationsAreExact_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("result");

    QTest::newRow("20 nad 3") << "20 nad 3" << 1 << "1 140";
    // Choosing 17 of 20 equals leaving out 3, so both rows give 20*19*18/6, which is 1140.
    QTest::newRow("20 nad 17") << "20 nad 17" << 1 << "1 140";
    QTest::newRow("n nad 0") << "7 nad 0" << 1 << "1";
    QTest::newRow("n nad n") << "7 nad 7" << 1 << "1";
    QTest::newRow("0 nad 0") << "0 nad 0" << 1 << "1";
    QTest::newRow("60 nad 30") << "60 nad 30" << 1 << "1.18265e+17";
    // The next row is exactly twice this one, since 1030/515 is 2. That makes about 2.86e308,
    // above the double limit of about 1.80e308, so these rows enclose the point of overflow.
    QTest::newRow("largest below bound") << "1029 nad 514" << 1 << "1.42982e+308";
    QTest::newRow("first above bound") << "1030 nad 515" << -16 << "nad";
    // Both operands fit into 32 bits, so only the size of the result can refuse them. Multiplying
    // up all billion factors would stall the test; overflow has to end the work long before.
    QTest::newRow("huge k ends early") << "2000000000 nad 1000000000" << -16 << "nad";
}

void tst_calculator_evaluator::combinationsAreExact()
{
    QFETCH(QString, expression);
    QFETCH(int, code);
    QFETCH(QString, result);
    ExpressionEvaluator evaluator;
    QString text;
    QCOMPARE(evaluator.evaluate(text, expression), code);
    QCOMPARE(text, result);
    // The arguments run the other way round from the expression: the number chosen first, then the
    // size of the set. The value lies beyond 2^53 but is a multiple of 16, the spacing of doubles
    // in that range, so the literal is held exactly.
    QCOMPARE(combinations(30, 60), 118264581564861424.0);
}

void tst_calculator_evaluator::deepNestingAndLength()
{
    // One digit sits between the two runs of brackets. A limit of 11, for example, gives depth 5
    // and 5+1+5 characters. The size check below fails if the limit becomes even, as the division
    // would then drop a character.
    const int depth = (ExpressionEvaluator::maximumLength - 1) / 2;
    const QString nested =
        QString(depth, QLatin1Char('(')) + QLatin1Char('1') + QString(depth, QLatin1Char(')'));
    QCOMPARE(nested.size(), ExpressionEvaluator::maximumLength);
    {
        ExpressionEvaluator evaluator;
        QString text;
        QCOMPARE(evaluator.evaluate(text, nested), 1);
        QCOMPARE(text, QStringLiteral("1"));
    }
    {
        // One level costs five characters, "sin(" and ")", hence depth / 5 levels, which keeps the
        // text within the limit. Replacing the blanks repeats the function name, and sin(0) is 0
        // at any depth.
        const QString functions =
            QString(depth / 5, QLatin1Char(' ')).replace(QLatin1Char(' '), QStringLiteral("sin("))
            + QLatin1Char('0') + QString(depth / 5, QLatin1Char(')'));
        ExpressionEvaluator evaluator;
        QString text;
        QCOMPARE(evaluator.evaluate(text, functions), 1);
        QCOMPARE(text, QStringLiteral("0"));
    }
    {
        // One character too many is refused with a code the window does not know.
        ExpressionEvaluator evaluator;
        QString text;
        // The appended sum keeps the expression well formed, so its length is the only reason for
        // refusal.
        const int code = evaluator.evaluate(text, nested + QLatin1Char('+') + QLatin1Char('1'));
        QCOMPARE(code, int(ExpressionEvaluator::ExpressionTooLong));
        QVERIFY(text.isEmpty());
    }
}

void tst_calculator_evaluator::expressionIsNeverChanged()
{
    // Blanks stand at the start and inside the brackets, so an evaluator that removed them in
    // place would alter this text. The result also shows that mod binds tighter than plus: 2 mod 3
    // is 2, gcd(4,6) is 2, together 4; 2 mod (3+2) would be 2.
    const QString expression = QStringLiteral(" 2 mod (3) + gcd( 4 , 6 )");
    const QString copy = expression;
    ExpressionEvaluator evaluator;
    QString text;
    QCOMPARE(evaluator.evaluate(text, expression), 1);
    QCOMPARE(text, QStringLiteral("4"));
    QCOMPARE(expression, copy);
}

// Supplies main(), which runs the slots of the class. The moc output is included after it because
// the Q_OBJECT class is declared in a source file and its generated code needs the full
// definition.
QTEST_MAIN(tst_calculator_evaluator)
#include "tst_calculator_evaluator.moc"
