#pragma once

#include <QString>

// The calculator's own settings store. It holds the values of the
// variables x, y and z (rows 0, 1, 2 of the Variable dialog) as the text the
// user typed, each with a flag saying whether the variable has a value.
class CalculatorSettings
{
public:
    static QString organisationName();
    static QString applicationName();

    // 0 for x, 1 for y, 2 for z.
    static bool isVariableSet(int index);
    static QString variableValue(int index);
    // One read of both keys: true and the text when the variable is set.
    static bool readVariable(int index, QString *text);
    // Stores the text and marks the variable set.
    static void setVariable(int index, const QString &text);
    // Marks the variable unset; the old text stays in the store.
    static void unsetVariable(int index);

    static QString boolKey(int index);
    static QString valueKey(int index);
};
