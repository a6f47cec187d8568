/*
 * Keeps three variables in a QSettings store under two keys apiece, a flag and a text. Reads and
 * writes share the key names built by boolKey() and valueKey(), and each opens its own QSettings
 * object, so the class itself holds no state.
 */
#include "rules/calculatorsettings.h"

#include <QSettings>

namespace {
QLatin1String letter(int index)
{
    switch (index) {
    case 0: return QLatin1String("X");
    case 1: return QLatin1String("Y");
    // Every index other than 0 and 1 ends up at Z, so callers must stay within 0 to 2.
    default: return QLatin1String("Z");
    }
}
} // namespace

// Together with applicationName() this locates the store; changing either leaves earlier saved
// values out of reach.
QString CalculatorSettings::organisationName()
{
    return QStringLiteral("zelk");
}
QString CalculatorSettings::applicationName()
{
    return QStringLiteral("calculator");
}

QString CalculatorSettings::boolKey(int index)
{
    return QLatin1String("Variable_") + letter(index) + QLatin1String("_Bool");
}

QString CalculatorSettings::valueKey(int index)
{
    return QLatin1String("Variable_") + letter(index) + QLatin1String("_Value");
}

bool CalculatorSettings::isVariableSet(int index)
{
    QSettings settings(organisationName(), applicationName());
    return settings.value(boolKey(index), false).toBool();
}

QString CalculatorSettings::variableValue(int index)
{
    QSettings settings(organisationName(), applicationName());
    return settings.value(valueKey(index), QString()).toString();
}

bool CalculatorSettings::readVariable(int index, QString *text)
{
    QSettings settings(organisationName(), applicationName());
    // When the flag is off or missing, *text is left untouched.
    if (!settings.value(boolKey(index), false).toBool())
        return false;
    *text = settings.value(valueKey(index), QString()).toString();
    return true;
}

void CalculatorSettings::setVariable(int index, const QString &text)
{
    QSettings settings(organisationName(), applicationName());
    settings.setValue(boolKey(index), true);
    settings.setValue(valueKey(index), text);
}

void CalculatorSettings::unsetVariable(int index)
{
    QSettings settings(organisationName(), applicationName());
    // variableValue() still returns the old text after this, because it does not look at the flag.
    settings.setValue(boolKey(index), false);
}
