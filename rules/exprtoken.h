#pragma once

// One token of a calculator expression: a number, an operator or a function.
// On the value stack an operator token with index 13 is a comma marker.
struct ExprToken
{
    enum Kind { Number = 0, Operator = 1, Function = 2 };

    int kind = Number;
    int operatorIndex = 0;
    int functionIndex = 0;
    double value = 0.0;

    static ExprToken number(double v)
    {
        ExprToken t;
        t.kind = Number;
        t.value = v;
        return t;
    }
    static ExprToken op(int index)
    {
        ExprToken t;
        t.kind = Operator;
        t.operatorIndex = index;
        return t;
    }
    static ExprToken function(int index)
    {
        ExprToken t;
        t.kind = Function;
        t.functionIndex = index;
        return t;
    }
};
