#include "calculator/calculator.h"

#include "calculator/variable.h"
#include "rules/calculatorsettings.h"
#include "rules/expressionevaluator.h"
#include "ui/screengeometry.h"
#include "ui/sharedicon.h"
#include "ui/windowkeys.h"

#include <QCloseEvent>
#include <QFont>
#include <QKeyEvent>
#include <QPalette>
#include <QPushButton>

namespace {

const QColor windowColour(152, 204, 222, 255);
const QColor textViewColour(206, 224, 255, 255);

QPalette resultPalette(const QColor &text)
{
    QPalette palette;
    palette.setBrush(QPalette::All, QPalette::Base, QBrush(textViewColour));
    palette.setBrush(QPalette::All, QPalette::Text, QBrush(text));
    return palette;
}

enum class Span { None, OneCharacter, ErrorSpan };

struct ErrorMessage
{
    int code;
    const char *first;
    const char *second; // after the name; null for messages without one
    Span span;
};

// Code -1 has two texts and is handled on its own.
const ErrorMessage errorMessages[] = {
    {0, "There are some abnormal characters.", nullptr, Span::OneCharacter},
    {-3, "There are some unmatched parentheses.", nullptr, Span::OneCharacter},
    {-4, "There are some redundant points.", nullptr, Span::OneCharacter},
    {-5, "There are two operators was used in conjunction.", nullptr, Span::ErrorSpan},
    {-6, "The beginning of the expression is illegal.", nullptr, Span::OneCharacter},
    {-7, "The ending of the expression is illegal.", nullptr, Span::OneCharacter},
    {-8, "There is nothing in the brackets.", nullptr, Span::ErrorSpan},
    {-9, "Operator ", "lacks operand number.", Span::None},
    {-10, "Function ", "()lacks parameter.", Span::None},
    {-11, "In the operator ", ", divisor cannot be zero.", Span::None},
    {-12, "Operator ", " can only be used for integers.", Span::None},
    {-13, "Operator ", " can only be used for non-negative integers.", Span::None},
    {-14, "Negative number can't seek square root.", nullptr, Span::None},
    {-15, "Function ", "()'s argument is illegal.", Span::None},
    {-16, "Data overflow\xEF\xBC\x81", nullptr, Span::None},
    {-17, "The comma was used illegally.", nullptr, Span::OneCharacter},
    {-19, "The capital letter can't be used here.", nullptr, Span::OneCharacter},
    {-20, "Function ", "()'s arguments must be integers.", Span::None},
    {-22, "Please input variable's value.", nullptr, Span::None},
    {-23, "This function can only be used in Complex.", nullptr, Span::None},
    {-24, "Scientific notation wrong.", nullptr, Span::OneCharacter},
};

// The program's style sheet recolours and pads every button, line edit and
// group box, and a style sheet outranks a palette. The window therefore
// carries rules of its own that put back the form's look: plain framed keys
// without padding (so captions fit the form's sizes), group frames where the
// form puts them, and each key's text in the colour its palette gives.
// The key Enter and Space press, and the line the keys type into or copy
// from, wear the program's dark focus frame, which these rules would
// otherwise hide: at least 3:1 against the white key, the blue line and the
// window's blue.
QString ownLookRules(const QList<QPushButton *> &keys)
{
    QString rules =
        QStringLiteral("QPushButton { border: 1px solid rgb(160, 160, 160); border-radius: 2px; padding: 0px;"
                       " margin: 0px; min-height: 0px; min-width: 0px; color: rgb(0, 0, 0);"
                       " background: rgb(255, 255, 255); }"
                       "QPushButton:hover { background: rgb(229, 241, 251); }"
                       "QPushButton:pressed { background: rgb(204, 228, 247); }"
                       "QPushButton:focus { border: 2px solid rgb(10, 31, 51); }"
                       "QGroupBox { border: 1px solid rgb(160, 160, 160); border-radius: 0px; margin: 0px;"
                       " padding: 0px; }"
                       "QLineEdit { border: 1px solid rgb(122, 122, 122); border-radius: 0px; padding: 0px;"
                       " background: rgb(206, 224, 255); selection-background-color: rgb(0, 120, 215);"
                       " selection-color: rgb(255, 255, 255); }"
                       "QLineEdit:focus { border: 2px solid rgb(10, 31, 51); }");
    for (const QPushButton *key : keys) {
        if (key->objectName().isEmpty())
            continue;
        const QColor text = key->palette().color(QPalette::Active, QPalette::ButtonText);
        rules += QStringLiteral("QPushButton#%1 { color: rgb(%2, %3, %4); }")
                     .arg(key->objectName())
                     .arg(text.red())
                     .arg(text.green())
                     .arg(text.blue());
    }
    return rules;
}

} // namespace

Calculator::Calculator(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    // Shared pictures rather than the form's, which would be new ones for
    // every calculator opened.
    setWindowIcon(sharedIcon(QStringLiteral(":/images/services.png")));
    clear_pushButton->setIcon(sharedIcon(QStringLiteral(":/image/close.png")));
    backspace_pushButton->setIcon(sharedIcon(QStringLiteral(":/images/go-previous.png")));
    // Read before anything polishes the keys under the program's style sheet.
    // On the container, not the window: the window's own colour stays its
    // palette's.
    centralwidget->setStyleSheet(ownLookRules(findChildren<QPushButton *>()));
    // The program's Latin font runs wider than the one the keypad was drawn
    // for: a slightly condensed face keeps every caption whole in the form's
    // key sizes.
    // The number keys are bold like their keypad, set on each key since the
    // style sheet's font rules do not pass the keypad's weight on.
    QFont condensed; // only what is set here overrides the inherited font
    condensed.setStretch(QFont::SemiCondensed);
    for (QPushButton *key : centralwidget->findChildren<QPushButton *>()) {
        QFont font = condensed;
        if (key->parentWidget() == number_groupBox)
            font.setBold(true);
        key->setFont(font);
    }

    // Return in the expression box only evaluates: a default button would
    // be clicked by the same key press and wipe the result.
    for (QPushButton *button : findChildren<QPushButton *>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // A clicked key leaves the keyboard in the expression box: taking the
    // focus would drop its selection first, and a key after "=" would add to
    // the expression instead of replacing it. The keys stay in the Tab chain.
    for (QPushButton *key : centralwidget->findChildren<QPushButton *>())
        key->setFocusPolicy(Qt::TabFocus);

    move(centredPosition(referenceScreenSize(), size()));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);

    QPalette palette;
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(windowColour));
    setPalette(palette);
    palette.setBrush(QPalette::All, QPalette::Base, QBrush(textViewColour));
    QFont expressionFont;
    expressionFont.fromString(QStringLiteral("Arial,20,-1,5,50,0,0,0,0,0"));
    const QString fontStyle = QStringLiteral("font-size : %1px").arg(expressionFont.pointSize());
    for (QLineEdit *edit : {express_lineEdit, result_lineEdit, memory_lineEdit}) {
        edit->setPalette(palette);
        edit->setFont(expressionFont);
        edit->setStyleSheet(fontStyle);
    }

    for (int index = 0; index < 3; ++index)
        CalculatorSettings::unsetVariable(index);

    memory_lineEdit->hide();
    lastResultValid = false;
}

void Calculator::closeEvent(QCloseEvent *event)
{
    event->accept();
}

void Calculator::keyPressEvent(QKeyEvent *event)
{
    // The expression box has already run getResult() on returnPressed().
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Calculator::getResult()
{
    const QString expression = express_lineEdit->text();
    result_lineEdit->setPalette(resultPalette(Qt::black));

    if (expression.isEmpty()) {
        result_lineEdit->setText(QStringLiteral("0"));
        express_lineEdit->setFocus();
        return;
    }

    QString resultText;
    int code;
    int position;
    int length;
    {
        ExpressionEvaluator evaluator;
        code = evaluator.evaluate(resultText, expression);
        position = evaluator.errorPosition;
        length = evaluator.errorLength;
    }
    express_lineEdit->setText(expression);

    if (code == ExpressionEvaluator::Success) {
        lastResultValid = true;
        result_lineEdit->setText(resultText);
        express_lineEdit->selectAll();
        express_lineEdit->setFocus();
        return;
    }

    lastResultValid = false;
    result_lineEdit->setPalette(resultPalette(Qt::red));

    const ErrorMessage *message = nullptr;
    for (const ErrorMessage &candidate : errorMessages) {
        if (candidate.code == code) {
            message = &candidate;
            break;
        }
    }

    if (code == ExpressionEvaluator::Undeclared) {
        express_lineEdit->setSelection(position, length);
        result_lineEdit->setText(length == 1 ? QStringLiteral("There are some undeclared characters.")
                                             : QStringLiteral("There are some undeclared strings."));
    } else if (message) {
        if (message->span == Span::OneCharacter)
            express_lineEdit->setSelection(position, 1);
        else if (message->span == Span::ErrorSpan)
            express_lineEdit->setSelection(position, length);
        QString text = QString::fromUtf8(message->first);
        if (message->second)
            text += resultText + QString::fromUtf8(message->second);
        result_lineEdit->setText(text);
        if (code == ExpressionEvaluator::VariableWithoutValue)
            showVariable();
    } else {
        express_lineEdit->selectAll();
        result_lineEdit->setText(QStringLiteral("The program meet a unknown error!"));
    }
    express_lineEdit->setFocus();
}

void Calculator::showVariable()
{
    if (!variableDialogInstance) {
        variableDialogInstance = new Variable(this);
        // The dialog's own close() was connected first, so it hides before
        // the evaluation runs again.
        connect(variableDialogInstance->calcButton, &QPushButton::clicked, this, &Calculator::getResult);
    }
    showWithKeys(variableDialogInstance, this);
}

void Calculator::insertNewResult()
{
    if (!result_lineEdit->text().isEmpty() && lastResultValid) {
        express_lineEdit->clear();
        express_lineEdit->insert(result_lineEdit->text());
    } else {
        express_lineEdit->insert(QStringLiteral("0"));
    }
}

void Calculator::insertMemorySystem()
{
    if (!result_lineEdit->text().isEmpty() && lastResultValid)
        memory_lineEdit->setText(result_lineEdit->text());
    else
        memory_lineEdit->setText(QStringLiteral("0"));
}

void Calculator::insertMemoryResult()
{
    express_lineEdit->insert(memory_lineEdit->text());
}

void Calculator::clearExpress()
{
    express_lineEdit->clear();
    result_lineEdit->clear();
}

void Calculator::backspace()
{
    if (express_lineEdit->cursorPosition() > 0)
        express_lineEdit->backspace();
    else
        express_lineEdit->setFocus();
}

void Calculator::insertKey(const char *text, int stepsBack)
{
    express_lineEdit->insert(tr(text));
    if (stepsBack > 0)
        express_lineEdit->cursorBackward(false, stepsBack);
}

void Calculator::inputPoint()
{
    const QString text = express_lineEdit->text();
    // A selection gives way to the point: what stands before it decides.
    const int cursor = express_lineEdit->hasSelectedText() ? express_lineEdit->selectionStart()
                                                           : express_lineEdit->cursorPosition();
    if (cursor > 0 && cursor <= text.size() && text.at(cursor - 1).isDigit())
        insertKey(".");
    else
        insertKey("0.");
}

void Calculator::inputNumOne()
{
    insertKey("1");
}
void Calculator::inputNumTwo()
{
    insertKey("2");
}
void Calculator::inputNumThree()
{
    insertKey("3");
}
void Calculator::inputNumFour()
{
    insertKey("4");
}
void Calculator::inputNumFive()
{
    insertKey("5");
}
void Calculator::inputNumSix()
{
    insertKey("6");
}
void Calculator::inputNumSeven()
{
    insertKey("7");
}
void Calculator::inputNumEight()
{
    insertKey("8");
}
void Calculator::inputNumNine()
{
    insertKey("9");
}
void Calculator::inputNumZero()
{
    insertKey("0");
}
void Calculator::inputOperAdd()
{
    insertKey("+");
}
void Calculator::inputOperSubtract()
{
    insertKey("-");
}
void Calculator::inputOperMultiply()
{
    insertKey("*");
}
void Calculator::inputOperDivide()
{
    insertKey("/");
}
void Calculator::inputOperMod()
{
    insertKey(" mod ");
}
void Calculator::inputOperPercent()
{
    insertKey("%");
}
void Calculator::inputOperFact()
{
    insertKey("!");
}
void Calculator::inputOperComb()
{
    insertKey(" nad ");
}
void Calculator::inputOperPower()
{
    insertKey("^");
}
void Calculator::inputOperSqr()
{
    insertKey("^2");
}
void Calculator::inputOperCub()
{
    insertKey("^3");
}
void Calculator::inputOperExpE()
{
    insertKey("$e^");
}
void Calculator::inputOperExp10()
{
    insertKey("10^");
}
void Calculator::inputOperSqrt()
{
    insertKey("^(1/2)");
}
void Calculator::inputOperCur()
{
    insertKey("^(1/3)");
}
void Calculator::inputOperXYsqrt()
{
    insertKey("^(1/)", 1);
}
void Calculator::inputLeftBack()
{
    insertKey("(");
}
void Calculator::inputRightBack()
{
    insertKey(")");
}
void Calculator::inputConst_e()
{
    insertKey("$e");
}
void Calculator::inputConst_g()
{
    insertKey("$g");
}
void Calculator::inputConst_pi()
{
    insertKey("$pi");
}
void Calculator::inputFunSin()
{
    insertKey("sin()", 1);
}
void Calculator::inputFunCos()
{
    insertKey("cos()", 1);
}
void Calculator::inputFunTan()
{
    insertKey("tan()", 1);
}
void Calculator::inputFunCot()
{
    insertKey("cot()", 1);
}
void Calculator::inputFunArcSin()
{
    insertKey("arcsin()", 1);
}
void Calculator::inputFunArcCos()
{
    insertKey("arccos()", 1);
}
void Calculator::inputFunArcTan()
{
    insertKey("arctan()", 1);
}
void Calculator::inputFunArcCot()
{
    insertKey("arccot()", 1);
}
void Calculator::inputFunLg()
{
    insertKey("lg()", 1);
}
void Calculator::inputFunLn()
{
    insertKey("ln()", 1);
}
void Calculator::inputFunAbs()
{
    insertKey("abs()", 1);
}
void Calculator::inputFunLog()
{
    insertKey("log( , )", 3);
}
void Calculator::inputFunPow()
{
    insertKey("pow( , )", 3);
}
void Calculator::inputFunGcd()
{
    insertKey("gcd( , )", 3);
}
void Calculator::inputFunLcm()
{
    insertKey("lcm( , )", 3);
}
