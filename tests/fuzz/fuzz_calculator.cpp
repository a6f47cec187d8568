// libFuzzer target for the calculator's evaluator: any text must come back
// as a result or an error code with a span inside the text, never a crash
// or a sanitizer report.

#include "rules/calculatorsettings.h"
#include "rules/expressionevaluator.h"

#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Variables come from a private store: x has a value, y and z do not.
    static QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    CalculatorSettings::setVariable(0, QStringLiteral("2.5"));
    CalculatorSettings::unsetVariable(1);
    CalculatorSettings::unsetVariable(2);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0 || size > 4000)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    if (text.isEmpty())
        return 0;

    ExpressionEvaluator evaluator;
    QString result;
    const int code = evaluator.evaluate(result, text);
    if (code > 1)
        std::abort();
    if (code == 1 && result.isEmpty())
        std::abort();
    if (code != 1) {
        if (evaluator.errorPosition > text.size())
            std::abort();
        const bool span = code == ExpressionEvaluator::Undeclared || code == ExpressionEvaluator::TwoOperators
                          || code == ExpressionEvaluator::EmptyBrackets;
        if (span && evaluator.errorPosition + evaluator.errorLength > text.size())
            std::abort();
    }
    return 0;
}
