/*
 * Declares a keypad window whose keys type text into an expression box, which getResult() hands to
 * the evaluator. The result or an error message goes to the result box, and lastResultValid tells
 * the reuse slots which of the two is there.
 */
#pragma once

#include "ui_calculator.h"

#include <QDialog>

class QCloseEvent;
class QKeyEvent;

// The calculator window the question screens open modally. It deletes
// itself when closed; only the variable values outlive it.
class Calculator : public QDialog, public Ui::Calculator
{
    Q_OBJECT

public:
    explicit Calculator(QWidget *parent = nullptr);

protected:
    void closeEvent(QCloseEvent *event) override;
    // Swallows Return and Enter, which the expression box has already handled.
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void getResult();
    void showVariable();
    void insertNewResult();
    void insertMemorySystem();
    void insertMemoryResult();

    void clearExpress();
    void backspace();

    void inputNumOne();
    void inputNumTwo();
    void inputNumThree();
    void inputNumFour();
    void inputNumFive();
    void inputNumSix();
    void inputNumSeven();
    void inputNumEight();
    void inputNumNine();
    void inputNumZero();
    // Inserts "0." unless a digit stands before the cursor.
    void inputPoint();
    void inputOperAdd();
    void inputOperSubtract();
    void inputOperMultiply();
    void inputOperDivide();
    void inputOperMod();
    void inputOperPercent();
    void inputOperFact();
    void inputOperComb();
    void inputOperPower();
    void inputOperSqr();
    void inputOperCub();
    void inputOperExpE();
    void inputOperExp10();
    void inputOperSqrt();
    void inputOperCur();
    void inputOperXYsqrt();
    void inputLeftBack();
    void inputRightBack();
    void inputConst_e();
    void inputConst_g();
    void inputConst_pi();
    void inputFunSin();
    void inputFunCos();
    void inputFunTan();
    void inputFunCot();
    void inputFunArcSin();
    void inputFunArcCos();
    void inputFunArcTan();
    void inputFunArcCot();
    void inputFunLg();
    void inputFunLn();
    void inputFunAbs();
    // Two-argument keys step back 3 characters, so "log( , )" leaves the cursor just before the
    // comma.
    void inputFunLog();
    void inputFunPow();
    void inputFunGcd();
    void inputFunLcm();

private:
    // Inserts a key's text at the cursor, then moves the cursor back.
    void insertKey(const char *text, int stepsBack = 0);

    // Without it, insertNewResult() and insertMemorySystem() would take an error message for a
    // number; they use "0" instead.
    bool lastResultValid = false;
};
