/*
 * Turns the typed text of a calculation into a result text in three stages. parse() checks the
 * characters, length, parentheses and both ends, then cuts workText into tokens, adding the
 * multiplications that are only implied. convertToPostfix() puts those tokens in the order of
 * computing, and evaluate() runs them over a stack of values with applyOperator() and
 * applyFunction(). The readers share the cursor `position`, which each moves past what it has
 * read, and leave the place of a mistake in errorPosition and errorLength. A stage that fails ends
 * the evaluation with its code, and the result then carries an error text or the name of the
 * failing operator or function.
 */
#include "rules/expressionevaluator.h"

#include "rules/calculatorsettings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The values index operatorNames, incomingPriority and stackPriority, so the three tables and this
// list must keep one order and one length; operatorName() and the tables carry that length as the
// number 14.
enum OperatorIndex {
    OpEnd = 0,
    OpPercent,
    OpFactorial,
    OpPower,
    OpNad,
    OpDiv,
    OpMod,
    OpMultiply,
    OpDivide,
    OpAdd,
    OpSubtract,
    OpOpen,
    OpClose,
    OpComma
};

// The values are the positions in functionNames, since readWord() stores what findName() returns
// as the function's index. A new function must go in at the same alphabetical place in both, and
// the counts of 30 must follow.
enum FunctionIndex {
    FnAbs = 0,
    FnArccos,
    FnArccosh,
    FnArccot,
    FnArccoth,
    FnArcsin,
    FnArcsinh,
    FnArctan,
    FnArctanh,
    FnConj,
    FnCos,
    FnCosh,
    FnCot,
    FnCoth,
    FnCsc,
    FnCur,
    FnExp,
    FnGcd,
    FnLcm,
    FnLg,
    FnLn,
    FnLog,
    FnPow,
    FnSec,
    FnSin,
    FnSinh,
    FnSqr,
    FnSqrt,
    FnTan,
    FnTanh
};

const char *const operatorNames[14] = {"#", "%", "!", "^", "nad", "div", "mod",
                                       "*", "/", "+", "-", "(",   ")",   ","};
// An operator that arrives takes off the stack those whose stackPriority is greater than its own
// incomingPriority. The stack value is one higher for "*", "/", "+", "-", "nad", "div" and "mod",
// so equals run from left to right: 8-3-2 finds 3 > 2, computes 8-3 first and gives 3.
const int incomingPriority[14] = {0, 14, 12, 11, 8, 6, 6, 4, 4, 2, 2, 0, 0, 0};
// For "^" the stack value is the lower one (10 against 11), so powers group from the right: 2^3^2
// is 2^9 = 512. "(" and "," stand at 1, below the arriving value of all two-sided operators, and
// so hold back what lies before them.
const int stackPriority[14] = {0, 15, 13, 10, 9, 7, 7, 5, 5, 3, 3, 1, -1, 1};

// Both tables are sorted so that names are found by halving.
const char *const constantNames[13] = {"$c",  "$e",   "$en", "$eps0", "$g",  "$h", "$k",
                                       "$me", "$mi0", "$mn", "$mp",   "$mu", "$pi"};
// Goes by position with constantNames: a constant put into one table needs its value at the same
// place in the other.
const double constantValues[13] = {299792458,        2.71828182845905, 1.60217733e-19, 8.854187817e-12,
                                   9.80665,          6.6260693e-34,    1.380658e-23,   9.1093897e-31,
                                   1.2566370614e-06, 1.6749286e-27,    1.6726231e-27,  1.6605402e-27,
                                   3.141592653589793};

// The order is that of strcmp(), which findName() relies on; a name out of order may not be found
// although it is listed.
const char *const functionNames[30] = {"abs",     "arccos", "arccosh", "arccot", "arccoth", "arcsin",
                                       "arcsinh", "arctan", "arctanh", "conj",   "cos",     "cosh",
                                       "cot",     "coth",   "csc",     "cur",    "exp",     "gcd",
                                       "lcm",     "lg",     "ln",      "log",    "pow",     "sec",
                                       "sin",     "sinh",   "sqr",     "sqrt",   "tan",     "tanh"};

// With so small a tolerance a value other than one next to zero must be exactly whole to count as
// an integer: 3.0000000001 does not, while 1e-21 counts as 0. Divisors below it count as zero.
constexpr double zeroTolerance = 1e-20;
constexpr double exponentTolerance = 1e-10;
constexpr double overflowBound = 1.7e308;
constexpr double degreeFactor = 0.017453292519943295;
constexpr double radianFactor = 57.29577951308232;
constexpr double halfPi = 1.5707963267948966;
constexpr double oneThird = 0.3333333333333333;
constexpr double twoTo63 = 9223372036854775808.0;
// Just under 2^63 (about 9.22e18), so a product that passes this bound still fits a signed 64-bit
// integer.
constexpr double lcmProductBound = 9.2e18;

// Longest name worth collecting; anything longer is no known name.
constexpr int nameBufferSize = 16;

// ASCII alone: QChar::isDigit() would also take the digits of other scripts, which the later casts
// to char would garble.
inline bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}
inline bool isLower(QChar c)
{
    return c.unicode() >= 'a' && c.unicode() <= 'z';
}
inline bool isUpper(QChar c)
{
    return c.unicode() >= 'A' && c.unicode() <= 'Z';
}
inline bool isLetter(QChar c)
{
    return isLower(c) || isUpper(c);
}

// Returns the position in the table, or -1 when the name is not there. lower_bound() gives the
// first entry not less than the name, which may be a longer or a later one, so equality is tested
// afterwards.
int findName(const char *const *table, int count, const char *name)
{
    const char *const *end = table + count;
    const char *const *it = std::lower_bound(table, end, name, [](const char *a, const char *b) {
        return std::strcmp(a, b) < 0;
    });
    if (it != end && std::strcmp(*it, name) == 0)
        return int(it - table);
    return -1;
}

// An integer in the operators' sense: the value truncated to a signed 64-bit
// integer differs from it by less than 1e-20. NaN, infinities and values
// outside [-2^63, 2^63) never are, and are never converted.
bool toInteger64(double v, qint64 *out)
{
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too. The cast below is undefined outside this range.
    if (!(v >= -twoTo63 && v < twoTo63))
        return false;
    const qint64 n = static_cast<qint64>(v);
    if (std::fabs(v - static_cast<double>(n)) >= zeroTolerance)
        return false;
    *out = n;
    return true;
}

// Truncating remainder; x % -1 would trap for x = -2^63.
qint64 remainder64(qint64 a, qint64 b)
{
    return b == -1 ? 0 : a % b;
}

// Whole multiples of 90 degrees get exact values instead of the residues
// that the conversion to radians leaves (sin 180 = 1.2e-16).
bool quarterTurn(double degrees, int *quarter)
{
    if (!std::isfinite(degrees))
        return false;
    // fmod() is exact and keeps the sign of its first argument, so a negative angle is moved up by
    // one turn: -90 becomes 270 and gives quarter 3, and 450 becomes 90 and gives quarter 1.
    double r = std::fmod(degrees, 360.0);
    if (r < 0)
        r += 360.0;
    if (r == 0.0) {
        *quarter = 0;
        return true;
    }
    if (r == 90.0) {
        *quarter = 1;
        return true;
    }
    if (r == 180.0) {
        *quarter = 2;
        return true;
    }
    if (r == 270.0) {
        *quarter = 3;
        return true;
    }
    return false;
}

double sinDegrees(double x)
{
    int q;
    if (quarterTurn(x, &q))
        return q == 1 ? 1.0 : (q == 3 ? -1.0 : 0.0);
    return std::sin(x * degreeFactor);
}

double cosDegrees(double x)
{
    int q;
    if (quarterTurn(x, &q))
        return q == 0 ? 1.0 : (q == 2 ? -1.0 : 0.0);
    return std::cos(x * degreeFactor);
}

// At 90 and 270 degrees the result is infinity, not an error. FnCot depends on it: 1 / infinity
// makes cot 90 exactly 0.
double tanDegrees(double x)
{
    int q;
    if (quarterTurn(x, &q))
        return (q == 0 || q == 2) ? 0.0 : std::numeric_limits<double>::infinity();
    return std::tan(x * degreeFactor);
}

// a ^ b with the real odd roots of negative bases. rootSlack is what is
// added to 1 / b before its integer part is taken.
int power(double a, double b, double rootSlack, double *out)
{
    double r;
    // The negation sends NaN to std::pow() as well, leaving the other branch to bases that are
    // really negative. 0^(-1) also goes this way, gives infinity and ends as Overflow below.
    if (!(a < 0)) {
        r = std::pow(a, b);
    } else {
        const double whole = std::round(b);
        if (std::fabs(b - whole) <= exponentTolerance) {
            // Near-integer exponents such as 0.1*3*10 count as the integer.
            r = std::pow(a, whole);
        } else {
            // A negative base with a fractional exponent has a real result only for an odd root,
            // so 1 / b must be an odd whole number of at least 1. For (-8)^(1/3) the inverse is 3,
            // and the result is -(8^(1/3)) = -2. For (-4)^0.5 it is 2, which is even, and for an
            // exponent of 2/3 it is 1.5: both give NegativeRoot.
            const double inverse = 1.0 / b;
            const double t = std::trunc(inverse + rootSlack);
            if (!std::isfinite(t) || std::fabs(t - inverse) >= exponentTolerance || t < 1.0
                || std::fmod(t, 2.0) != 1.0)
                return ExpressionEvaluator::NegativeRoot;
            r = -std::pow(-a, b);
        }
    }
    if (r > overflowBound)
        return ExpressionEvaluator::Overflow;
    *out = r;
    return ExpressionEvaluator::Success;
}

// Reads digits with at most one point; the text never has a sign or exponent.
double parseDecimal(const char *begin, const char *end)
{
    double v = 0.0;
    const std::from_chars_result r = std::from_chars(begin, end, v, std::chars_format::fixed);
    // The same error code stands for too large and too small, and v is left as it was. A digit
    // other than 0 before the point means too large, which gives infinity; otherwise the number is
    // too close to zero and reads as 0.
    if (r.ec == std::errc::result_out_of_range) {
        for (const char *p = begin; p != end && *p != '.'; ++p) {
            if (*p != '0')
                return std::numeric_limits<double>::infinity();
        }
        return 0.0;
    }
    return v;
}

} // namespace

// The number of ways to choose k out of n, for 0 <= k <= n, which the caller has checked. For k =
// 2 and n = 5 the loop goes 1*4/1 = 4, then 4*5/2 = 10. With k = 0 it does not run and the result
// is 1.
double combinations(qint64 k, qint64 n)
{
    // C(n, k) equals C(n, n-k), and the smaller k needs fewer rounds. It also makes each factor
    // (n-k+i)/i at least 2, so that even for a huge k the overflow test ends the loop after about
    // a thousand rounds.
    if (n - k < k)
        k = n - k;
    // r runs through C(n-k+i, i): integers, exact while below 2^53.
    double r = 1.0;
    for (qint64 i = 1; i <= k; ++i) {
        const double m = static_cast<double>(n - k + i);
        const double d = static_cast<double>(i);
        double next = r * m;
        // The product may overflow although the quotient still fits; then the division is done
        // first, at the price of some rounding.
        next = std::isinf(next) ? (r / d) * m : next / d;
        r = next;
        if (r > overflowBound)
            return std::numeric_limits<double>::infinity();
    }
    return std::round(r);
}

ExpressionEvaluator::ExpressionEvaluator() = default;

const char *ExpressionEvaluator::operatorName(int index)
{
    return (index >= 0 && index < 14) ? operatorNames[index] : "";
}

const char *ExpressionEvaluator::functionName(int index)
{
    return (index >= 0 && index < 30) ? functionNames[index] : "";
}

// Returns Success with the formatted value in `result`, or the code of the first failure. After a
// failed parse `result` is errorText; after a failed computation it is the name of the operator or
// function that could not be applied.
int ExpressionEvaluator::evaluate(QString &result, const QString &expression)
{
    // Both are left over from the previous evaluation. An old count would let a comma pass without
    // a function that takes two arguments, and old postfix tokens would be computed again.
    openTwoArgumentFunctions = 0;
    postfix.clear();

    const int parsed = parse(expression);
    if (parsed != Success) {
        result = errorText;
        return parsed;
    }

    std::vector<ExprToken> values;
    values.reserve(postfix.size());
    for (const ExprToken &token : postfix) {
        if (token.kind == ExprToken::Number) {
            values.push_back(token);
        } else if (token.kind == ExprToken::Operator) {
            // The comma goes onto the values as a marker behind the two arguments: gcd(12,18)
            // arrives as 12 18 , gcd. applyFunction() looks for it there to know that a second
            // argument was given.
            if (token.operatorIndex == OpComma) {
                values.push_back(token);
                continue;
            }
            const int code = applyOperator(values, token);
            if (code != Success) {
                result = QString::fromLatin1(operatorName(token.operatorIndex));
                return code;
            }
        } else {
            const int code = applyFunction(values, token);
            if (code != Success) {
                result = QString::fromLatin1(functionName(token.functionIndex));
                return code;
            }
        }
    }
    // The end operator "#" closes every queue and has checked that a value,
    // not a comma marker, is on top.
    if (values.empty() || values.back().kind != ExprToken::Number) {
        result = QString::fromLatin1(operatorName(OpEnd));
        return OperatorLacksOperand;
    }
    result = formatResult(values.back().value);
    return Success;
}

// Gives six significant digits, in groups of three parted by blanks on both sides of the point:
// 1234.5 becomes "1 234.5" and 0.000123456 becomes "0.000 123 456". Text with an exponent, such as
// "1.23457e+06", is returned ungrouped, as are infinity and NaN. readNumber() skips blanks, so a
// grouped number can be typed in again.
QString ExpressionEvaluator::formatResult(double value)
{
    if (value == 0.0)
        value = 0.0; // no "-0"
    const QString text = QString::number(value, 'g', 6);
    if (!std::isfinite(value) || text.contains(QLatin1Char('e')))
        return text;

    // The sign is kept out of the digit count, or -123456 would get a blank right behind its
    // minus.
    const int start = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    int point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        point = text.size();

    QString out;
    out.reserve(text.size() * 2);
    out += text.leftRef(start);
    const int integerDigits = point - start;
    for (int i = 0; i < integerDigits; ++i) {
        // Integer digits are grouped from the point leftwards, so the number of digits still to
        // come decides: in 12345 a blank goes before the 3, where three remain. The fraction below
        // is counted from the point rightwards.
        if (i > 0 && (integerDigits - i) % 3 == 0)
            out += QLatin1Char(' ');
        out += text.at(start + i);
    }
    if (point < text.size()) {
        out += QLatin1Char('.');
        const int fractionDigits = text.size() - point - 1;
        for (int i = 0; i < fractionDigits; ++i) {
            if (i > 0 && i % 3 == 0)
                out += QLatin1Char(' ');
            out += text.at(point + 1 + i);
        }
    }
    return out;
}

// The order of the checks decides which error is reported when there are several, and the token
// readers rely on their having passed. The parentheses must be balanced here because
// convertToPostfix() reports no errors.
int ExpressionEvaluator::parse(const QString &expression)
{
    position = 0;

    int code = checkCharacters(expression);
    if (code != Success)
        return code;

    if (expression.size() > maximumLength) {
        errorPosition = 0;
        errorLength = 0;
        return ExpressionTooLong;
    }

    workText.clear();
    workText.reserve(expression.size());
    int depth = 0;
    int firstOpen = -1;
    for (int i = 0; i < expression.size(); ++i) {
        const QChar c = expression.at(i);
        if (isUpper(c)) {
            errorPosition = quint16(i);
            return CapitalLetter;
        }
        // Blanks are copied too, so an index into workText is the same index in the text that was
        // typed, and error positions need no translation.
        workText += c;
        if (c == QLatin1Char('(')) {
            if (firstOpen < 0)
                firstOpen = i;
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
            if (depth < 0) {
                errorPosition = quint16(i);
                return UnmatchedParentheses;
            }
        }
    }
    if (depth > 0) {
        errorPosition = quint16(firstOpen);
        return UnmatchedParentheses;
    }

    code = checkBeginning();
    if (code != Success)
        return code;
    code = checkEnding();
    if (code != Success)
        return code;

    std::vector<ExprToken> tokens;
    tokens.reserve(size_t(workText.size()) + 2);
    // One token is reused by all readers. They set its kind and the field that goes with that
    // kind, and the other fields keep what an earlier token left, so the kind must be tested
    // before a field is read.
    ExprToken scratch;
    for (;;) {
        code = nextToken(tokens, scratch);
        if (code == EndOfText)
            break;
        if (code != Success)
            return code;
    }
    convertToPostfix(tokens);
    return Success;
}

// Capital letters pass here, since parse() has its own code for them.
int ExpressionEvaluator::checkCharacters(const QString &expression)
{
    static const char allowed[] = " !$%()*+,-./^";
    for (int i = 0; i < expression.size(); ++i) {
        const ushort u = expression.at(i).unicode();
        // The range is tested first so that the cast to char below loses nothing and strchr() is
        // not asked for the character 0, which it would find at the end of its string.
        bool ok = u >= 32 && u <= 122;
        if (ok) {
            const QChar c(u);
            ok = isLetter(c) || isDigit(c) || std::strchr(allowed, char(u)) != nullptr;
        }
        if (!ok) {
            // The length has not been checked yet at this point, so the index may exceed what
            // errorPosition can hold.
            errorPosition = quint16(std::min(i, int(std::numeric_limits<quint16>::max())));
            return AbnormalCharacter;
        }
    }
    return Success;
}

int ExpressionEvaluator::checkBeginning()
{
    // Blank or empty text has no first character and ends here as IllegalBeginning, so the steps
    // that follow have at least one token to read.
    const int first = nextNonBlank(0);
    if (first < 0) {
        errorPosition = quint16(workText.size());
        return IllegalBeginning;
    }
    const QChar c = at(first);
    if (isLetter(c) || isDigit(c) || c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char('+')
        || c == QLatin1Char('$') || c == QLatin1Char('('))
        return Success;
    errorPosition = quint16(first);
    return IllegalBeginning;
}

int ExpressionEvaluator::checkEnding()
{
    const int last = previousNonBlank(workText.size() - 1);
    if (last < 0)
        return Success;
    const char c = char(at(last).unicode());
    // "%", "!" and ")" may end a text, as they stand behind their operand. A word such as "mod" at
    // the end is not noticed here; the missing operand is found when it is applied.
    if (std::strchr("*+,-/^", c) != nullptr && c != 0) {
        errorPosition = quint16(last);
        return IllegalEnding;
    }
    return Success;
}

int ExpressionEvaluator::previousNonBlank(int index) const
{
    while (index >= 0 && at(index) == QLatin1Char(' '))
        --index;
    return index;
}

int ExpressionEvaluator::nextNonBlank(int index) const
{
    const int n = workText.size();
    while (index < n && at(index) == QLatin1Char(' '))
        ++index;
    return index < n ? index : -1;
}

// Reads one item from `position` and appends its tokens, which may be several: the number in 2(3)
// also brings a "*". A reader that returns Success must have moved `position`, or the loop in
// parse() would not end.
int ExpressionEvaluator::nextToken(std::vector<ExprToken> &tokens, ExprToken &scratch)
{
    const int n = workText.size();
    if (position >= n)
        return EndOfText;
    while (position < n && at(position) == QLatin1Char(' '))
        ++position;
    if (position >= n)
        return EndOfText;

    const QChar c = at(position);
    if (c == QLatin1Char('$'))
        return readConstant(tokens, scratch);
    if (isDigit(c) || c == QLatin1Char('.'))
        return readNumber(tokens, scratch);
    if (isLower(c)) {
        // An "e" may be the exponent sign of the number before it or the first letter of a word
        // such as "exp". readScientific() decides, and leaves `position` and the tokens alone when
        // it does not take the "e".
        if (c == QLatin1Char('e')) {
            bool handled = false;
            const int code = readScientific(tokens, scratch, &handled);
            if (handled)
                return code;
        }
        return readWord(tokens, scratch);
    }
    return readOperator(tokens, scratch);
}

// Reads a constant's or a word operator's name from `position` into
// `buffer` (blanks inside are skipped but counted in the error span); a name
// longer than the buffer is marked too long and never matches.
void ExpressionEvaluator::scanName(char *buffer, int &length, bool &tooLong, bool allowDigits)
{
    const int n = workText.size();
    while (position < n) {
        const QChar ch = at(position);
        if (ch == QLatin1Char(' ')) {
            ++position;
            ++errorLength;
        } else if (isLetter(ch) || (allowDigits && isDigit(ch))) {
            // One place stays free for the closing zero, so names of up to 15 characters fit.
            if (length < nameBufferSize - 1)
                buffer[length++] = char(ch.unicode());
            else
                tooLong = true;
            ++position;
            ++errorLength;
        } else {
            break;
        }
    }
    buffer[length] = '\0';
}

// Letters, digits and blanks all go into the name, so "$pi 2" is looked up as "$pi2" and is
// Undeclared, while "$pi*2" works. That leaves "$" and "(" as the signs that begin an implied
// product here: $pi(2) becomes $pi * ( 2 ).
int ExpressionEvaluator::readConstant(std::vector<ExprToken> &tokens, ExprToken &scratch)
{
    const int n = workText.size();
    char name[nameBufferSize];
    int length = 0;
    bool tooLong = false;
    errorLength = 0;

    name[length++] = '$';
    ++position;
    ++errorLength;
    scanName(name, length, tooLong, true);

    const int index = tooLong ? -1 : findName(constantNames, 13, name);
    if (index < 0) {
        errorPosition = quint16(position - errorLength);
        return Undeclared;
    }
    scratch.kind = ExprToken::Number;
    scratch.value = constantValues[index];
    tokens.push_back(scratch);
    if (position < n && (at(position) == QLatin1Char('$') || at(position) == QLatin1Char('(')))
        tokens.push_back(ExprToken::op(OpMultiply));
    return Success;
}

// Blanks between digits are skipped, so "1 000" is 1000 and "1 2" is 12. A point may come first,
// as in ".5", but not last.
int ExpressionEvaluator::readNumber(std::vector<ExprToken> &tokens, ExprToken &scratch)
{
    const int n = workText.size();
    std::string digits;
    digits.reserve(32);
    bool seenPoint = false;
    while (position < n) {
        const QChar ch = at(position);
        if (ch == QLatin1Char(' ')) {
            ++position;
        } else if (isDigit(ch)) {
            digits += char(ch.unicode());
            ++position;
        } else if (ch == QLatin1Char('.')) {
            errorPosition = quint16(position);
            if (seenPoint)
                return RedundantPoint;
            seenPoint = true;
            digits += '.';
            ++position;
        } else {
            break;
        }
    }
    // errorPosition still marks the point when the number ends with it.
    if (digits.back() == '.')
        return RedundantPoint;

    scratch.kind = ExprToken::Number;
    scratch.value = parseDecimal(digits.data(), digits.data() + digits.size());
    tokens.push_back(scratch);
    // What follows directly without an operator is multiplied. The added "*" has the priority of a
    // typed one, so 6/2(1+2) is computed from left to right as 6/2*3 = 9.
    if (position < n && !nextIsOperator())
        tokens.push_back(ExprToken::op(OpMultiply));
    return Success;
}

// Turns the exponent sign into tokens that ordinary operators compute. For 1.5e3 readNumber() has
// already added 1.5 and "*"; this adds 10 and "^", and the 3 is read next as a normal number.
// `handled` tells the caller whether the "e" was taken, be it with tokens or with an error.
int ExpressionEvaluator::readScientific(std::vector<ExprToken> &tokens, ExprToken &scratch, bool *handled)
{
    const int n = workText.size();
    *handled = false;
    if (position == 0 || position == n - 1)
        return Success;
    const int before = previousNonBlank(position - 1);
    if (before < 0 || !isDigit(at(before)))
        return Success;

    const int d = nextNonBlank(position + 1);
    if (d >= 0 && (isDigit(at(d)) || at(d) == QLatin1Char('.'))) {
        *handled = true;
        scratch.kind = ExprToken::Number;
        scratch.value = 10.0;
        tokens.push_back(scratch);
        tokens.push_back(ExprToken::op(OpPower));
        position += 1;
        return Success;
    }
    if (d >= 0 && (at(d) == QLatin1Char('+') || at(d) == QLatin1Char('-'))) {
        const int digit = nextNonBlank(d + 1);
        if (digit < 0 || !isDigit(at(digit)))
            return Success; // the "e" starts a word
        *handled = true;
        scratch.kind = ExprToken::Number;
        // The exponent's sign goes into the base, and `position` jumps past it: 1.5e-3 becomes 1.5
        // * 0.1 ^ 3 = 0.0015. Left in the text, the minus would be read as a subtraction behind
        // "^".
        scratch.value = at(d) == QLatin1Char('+') ? 10.0 : 0.1;
        tokens.push_back(scratch);
        tokens.push_back(ExprToken::op(OpPower));
        position = digit;
        return Success;
    }
    *handled = true;
    // A digit stands before the "e" but no exponent and no sign after it. So 2exp(1) ends here,
    // while 2*exp(1) is read as a word because "*" stands before its "e".
    errorPosition = quint16(position);
    return ScientificNotation;
}

// Tries the word as an operator, then as a function, then as one of the variables x, y and z.
// Letters parted by blanks alone form one word, so "sin cos 30" is looked up as "sincos" and is
// Undeclared, whereas "sin(cos 30)" is read as two functions.
int ExpressionEvaluator::readWord(std::vector<ExprToken> &tokens, ExprToken &scratch)
{
    const int n = workText.size();
    char word[nameBufferSize];
    int length = 0;
    bool tooLong = false;
    errorLength = 0;
    scanName(word, length, tooLong, false);
    // scanName() has counted in errorLength all it passed, blanks included, so the difference is
    // the index of the word's first letter.
    const int start = position - errorLength;

    if (!tooLong) {
        int operatorIndex = -1;
        if (std::strcmp(word, "mod") == 0)
            operatorIndex = OpMod;
        else if (std::strcmp(word, "div") == 0)
            operatorIndex = OpDiv;
        else if (std::strcmp(word, "nad") == 0)
            operatorIndex = OpNad;
        if (operatorIndex >= 0) {
            const char f = position < n ? char(at(position).unicode()) : '\0';
            if (f != '\0' && std::strchr("/^,)*!%", f) != nullptr) {
                errorPosition = quint16(start);
                return TwoOperators;
            }
            const int before = previousNonBlank(start - 1);
            if (before >= 0 && (at(before) == QLatin1Char('(') || at(before) == QLatin1Char(','))) {
                // evaluate() hands this text out as its result when parsing fails, so the message
                // can name the operator.
                errorText = QString::fromLatin1(word);
                return OperatorLacksOperand;
            }
            tokens.push_back(ExprToken::op(operatorIndex));
            return Success;
        }

        const int function = findName(functionNames, 30, word);
        if (function >= 0) {
            scratch.kind = ExprToken::Function;
            scratch.functionIndex = function;
            tokens.push_back(scratch);
            // Each of these functions entitles the text to one comma, which readOperator() takes
            // off the count again.
            if (function == FnGcd || function == FnLcm || function == FnLog || function == FnPow)
                ++openTwoArgumentFunctions;
            return Success;
        }

        if (length == 1 && word[0] >= 'x' && word[0] <= 'z') {
            QString text;
            if (!CalculatorSettings::readVariable(word[0] - 'x', &text))
                return VariableWithoutValue;
            scratch.kind = ExprToken::Number;
            scratch.value = text.toDouble(); // no number reads as 0
            tokens.push_back(scratch);
            return Success;
        }
    }
    errorPosition = quint16(start);
    return Undeclared;
}

int ExpressionEvaluator::readOperator(std::vector<ExprToken> &tokens, ExprToken &scratch)
{
    const int code = checkAfterOperator();
    if (code != Success)
        return code;

    const int n = workText.size();
    const char c = char(at(position).unicode());
    switch (c) {
    case '+':
    case '-': {
        const int before = previousNonBlank(position - 1);
        // At the start of the text, after "(" and after "," there is no left operand, so the sign
        // belongs to what follows. A plus is dropped and a minus becomes -1 *, which binds less
        // than "^": -2^2 is -1 * 2^2 = -4.
        const bool unary = before < 0 || at(before) == QLatin1Char('(') || at(before) == QLatin1Char(',');
        ++position;
        if (!unary) {
            tokens.push_back(ExprToken::op(c == '+' ? OpAdd : OpSubtract));
        } else if (c == '-') {
            scratch.kind = ExprToken::Number;
            scratch.value = -1.0;
            tokens.push_back(scratch);
            tokens.push_back(ExprToken::op(OpMultiply));
        }
        return Success;
    }
    case '*':
        tokens.push_back(ExprToken::op(OpMultiply));
        ++position;
        return Success;
    case '/':
        tokens.push_back(ExprToken::op(OpDivide));
        ++position;
        return Success;
    case '(':
        tokens.push_back(ExprToken::op(OpOpen));
        ++position;
        return Success;
    case '^':
        tokens.push_back(ExprToken::op(OpPower));
        ++position;
        return Success;
    case ')':
    case '%':
    case '!':
        tokens.push_back(ExprToken::op(c == ')' ? OpClose : (c == '%' ? OpPercent : OpFactorial)));
        ++position;
        // These three end an operand, so a number, a name or "(" right behind them is multiplied:
        // (1+2)(3) becomes ( 1 + 2 ) * ( 3 ).
        if (position < n && !nextIsOperator())
            tokens.push_back(ExprToken::op(OpMultiply));
        return Success;
    case ',': {
        int depth = 0;
        int enclosing = -1;
        // Walks back to the "(" that encloses the comma, passing over closed pairs: in
        // pow((1+2),3) the inner pair brings the depth to -1 and back to 0, and the outer "("
        // makes it 1. Another comma met at depth 0 is in the same parentheses already, so the
        // search stops and this one is refused.
        for (int i = position - 1; i >= 0; --i) {
            const QChar ch = at(i);
            if (ch == QLatin1Char(',') && depth == 0)
                break;
            if (ch == QLatin1Char(')')) {
                --depth;
            } else if (ch == QLatin1Char('(')) {
                ++depth;
                if (depth == 1) {
                    enclosing = i;
                    break;
                }
            }
        }
        // A "(" at index 0 has no function name before it, so it cannot hold two arguments. The
        // count must be left over from a gcd, lcm, log or pow read earlier.
        if (enclosing <= 0 || openTwoArgumentFunctions < 1) {
            errorPosition = quint16(position);
            return IllegalComma;
        }
        --openTwoArgumentFunctions;
        tokens.push_back(ExprToken::op(OpComma));
        ++position;
        return Success;
    }
    default:
        // The character checks let nothing else through.
        errorPosition = quint16(position);
        return AbnormalCharacter;
    }
}

// Looks at the next character that is not blank and refuses pairs of operators that make no sense,
// before the current one becomes a token. Accepted pairs include a sign after "(" or ",", anything
// after ")", and "%" before any operator but another "%".
int ExpressionEvaluator::checkAfterOperator()
{
    const int n = workText.size();
    const QChar c = at(position);
    if (position == n - 1)
        return Success;
    const int j = nextNonBlank(position + 1);
    if (j < 0)
        return Success;
    const QChar next = at(j);
    if (next == QLatin1Char('(') || isLetter(next) || isDigit(next) || next == QLatin1Char('.')
        || next == QLatin1Char('$'))
        return Success;
    if (c == QLatin1Char(')'))
        return Success;
    if ((c == QLatin1Char('(') || c == QLatin1Char(','))
        && (next == QLatin1Char('+') || next == QLatin1Char('-')))
        return Success;

    int code = TwoOperators;
    if (c == QLatin1Char('%')) {
        if (next != QLatin1Char('%'))
            return Success;
    } else if (c == QLatin1Char('!')) {
        if (next != QLatin1Char('!') && next != QLatin1Char('%'))
            return Success;
    } else if (next == QLatin1Char(',')) {
        errorPosition = quint16(j);
        return IllegalComma;
    } else if (c == QLatin1Char('(') && next == QLatin1Char(')')) {
        code = EmptyBrackets;
    }
    // The span runs from the current operator to the next one, with the blanks between them, so
    // both can be marked.
    errorPosition = quint16(position);
    errorLength = quint16(j - position + 1);
    return code;
}

// Moves `position` past blanks as a side effect, and counts the end of the text as an operator so
// that no "*" is added there. The letters d, m and n stand for div, mod and nad. This works
// because no function name begins with them; a new function that did would lose its implied "*".
bool ExpressionEvaluator::nextIsOperator()
{
    const int n = workText.size();
    while (position < n && at(position) == QLatin1Char(' '))
        ++position;
    if (position >= n) {
        position = n;
        return true;
    }
    const char c = char(at(position).unicode());
    return c != '\0' && std::strchr(")*+,-/^!%dmn", c) != nullptr;
}

// Orders the tokens so that operands come before what is applied to them: 2+3*4 becomes 2 3 4 * +
// #. Operators and functions wait on a stack, whose "#" at the bottom keeps it from running empty
// in the loop and comes out last, where evaluate() uses it as the final check.
void ExpressionEvaluator::convertToPostfix(const std::vector<ExprToken> &tokens)
{
    std::vector<ExprToken> stack;
    stack.reserve(tokens.size() + 1);
    stack.push_back(ExprToken::op(OpEnd));
    postfix.reserve(tokens.size() + 1);

    auto isOpen = [](const ExprToken &t) {
        return t.kind == ExprToken::Operator && t.operatorIndex == OpOpen;
    };
    auto isEnd = [](const ExprToken &t) { return t.kind == ExprToken::Operator && t.operatorIndex == OpEnd; };
    auto popUntilOpen = [&]() {
        while (!isOpen(stack.back()) && !isEnd(stack.back())) {
            postfix.push_back(stack.back());
            stack.pop_back();
        }
    };

    for (const ExprToken &token : tokens) {
        if (token.kind == ExprToken::Number) {
            postfix.push_back(token);
            continue;
        }
        if (token.kind == ExprToken::Function) {
            stack.push_back(token);
            continue;
        }
        switch (token.operatorIndex) {
        case OpOpen: stack.push_back(token); break;
        case OpPercent:
        case OpFactorial:
            // "%" and "!" go straight to the output, as their operand is already there. A function
            // waiting on top is applied before them, so sqrt 9! is (sqrt 9)! = 6, while other
            // operators keep waiting: 2^3! is 2^6 = 64.
            if (stack.back().kind == ExprToken::Function) {
                postfix.push_back(stack.back());
                stack.pop_back();
            }
            postfix.push_back(token);
            break;
        case OpClose:
            popUntilOpen();
            if (isOpen(stack.back()))
                stack.pop_back();
            break;
        case OpComma:
            // Finishes the first argument, then leaves the comma on the stack above the "(". The
            // closing parenthesis later brings it out behind the second argument, which gives 12
            // 18 , gcd for gcd(12,18).
            popUntilOpen();
            stack.push_back(token);
            break;
        default:
            while (
                stack.back().kind == ExprToken::Function
                || (!isEnd(stack.back())
                    && stackPriority[stack.back().operatorIndex] > incomingPriority[token.operatorIndex])) {
                postfix.push_back(stack.back());
                stack.pop_back();
            }
            stack.push_back(token);
            break;
        }
    }
    while (!stack.empty()) {
        postfix.push_back(stack.back());
        stack.pop_back();
    }
}

// Replaces the operands on top of `values` with the result. On failure it returns a code and the
// evaluation stops, so the stack need not be restored.
int ExpressionEvaluator::applyOperator(std::vector<ExprToken> &values, const ExprToken &token)
{
    const int index = token.operatorIndex;
    if (values.empty())
        return OperatorLacksOperand;
    ExprToken &top = values.back();
    // A comma marker is never an operand.
    const bool topIsValue = top.kind == ExprToken::Number;

    switch (index) {
    case OpEnd: return topIsValue ? Success : OperatorLacksOperand;
    case OpPercent:
        if (!topIsValue)
            return OperatorLacksOperand;
        top.value = top.value / 100.0;
        return Success;
    case OpFactorial: {
        if (!topIsValue)
            return OperatorLacksOperand;
        const double v = top.value;
        if (std::isnan(v))
            return OperatorNeedsInteger;
        // The range is tested before the cast, which is undefined outside it. 170! is the largest
        // factorial a double can hold, and size is judged before wholeness: 171.5 is Overflow,
        // 170.5 OperatorNeedsInteger.
        if (!(v >= -2147483648.0 && v < 2147483648.0))
            return Overflow;
        const int n = static_cast<int>(v);
        if (n < -170 || n > 170)
            return Overflow;
        if (std::fabs(v - n) >= zeroTolerance)
            return OperatorNeedsInteger;
        double product = 1.0;
        for (int i = 2; i <= std::abs(n); ++i)
            product *= i;
        // A negative number gets the negated factorial of its magnitude: (-3)! is -6. For 0 and 1
        // the loop does not run and the product stays 1.
        top.value = n < 0 ? -product : product;
        return Success;
    }
    case OpPower:
    case OpNad:
    case OpDiv:
    case OpMod:
    case OpMultiply:
    case OpDivide:
    case OpAdd:
    case OpSubtract: break;
    default: return Success;
    }

    if (values.size() < 2)
        return OperatorLacksOperand;
    ExprToken &left = values[values.size() - 2];
    if (!topIsValue || left.kind != ExprToken::Number)
        return OperatorLacksOperand;
    // Copied out because `top` no longer refers to a value once pop_back() has run; the result
    // then goes into the left operand's place.
    const double a = left.value;
    const double b = top.value;
    double r = 0.0;

    switch (index) {
    case OpPower: {
        const int code = power(a, b, 1e-15, &r);
        if (code != Success)
            return code;
        break;
    }
    case OpNad: {
        qint64 k, n;
        // The left operand is the set and the right one the choice: 5 nad 2 is C(5, 2) = 10.
        if (!toInteger64(b, &k) || !toInteger64(a, &n))
            return OperatorNeedsInteger;
        if (k < 0 || n < 0)
            return OperatorNeedsNonNegative;
        if (n < k)
            return IllegalArgument;
        r = combinations(k, n);
        if (r > overflowBound)
            return Overflow;
        break;
    }
    case OpDiv:
    case OpMod: {
        qint64 q, p;
        if (!toInteger64(b, &q) || !toInteger64(a, &p))
            return OperatorNeedsInteger;
        if (q == 0)
            return DivisorZero;
        // Division cuts towards zero, so (-7) div 2 is -3 and (-7) mod 2 is -1. For -1 the value
        // is negated as a double, since -2^63 divided by -1 does not fit 64 bits.
        if (index == OpDiv)
            r = q == -1 ? -static_cast<double>(p) : static_cast<double>(p / q);
        else
            r = static_cast<double>(remainder64(p, q));
        break;
    }
    case OpMultiply: r = b * a; break;
    case OpDivide:
        if (std::fabs(b) < zeroTolerance)
            return DivisorZero;
        r = a / b;
        break;
    case OpAdd: r = a + b; break;
    default: // OpSubtract
        r = a - b;
        break;
    }
    values.pop_back();
    values.back().value = r;
    return Success;
}

int ExpressionEvaluator::applyFunction(std::vector<ExprToken> &values, const ExprToken &token)
{
    const int index = token.functionIndex;
    if (values.empty())
        return FunctionLacksParameter;

    // These four need the comma marker on top and two numbers below it. log(8), written without a
    // comma, has a number on top instead and gives FunctionLacksParameter.
    if (index == FnGcd || index == FnLcm || index == FnLog || index == FnPow) {
        const ExprToken &marker = values.back();
        if (marker.kind != ExprToken::Operator || marker.operatorIndex != OpComma)
            return FunctionLacksParameter;
        values.pop_back();
        // Both arguments must be values; a second comma marker is none.
        if (values.size() < 2)
            return FunctionLacksParameter;
        const ExprToken &second = values.back();
        const ExprToken &first = values[values.size() - 2];
        if (second.kind != ExprToken::Number || first.kind != ExprToken::Number)
            return FunctionLacksParameter;
        const double a = first.value;
        const double b = second.value;
        double r = 0.0;

        if (index == FnLog) {
            // The base comes first: log(2,8) is 3. The negated comparisons refuse NaN as well, and
            // base 1 is refused because its logarithm, the divisor, is 0.
            if (!(b > 0))
                return IllegalArgument;
            if (!(a > 0) || a == 1.0)
                return IllegalArgument;
            r = std::log(b) / std::log(a);
        } else if (index == FnPow) {
            // The slack is wider than that of "^", so a root typed with few digits is still
            // recognised. For 0.33333333334 the inverse is 2.99999999994: pow(-8, ...) lifts it
            // past 3 and accepts the cube root, while "^" cuts it to 2 and reports NegativeRoot.
            const int code = power(a, b, 1e-10, &r);
            if (code != Success)
                return code;
        } else {
            qint64 q, p;
            if (!toInteger64(b, &q) || !toInteger64(a, &p))
                return FunctionNeedsIntegers;
            if (p == 0 || q == 0)
                return IllegalArgument;
            if (index == FnLcm
                && std::fabs(static_cast<double>(p) * static_cast<double>(q)) > lcmProductBound)
                return Overflow;
            const qint64 originalP = p;
            const qint64 originalQ = q;
            // Euclid's method; q ends as the divisor. For 12 and 18 the pairs are (12,18),
            // (18,12), (12,6), and q = 6 leaves no rest. Zeros were refused above and a rest of 0
            // ends the loop before it is assigned, so q cannot become 0.
            for (;;) {
                const qint64 rest = remainder64(p, q);
                if (rest == 0)
                    break;
                p = q;
                q = rest;
            }
            if (index == FnGcd)
                r = static_cast<double>(q);
            else
                r = static_cast<double>(static_cast<__int128>(originalP) * originalQ / q);
        }
        values.pop_back();
        values.back().value = r;
        return Success;
    }

    ExprToken &top = values.back();
    if (top.kind != ExprToken::Number)
        return FunctionLacksParameter;
    const double x = top.value;
    double r = 0.0;
    // The trigonometric functions take degrees and their inverses return degrees through
    // radianFactor; the hyperbolic ones work on plain numbers. Each case refuses arguments outside
    // its domain before computing.
    switch (index) {
    case FnAbs: r = std::fabs(x); break;
    case FnArccos:
        if (std::fabs(x) > 1)
            return IllegalArgument;
        r = std::acos(x) * radianFactor;
        break;
    case FnArccosh:
        if (x < 1)
            return IllegalArgument;
        r = std::log(x + std::sqrt(x * x - 1));
        break;
    // Mirrored for negative arguments, so the result lies above -90 and up to 90 degrees: arccot 1
    // is 45, arccot(-1) is 45 - 90 = -45 and arccot 0 is 90.
    case FnArccot: r = (x >= 0 ? halfPi - std::atan(x) : std::atan(-x) - halfPi) * radianFactor; break;
    case FnArccoth:
        if (std::fabs(x) <= 1)
            return IllegalArgument;
        r = 0.5 * std::log((x + 1) / (x - 1));
        break;
    case FnArcsin:
        if (std::fabs(x) > 1)
            return IllegalArgument;
        r = std::asin(x) * radianFactor;
        break;
    case FnArcsinh: r = std::log(x + std::sqrt(x * x + 1)); break;
    case FnArctan: r = std::atan(x) * radianFactor; break;
    case FnArctanh:
        if (std::fabs(x) >= 1)
            return IllegalArgument;
        r = 0.5 * std::log((x + 1) / (1 - x));
        break;
    case FnConj: return ComplexOnly;
    case FnCos: r = cosDegrees(x); break;
    case FnCosh: r = std::cosh(x); break;
    case FnCot: {
        const double t = tanDegrees(x);
        if (std::fabs(t) < zeroTolerance)
            return IllegalArgument;
        r = 1 / t;
        break;
    }
    case FnCoth:
        if (std::fabs(x) < zeroTolerance)
            return IllegalArgument;
        r = std::cosh(x) / std::sinh(x);
        break;
    case FnCsc: {
        const double s = sinDegrees(x);
        // This catches 0 and 180 degrees because sinDegrees() returns an exact 0 there; a residue
        // of 1.2e-16 would pass the test and give a huge number. FnSec relies on cosDegrees() in
        // the same way at 90 and 270.
        if (std::fabs(s) < zeroTolerance)
            return IllegalArgument;
        r = 1 / s;
        break;
    }
    // The cube root. std::pow() gives NaN for a negative base with a fractional exponent, so the
    // sign is taken out first: cur(-8) is -2.
    case FnCur: r = x < 0 ? -std::pow(-x, oneThird) : std::pow(x, oneThird); break;
    case FnExp:
        r = std::exp(x);
        if (r > overflowBound)
            return Overflow;
        break;
    case FnLg:
        if (x <= zeroTolerance)
            return IllegalArgument;
        r = std::log10(x);
        break;
    case FnLn:
        if (x <= zeroTolerance)
            return IllegalArgument;
        r = std::log(x);
        break;
    case FnSec: {
        const double c = cosDegrees(x);
        if (std::fabs(c) < zeroTolerance)
            return IllegalArgument;
        r = 1 / c;
        break;
    }
    case FnSin: r = sinDegrees(x); break;
    case FnSinh: r = std::sinh(x); break;
    case FnSqr:
        r = x * x;
        if (r > overflowBound)
            return Overflow;
        break;
    case FnSqrt:
        if (x < 0)
            return IllegalArgument;
        r = std::sqrt(x);
        break;
    case FnTan: r = tanDegrees(x); break;
    case FnTanh: r = std::tanh(x); break;
    default: return FunctionLacksParameter;
    }
    top.value = r;
    return Success;
}
