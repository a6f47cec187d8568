#pragma once

#include "rules/exprtoken.h"

#include <QString>
#include <QtGlobal>

#include <vector>

// Evaluates one calculator expression: real numbers written in decimal,
// angles in degrees, results with six significant digits. One object serves
// one call of evaluate(). Errors come back as codes <= 0 together with the
// span of the expression to select (errorPosition, errorLength).
class ExpressionEvaluator
{
public:
    enum Code {
        Success = 1,
        AbnormalCharacter = 0,
        Undeclared = -1,
        EndOfText = -2,
        UnmatchedParentheses = -3,
        RedundantPoint = -4,
        TwoOperators = -5,
        IllegalBeginning = -6,
        IllegalEnding = -7,
        EmptyBrackets = -8,
        OperatorLacksOperand = -9,
        FunctionLacksParameter = -10,
        DivisorZero = -11,
        OperatorNeedsInteger = -12,
        OperatorNeedsNonNegative = -13,
        NegativeRoot = -14,
        IllegalArgument = -15,
        Overflow = -16,
        IllegalComma = -17,
        CapitalLetter = -19,
        FunctionNeedsIntegers = -20,
        VariableWithoutValue = -22,
        ComplexOnly = -23,
        ScientificNotation = -24,
        // Not one of the listed codes: the window shows its unknown-error text.
        ExpressionTooLong = -25
    };

    // The working text holds at most this many characters.
    static constexpr int maximumLength = 1999;

    ExpressionEvaluator();

    // Returns 1 and the result text, or an error code; on an error the result
    // text holds the operator or function name for the message, or nothing.
    int evaluate(QString &result, const QString &expression);

    // Writes a value with six significant digits, digits grouped by blanks.
    static QString formatResult(double value);

    static const char *operatorName(int index);
    static const char *functionName(int index);

    quint16 errorPosition = 0;
    quint16 errorLength = 0;

private:
    int parse(const QString &expression);
    int checkCharacters(const QString &expression);
    int checkBeginning();
    int checkEnding();
    int nextToken(std::vector<ExprToken> &tokens, ExprToken &scratch);
    int checkAfterOperator();
    bool nextIsOperator();
    void convertToPostfix(const std::vector<ExprToken> &tokens);

    void scanName(char *buffer, int &length, bool &tooLong, bool allowDigits);
    int readConstant(std::vector<ExprToken> &tokens, ExprToken &scratch);
    int readNumber(std::vector<ExprToken> &tokens, ExprToken &scratch);
    int readWord(std::vector<ExprToken> &tokens, ExprToken &scratch);
    int readScientific(std::vector<ExprToken> &tokens, ExprToken &scratch, bool *handled);
    int readOperator(std::vector<ExprToken> &tokens, ExprToken &scratch);

    int applyOperator(std::vector<ExprToken> &values, const ExprToken &token);
    int applyFunction(std::vector<ExprToken> &values, const ExprToken &token);

    int previousNonBlank(int index) const;
    int nextNonBlank(int index) const;
    QChar at(int index) const { return workText.at(index); }

    QString workText;
    QString errorText;
    int position = 0;
    int openTwoArgumentFunctions = 0;
    std::vector<ExprToken> postfix;
};

// C(n, k), the value of n nad k, computed exactly while it stays below the
// double range; +infinity once it passes 1.7e308.
double combinations(qint64 k, qint64 n);
