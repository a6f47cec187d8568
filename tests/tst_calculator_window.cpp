/*
 * Drives a real Calculator window and its Variable dialog with clicks, key strokes and direct
 * widget calls, and checks texts, colours, selection, focus and lifetime. initTestCase() sets up
 * the environment that the settings live in, init() opens a new window for each test row, and
 * cleanup() destroys it. The tests share the current window, the global variableDialogInstance and
 * the stored variables x, y and z. The store outlives the window, but a new window marks its
 * variables unset, so the rows start alike. Evaluation mostly goes through typeAndEvaluate(),
 * after which the result box and the selection are read at once.
 */
#include "app/startup.h"
#include "calculator/calculator.h"
#include "calculator/variable.h"
#include "rules/calculatorsettings.h"
#include "support/dialogdriver.h"
#include "support/testenvironment.h"
#include "ui/uistate.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QtTest>

// Qt Test calls the private slots in the order they are declared. A slot whose name ends in _data
// supplies the rows of the slot it is named after, and init() and cleanup() run around each row,
// not just around each function.
class tst_calculator_window : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startUpState();
    void keypad_data();
    void keypad();
    void clearAll();
    void backspace_data();
    void backspace();
    void emptyExpression();
    void success();
    void errors_data();
    void errors();
    void enterAndEqualsAgree();
    void memoryKeys();
    void clickedKeysAfterEquals_data();
    void clickedKeysAfterEquals();
    void keysReachedByTab();
    void missingVariableOpensDialog();
    void variableDialogCells();
    void variableTypedAndReturn();
    void variableDialogDiesWithWindow();
    void runsModallyAndDeletesItself();
    void windowPicture();
    void ownLookUnderProgramStyle_data();
    void ownLookUnderProgramStyle();

private:
    void open();
    // Widgets are found by object name, so the names in the form are part of what these tests rely
    // on. An unknown name gives a null pointer.
    QLineEdit *edit(const char *name) const { return m_window->findChild<QLineEdit *>(QLatin1String(name)); }
    QPushButton *key(const QString &name) const { return m_window->findChild<QPushButton *>(name); }
    QLineEdit *expression() const { return edit("express_lineEdit"); }
    QLineEdit *result() const { return edit("result_lineEdit"); }
    void typeAndEvaluate(const QString &text);

    // Created once in initTestCase() and kept until the test object goes, so stored settings carry
    // over from one test function to the next.
    std::unique_ptr<TestEnvironment> env;
    // A QPointer because the window deletes itself when closed. It then turns null by itself, and
    // the delete in cleanup() or at the start of a test does nothing.
    QPointer<Calculator> m_window;
};

namespace {
// Set by initTestCase() from the return value of qInstallMessageHandler(). dropRaiseNotice() calls
// it without a check, so it has to be filled in before a message is passed on.
QtMessageHandler previousHandler = nullptr;
// The offscreen platform cannot raise windows and says so on every show.
void dropRaiseNotice(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The whole text has to match. Every other message goes on to the earlier handler, so real
    // warnings still show up in the test output.
    if (message == QLatin1String("This plugin does not support raise()"))
        return;
    previousHandler(type, context, message);
}
} // namespace

void tst_calculator_window::initTestCase()
{
    previousHandler = qInstallMessageHandler(dropRaiseNotice);
    // Qt needs this call when a resource collection is linked in from a static library, because
    // nothing else registers it then. ownLookUnderProgramStyle() later reads a style sheet from a
    // resource path.
    Q_INIT_RESOURCE(resources);
    env = std::make_unique<TestEnvironment>();
    QVERIFY(env->isValid());
    // Opens the settings under the calculator's own names and checks that their file lies below
    // the test root. The tests write variables freely, so this must hold before any of them runs,
    // or they would change the settings of the user running them.
    QSettings probe(CalculatorSettings::organisationName(), CalculatorSettings::applicationName());
    QVERIFY(probe.fileName().startsWith(env->root()));
    // A fixed screen size makes the window position that startUpState() checks independent of the
    // machine. It has to be set before init() opens the first window.
    UiState::screenWidth = 1366;
    UiState::screenHeight = 728;
}

void tst_calculator_window::init()
{
    open();
}

// Destroys the window of the row, or does nothing if the test already closed it. Deferred deletes
// normally wait for the event loop, so they are carried out here; otherwise a closed window or
// dialog could still be alive when the next row opens its own.
void tst_calculator_window::cleanup()
{
    delete m_window;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_calculator_window::open()
{
    // The window has no parent, so it belongs to the test: cleanup() deletes it unless it has
    // closed and deleted itself.
    m_window = new Calculator(nullptr);
    m_window->show();
    m_window->activateWindow();
    // QApplication::focusWidget() reports a widget only while its window is active. Many tests
    // compare against it, so the window has to be active before the focus is set and the test goes
    // on.
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    expression()->setFocus();
}

// Sends no key strokes despite its name: setText() replaces the whole text and drops any
// selection, and click() fires the equals key without mouse events. The slots have run when
// click() returns, so callers check the result box right after it.
void tst_calculator_window::typeAndEvaluate(const QString &text)
{
    expression()->setText(text);
    key(QStringLiteral("result_pushButton"))->click();
}

void tst_calculator_window::startUpState()
{
    // A new window marks the variables unset, whatever an earlier one stored.
    CalculatorSettings::setVariable(0, QStringLiteral("4"));
    CalculatorSettings::setVariable(2, QStringLiteral("6"));
    // The window from init() was built before the two values were stored. Only a window built
    // after them can show that opening it clears the marks.
    delete m_window;
    open();
    for (int i = 0; i < 3; ++i)
        QVERIFY(!CalculatorSettings::isVariableSet(i));
    // Only the mark is cleared. The text "4" stays in the store, so isVariableSet(), not an empty
    // value, tells whether a variable counts.
    QCOMPARE(CalculatorSettings::variableValue(0), QStringLiteral("4"));

    // Equal minimum, maximum and current sizes mean that the user can't resize the window.
    QCOMPARE(m_window->size(), QSize(605, 330));
    QCOMPARE(m_window->minimumSize(), QSize(605, 330));
    QCOMPARE(m_window->maximumSize(), QSize(605, 330));
    // This is the centre of the 1366 by 728 screen set in initTestCase(): (728 - 330) / 2 = 199
    // and (1366 - 605) / 2 = 380.5, which has to come out as 381.
    QCOMPARE(m_window->pos(), QPoint(381, 199));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Calculator"));
    QVERIFY(m_window->windowFlags().testFlag(Qt::Tool));
    QVERIFY(m_window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(m_window->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(m_window->palette().color(QPalette::Window), QColor(152, 204, 222));
    for (QLineEdit *line : {expression(), result(), edit("memory_lineEdit")}) {
        QCOMPARE(line->palette().color(QPalette::Base), QColor(206, 224, 255));
        QCOMPARE(line->font().family(), QStringLiteral("Arial"));
        QCOMPARE(line->font().pixelSize(), 20); // the style sheet's 20px wins over 20 points
        QCOMPARE(line->styleSheet(), QStringLiteral("font-size : 20px"));
    }
    QVERIFY(expression()->text().isEmpty());
    QVERIFY(result()->text().isEmpty());
    QVERIFY(result()->isReadOnly());
    // The memory box is there but hidden. Its initial "0" is also what memoryKeys() expects MR to
    // insert before the first MS.
    QVERIFY(!edit("memory_lineEdit")->isVisible());
    QCOMPARE(edit("memory_lineEdit")->text(), QStringLiteral("0"));
    QCOMPARE(key(QStringLiteral("point_pushButton"))->text(), QStringLiteral(" ."));
    // The caption is not what the key inserts: this one shows U+2227, while keypad_data() expects
    // "^" in the expression. The two are checked apart for that reason.
    QCOMPARE(key(QStringLiteral("operPower_pushButton"))->text(), QString(QChar(0x2227)));
    QCOMPARE(key(QStringLiteral("fun_Abs_pushButton"))->text(), QStringLiteral("|x|"));
    // The 53 are the 46 keys in the table of keypad_data(), the point key, and clear, backspace,
    // equals, ANS, MS and MR. Adding or removing a key in the form means changing this number, and
    // usually that table too.
    QCOMPARE(m_window->findChildren<QPushButton *>().size(), 53);
    for (QPushButton *button : m_window->findChildren<QPushButton *>()) {
        // In a QDialog, Return typed in a line edit presses an auto-default button. With that off
        // on all keys, Return in the expression box can't set off some other key, and
        // enterAndEqualsAgree() relies on it to evaluate.
        QVERIFY2(!button->autoDefault() && !button->isDefault(), qPrintable(button->objectName()));
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
    }
    QCOMPARE(key(QStringLiteral("numSeven_pushButton"))->palette().color(QPalette::ButtonText),
             QColor(0, 0, 255));
    QCOMPARE(key(QStringLiteral("operAdd_pushButton"))->palette().color(QPalette::ButtonText),
             QColor(255, 0, 255));
    QCOMPARE(key(QStringLiteral("result_pushButton"))->palette().color(QPalette::ButtonText),
             QColor(0, 170, 0));
    QCOMPARE(key(QStringLiteral("fun_Sin_pushButton"))->palette().color(QPalette::Button),
             QColor(255, 255, 255));
    QVERIFY(!m_window->windowIcon().isNull());
    QVERIFY(!key(QStringLiteral("clear_pushButton"))->icon().isNull());
    QVERIFY(!key(QStringLiteral("backspace_pushButton"))->icon().isNull());

    // The focus chain starts at the expression box and ends at the result box.
    QCOMPARE(expression()->nextInFocusChain(), key(QStringLiteral("clear_pushButton")));
    QCOMPARE(key(QStringLiteral("result_pushButton"))->nextInFocusChain(), result());
}

void tst_calculator_window::keypad_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("cursorAfter");

    const struct
    {
        const char *button;
        const char *text;
        // How many characters before the end of the inserted text the cursor must stop. For "log(
        // , )" it is 3 of 8 characters: inserted at position 1 the cursor ends at 1 + 8 - 3 = 6,
        // just before the comma, ready for the first argument.
        int back;
    } keys[] = {
        {"numOne_pushButton", "1", 0},
        {"numTwo_pushButton", "2", 0},
        {"numThree_pushButton", "3", 0},
        {"numFour_pushButton", "4", 0},
        {"numFive_pushButton", "5", 0},
        {"numSix_pushButton", "6", 0},
        {"numSeven_pushButton", "7", 0},
        {"numEight_pushButton", "8", 0},
        {"numNine_pushButton", "9", 0},
        {"numZero_pushButton", "0", 0},
        {"operAdd_pushButton", "+", 0},
        {"operSubtract_pushButton", "-", 0},
        {"operMultiply_pushButton", "*", 0},
        {"operDivide_pushButton", "/", 0},
        {"operMod_pushButton", " mod ", 0},
        {"operPercent_pushButton", "%", 0},
        {"operFact_pushButton", "!", 0},
        {"operComb_pushButton", " nad ", 0},
        {"operPower_pushButton", "^", 0},
        {"operSqr_pushButton", "^2", 0},
        {"operCub_pushButton", "^3", 0},
        {"operExpE_pushButton", "$e^", 0},
        {"operExp10_pushButton", "10^", 0},
        {"operSqrt_pushButton", "^(1/2)", 0},
        {"operCur_pushButton", "^(1/3)", 0},
        {"operXYsqrt_pushButton", "^(1/)", 1},
        {"leftBack_pushButton", "(", 0},
        {"rightBack_pushButton", ")", 0},
        {"constEuler_pushButton", "$e", 0},
        {"constGravity_pushButton", "$g", 0},
        {"constPi_pushButton", "$pi", 0},
        {"fun_Sin_pushButton", "sin()", 1},
        {"fun_Cos_pushButton", "cos()", 1},
        {"fun_Tan_pushButton", "tan()", 1},
        {"fun_Cot_pushButton", "cot()", 1},
        {"fun_Arcsin_pushButton", "arcsin()", 1},
        {"fun_Arccos_pushButton", "arccos()", 1},
        {"fun_Arctan_pushButton", "arctan()", 1},
        {"fun_Arccot_pushButton", "arccot()", 1},
        {"fun_Lg_pushButton", "lg()", 1},
        {"fun_Ln_pushButton", "ln()", 1},
        {"fun_Abs_pushButton", "abs()", 1},
        {"fun_Log_pushButton", "log( , )", 3},
        {"fun_Pow_pushButton", "pow( , )", 3},
        {"fun_Gcd_pushButton", "gcd( , )", 3},
        {"fun_Lcm_pushButton", "lcm( , )", 3},
    };
    // Every key inserts its text at the cursor of "1|2".
    for (const auto &k : keys) {
        const QString text = QString::fromLatin1(k.text);
        // Inserting between two digits shows that the text on both sides survives. For "sin()" the
        // row expects "1sin()2" with the cursor at 1 + 5 - 1 = 5, between the brackets.
        QTest::newRow(k.button) << QString::fromLatin1(k.button) << "12" << 1
                                << QLatin1Char('1') + text + QLatin1Char('2') << 1 + text.size() - k.back;
    }
    // The point: "." after a digit, "0." anywhere else.
    QTest::newRow("point at start") << "point_pushButton"
                                    << "" << 0 << "0." << 2;
    QTest::newRow("point after digits") << "point_pushButton"
                                        << "12" << 2 << "12." << 3;
    QTest::newRow("point after bracket") << "point_pushButton"
                                         << "(1)" << 3 << "(1)0." << 5;
    // The point before the cursor is not a digit, so a second click still adds "0." and gives
    // "1.0.". The key looks at the neighbouring character, not at the number as a whole.
    QTest::newRow("point after point") << "point_pushButton"
                                       << "1." << 2 << "1.0." << 4;
    QTest::newRow("point after letter") << "point_pushButton"
                                        << "$e" << 2 << "$e0." << 4;
    // What follows the cursor doesn't count: at position 0 there is no digit in front, so the key
    // adds "0." and the 5 becomes a decimal place.
    QTest::newRow("point before digit") << "point_pushButton"
                                        << "5" << 0 << "0.5" << 2;
    // A digit here means any Unicode decimal digit. A plain test for '0' to '9' would insert "0."
    // after U+0663 and fail this row.
    QTest::newRow("point after arabic-indic digit") << "point_pushButton" << QString(QChar(0x0663)) << 1
                                                    << QString(QChar(0x0663)) + QLatin1Char('.') << 2;
}

void tst_calculator_window::keypad()
{
    QFETCH(QString, button);
    QFETCH(QString, before);
    QFETCH(int, cursor);
    QFETCH(QString, after);
    QFETCH(int, cursorAfter);

    expression()->setText(before);
    expression()->setCursorPosition(cursor);
    QPushButton *pressed = key(button);
    // Catches a button name in the data that the form doesn't have, before mouseClick() gets a
    // null widget.
    QVERIFY(pressed);
    // mouseClick() sends real press and release events, unlike click(), so whatever the mouse does
    // to the focus is part of the test.
    QTest::mouseClick(pressed, Qt::LeftButton);
    QCOMPARE(expression()->text(), after);
    QCOMPARE(expression()->cursorPosition(), cursorAfter);
    QVERIFY(!expression()->hasSelectedText());
    // A change of the text hands the keyboard focus back to the expression box.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(expression()));
}

void tst_calculator_window::clearAll()
{
    typeAndEvaluate(QStringLiteral("1+2"));
    QCOMPARE(result()->text(), QStringLiteral("3"));
    // A selection is replaced by a clicked key's text.
    expression()->selectAll();
    // The first key after selectAll() must remove "1+2" rather than add to it, which leaves "9"
    // alone. Clear then has to empty both boxes, since the result of the earlier evaluation is
    // still showing.
    QTest::mouseClick(key(QStringLiteral("numNine_pushButton")), Qt::LeftButton);
    QCOMPARE(expression()->text(), QStringLiteral("9"));
    QTest::mouseClick(key(QStringLiteral("clear_pushButton")), Qt::LeftButton);
    QVERIFY(expression()->text().isEmpty());
    QVERIFY(result()->text().isEmpty());
}

void tst_calculator_window::backspace_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionLength"); // 0: cursor at selectionStart
    QTest::addColumn<QString>("after");

    QTest::newRow("end") << "123" << 3 << 0 << "12";
    QTest::newRow("middle") << "123" << 2 << 0 << "13";
    QTest::newRow("at 0 nothing") << "123" << 0 << 0 << "123";
    // With a selection the cursor position doesn't matter: the three characters from position 1
    // go, so "12345" becomes "15", and no further character is deleted.
    QTest::newRow("selection") << "12345" << 1 << 3 << "15";
    // Nothing can be deleted and the text doesn't change, yet backspace() still expects the focus
    // on the expression box afterwards.
    QTest::newRow("empty") << "" << 0 << 0 << "";
}

void tst_calculator_window::backspace()
{
    QFETCH(QString, before);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionLength);
    QFETCH(QString, after);

    // The slot itself, with the key holding the focus (reached by Tab).
    QPushButton *button = key(QStringLiteral("backspace_pushButton"));
    // Takes the focus off the expression box, where open() put it, so that the check at the end
    // sees it come back.
    button->setFocus();
    expression()->setText(before);
    if (selectionLength > 0)
        expression()->setSelection(selectionStart, selectionLength);
    else
        expression()->setCursorPosition(selectionStart);
    // Calls the slot by name through the meta-object, which also works for a slot that isn't
    // public. The result is false if the slot is missing or renamed, and within one thread the
    // call has finished when it returns.
    QVERIFY(QMetaObject::invokeMethod(m_window, "backspace"));
    QCOMPARE(expression()->text(), after);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(expression()));
}

void tst_calculator_window::emptyExpression()
{
    // An error comes first to turn the result red. The empty expression must then show "0" in
    // black, which proves that the colour is reset and that an empty box is no error.
    typeAndEvaluate(QStringLiteral("1/0"));
    QCOMPARE(result()->palette().color(QPalette::Text), QColor(Qt::red));
    typeAndEvaluate(QString());
    QCOMPARE(result()->text(), QStringLiteral("0"));
    QCOMPARE(result()->palette().color(QPalette::Text), QColor(Qt::black));
    QCOMPARE(result()->palette().color(QPalette::Base), QColor(206, 224, 255));
}

void tst_calculator_window::success()
{
    typeAndEvaluate(QStringLiteral("1000+234.5"));
    // Results are shown with a space between groups of thousands, so 1234.5 appears as "1 234.5".
    // memoryKeys() checks that such a text can go back into an expression.
    QCOMPARE(result()->text(), QStringLiteral("1 234.5"));
    QCOMPARE(result()->palette().color(QPalette::Text), QColor(Qt::black));
    QCOMPARE(result()->palette().color(QPalette::Base), QColor(206, 224, 255));
    // The whole expression stays selected after a success, so the next key replaces it.
    // clickedKeysAfterEquals() builds on this.
    QCOMPARE(expression()->selectedText(), QStringLiteral("1000+234.5"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(expression()));
}

void tst_calculator_window::errors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // The part of the expression that must end up selected, so that the user can overtype it. An
    // empty string means that this error leaves nothing selected.
    QTest::addColumn<QString>("selected");

    QTest::newRow("0") << "3#4"
                       << "There are some abnormal characters."
                       << "#";
    QTest::newRow("-1 string") << "1+$pix"
                               << "There are some undeclared strings."
                               << "$pix";
    QTest::newRow("-1 character") << "2q"
                                  << "There are some undeclared characters."
                                  << "q";
    QTest::newRow("-3") << "(1+2))"
                        << "There are some unmatched parentheses."
                        << ")";
    QTest::newRow("-4") << "1.2.3"
                        << "There are some redundant points."
                        << ".";
    // A sign right after an operator counts as a second operator, and both are selected. Rows that
    // need a negative operand, such as "5 nad (-1)", put it in brackets for that reason.
    QTest::newRow("-5") << "2*-3"
                        << "There are two operators was used in conjunction."
                        << "*-";
    QTest::newRow("-6") << "*5"
                        << "The beginning of the expression is illegal."
                        << "*";
    QTest::newRow("-7") << "5+"
                        << "The ending of the expression is illegal."
                        << "+";
    QTest::newRow("-8") << "1+( )"
                        << "There is nothing in the brackets."
                        << "( )";
    QTest::newRow("-9") << "(mod 3)"
                        << "Operator modlacks operand number."
                        << "";
    QTest::newRow("-10") << "gcd(5)"
                         << "Function gcd()lacks parameter."
                         << "";
    QTest::newRow("-11") << "1/0"
                         << "In the operator /, divisor cannot be zero."
                         << "";
    QTest::newRow("-12") << "5.5!"
                         << "Operator ! can only be used for integers."
                         << "";
    QTest::newRow("-13") << "5 nad (-1)"
                         << "Operator nad can only be used for non-negative integers."
                         << "";
    QTest::newRow("-14") << "(-8)^0.5"
                         << "Negative number can't seek square root."
                         << "";
    QTest::newRow("-15") << "sqrt(-4)"
                         << "Function sqrt()'s argument is illegal."
                         << "";
    // 171! is about 1.24e309, beyond the largest double of about 1.8e308, while 170! still fits.
    // This makes 171 the smallest factorial that overflows.
    QTest::newRow("-16") << "171!" << QString::fromUtf8("Data overflow\xEF\xBC\x81") << "";
    QTest::newRow("-17") << "sin(1,2)"
                         << "The comma was used illegally."
                         << ",";
    QTest::newRow("-19") << "Sin(30)"
                         << "The capital letter can't be used here."
                         << "S";
    QTest::newRow("-20") << "gcd(1.5,3)"
                         << "Function gcd()'s arguments must be integers."
                         << "";
    QTest::newRow("-23") << "conj(2)"
                         << "This function can only be used in Complex."
                         << "";
    // An e straight after a digit is read as the start of an exponent, here without any digits
    // behind it. Euler's number is written "$e" instead, as the constant key inserts it.
    QTest::newRow("-24") << "2ex"
                         << "Scientific notation wrong."
                         << "e";
    // Two numbers of 1000 digits and a plus sign make 2001 characters. The row expects the
    // fallback message, with the whole expression selected.
    const QString tooLong =
        QString(1000, QLatin1Char('1')) + QLatin1Char('+') + QString(1000, QLatin1Char('1'));
    QTest::newRow("unknown") << tooLong << "The program meet a unknown error!" << tooLong;
}

void tst_calculator_window::errors()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QString, selected);

    // A good evaluation first leaves "4" in black, so the message and the red colour checked below
    // must come from the second one.
    typeAndEvaluate(QStringLiteral("2+2"));
    typeAndEvaluate(text);
    QCOMPARE(result()->text(), message);
    QCOMPARE(result()->palette().color(QPalette::Text), QColor(Qt::red));
    QCOMPARE(result()->palette().color(QPalette::Base), QColor(206, 224, 255));
    QCOMPARE(expression()->text(), text);
    QCOMPARE(expression()->selectedText(), selected);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(expression()));
    // Only a variable without a value opens the dialog. The pointer is null here because no
    // earlier dialog outlives its window.
    QVERIFY(!variableDialogInstance);
}

void tst_calculator_window::enterAndEqualsAgree()
{
    expression()->setText(QStringLiteral("2*3+1"));
    QTest::keyClick(expression(), Qt::Key_Return);
    // Lets queued events run before the result is read, so the check holds whether the key
    // evaluates directly or through the event queue.
    QCoreApplication::processEvents();
    const QString byEnter = result()->text();
    QCOMPARE(byEnter, QStringLiteral("7"));
    QCOMPARE(expression()->text(), QStringLiteral("2*3+1"));

    // The Enter key of the number pad has its own key code, apart from Return. By now the whole
    // text is selected, so the checks also show that Enter doesn't overwrite it.
    QTest::keyClick(expression(), Qt::Key_Enter, Qt::KeypadModifier);
    QCoreApplication::processEvents();
    QCOMPARE(result()->text(), byEnter);
    QCOMPARE(expression()->text(), QStringLiteral("2*3+1"));

    QTest::mouseClick(key(QStringLiteral("result_pushButton")), Qt::LeftButton);
    QCOMPARE(result()->text(), byEnter);
    QCOMPARE(expression()->selectedText(), QStringLiteral("2*3+1"));

    // Escape still closes the window.
    QTest::keyClick(expression(), Qt::Key_Escape);
    // A window that deletes itself on close may only be queued for deletion. The queue has to be
    // worked off before the QPointer can be expected to be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!m_window);
}

void tst_calculator_window::memoryKeys()
{
    QPushButton *ans = key(QStringLiteral("ANS_pushButton"));
    QPushButton *ms = key(QStringLiteral("MS_pushButton"));
    QPushButton *mr = key(QStringLiteral("MR_pushButton"));

    // MR before any MS inserts the initial "0".
    expression()->setText(QStringLiteral("1+"));
    QTest::mouseClick(mr, Qt::LeftButton);
    QCOMPARE(expression()->text(), QStringLiteral("1+0"));

    typeAndEvaluate(QStringLiteral("1000*2"));
    QTest::mouseClick(ms, Qt::LeftButton);
    // A click leaves the keyboard and the selection in the expression box.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(expression()));
    QCOMPARE(expression()->selectedText(), QStringLiteral("1000*2"));
    // The expression "1000*2" is still selected, so ANS replaces it with the result instead of
    // adding to it.
    QTest::mouseClick(ans, Qt::LeftButton);
    QCOMPARE(expression()->text(), QStringLiteral("2 000"));
    QTest::mouseClick(key(QStringLiteral("operAdd_pushButton")), Qt::LeftButton);
    QTest::mouseClick(mr, Qt::LeftButton);
    QCOMPARE(expression()->text(), QStringLiteral("2 000+2 000"));
    QTest::mouseClick(key(QStringLiteral("result_pushButton")), Qt::LeftButton);
    // The expression evaluated here is "2 000+2 000", so the evaluator has to accept the grouping
    // spaces that its own results contain.
    QCOMPARE(result()->text(), QStringLiteral("4 000"));

    // After an error ANS inserts "0" at the cursor and MS stores "0".
    typeAndEvaluate(QStringLiteral("1/0"));
    // Setting the cursor drops any selection, so the "0" from ANS goes in between the 1 and the
    // slash, giving "10/0".
    expression()->setCursorPosition(1);
    QTest::mouseClick(ans, Qt::LeftButton);
    QCOMPARE(expression()->text(), QStringLiteral("10/0"));
    // The memory still holds "2 000" at this point. MS after an error must overwrite it with "0"
    // rather than leave it or store the message text.
    QTest::mouseClick(ms, Qt::LeftButton);
    expression()->clear();
    QTest::mouseClick(mr, Qt::LeftButton);
    QCOMPARE(expression()->text(), QStringLiteral("0"));

    // After Clear All the result box is empty: ANS inserts "0".
    typeAndEvaluate(QStringLiteral("5"));
    QTest::mouseClick(key(QStringLiteral("clear_pushButton")), Qt::LeftButton);
    QTest::mouseClick(ans, Qt::LeftButton);
    QCOMPARE(expression()->text(), QStringLiteral("0"));
}

void tst_calculator_window::clickedKeysAfterEquals_data()
{
    QTest::addColumn<QString>("expression");
    // Object names of the keys to click, in order. The clicks and the typed keys start from the
    // same evaluated expression and must both end in the text of the last column.
    QTest::addColumn<QStringList>("clicked");
    // The same keys typed: "<" stands for the Left arrow, "\b" for Backspace.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");

    QTest::newRow("digit") << "2+3" << QStringList{"numFour_pushButton"} << "4"
                           << "4";
    QTest::newRow("digits") << "2+3" << QStringList{"numOne_pushButton", "numZero_pushButton"} << "10"
                            << "10";
    // An operator doesn't carry on from the result: the selected "12/4" is replaced, which leaves
    // "*2" and not "3*2".
    QTest::newRow("operator") << "12/4" << QStringList{"operMultiply_pushButton", "numTwo_pushButton"} << "*2"
                              << "*2";
    QTest::newRow("mod") << "12/4" << QStringList{"operMod_pushButton"} << " mod "
                         << " mod ";
    // The 3 before the cursor goes away with the selection, so it must not count as a digit in
    // front of the point. The key inserts "0." and the 5 makes it "0.5".
    QTest::newRow("point") << "2+3" << QStringList{"point_pushButton", "numFive_pushButton"} << "0.5"
                           << "0.5";
    QTest::newRow("constant") << "2+3" << QStringList{"constPi_pushButton"} << "$pi"
                              << "$pi";
    QTest::newRow("function") << "2+3"
                              << QStringList{"fun_Sin_pushButton", "numThree_pushButton",
                                             "numZero_pushButton"}
                              << "sin()<30"
                              << "sin(30)";
    // After typing the 8 characters the cursor stands behind the closing bracket. Three Left keys
    // move it from 8 to 5, where a clicked key leaves it, and the 2 lands before the comma.
    QTest::newRow("two-argument function")
        << "7*6" << QStringList{"fun_Log_pushButton", "numTwo_pushButton"} << "log( , )<<<2"
        << "log( 2, )";
    QTest::newRow("root") << "7*6" << QStringList{"operXYsqrt_pushButton", "numThree_pushButton"} << "^(1/)<3"
                          << "^(1/3)";
    QTest::newRow("backspace") << "2+3" << QStringList{"backspace_pushButton"} << "\b"
                               << "";
    QTest::newRow("backspace, digit")
        << "2+3" << QStringList{"backspace_pushButton", "numSix_pushButton"} << "\b6"
        << "6";
    // An error selects the faulty part: a key replaces that part alone.
    QTest::newRow("after an error") << "2ex" << QStringList{"numFour_pushButton"} << "4"
                                    << "24x";
}

// After "=" (or an error) the expression box holds a selection; a clicked
// key replaces it just as the same key typed does.
void tst_calculator_window::clickedKeysAfterEquals()
{
    // This local string hides the method of the same name, which is why the expression box is
    // reached through this->expression() below.
    QFETCH(QString, expression);
    QFETCH(QStringList, clicked);
    QFETCH(QString, typed);
    QFETCH(QString, after);

    typeAndEvaluate(expression);
    QVERIFY(this->expression()->hasSelectedText());
    for (const QString &name : clicked) {
        QPushButton *pressed = key(name);
        QVERIFY2(pressed, qPrintable(name));
        QTest::mouseClick(pressed, Qt::LeftButton);
    }
    const QString byClicks = this->expression()->text();
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(this->expression()));

    // The clicks have changed the text, so the same evaluation is repeated to bring back the text
    // and selection that they started from.
    typeAndEvaluate(expression);
    QVERIFY(this->expression()->hasSelectedText());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(this->expression()));
    for (const QChar c : typed) {
        // The focused widget is looked up for each key, so the keys go where a user's typing would
        // go. If the focus left the expression box, the text comparison would show it.
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        if (c == QLatin1Char('<'))
            QTest::keyClick(focused, Qt::Key_Left);
        else if (c == QLatin1Char('\b'))
            QTest::keyClick(focused, Qt::Key_Backspace);
        else
            QTest::keyClicks(focused, QString(c));
    }
    QCOMPARE(this->expression()->text(), after);
    // Both ways are compared with a fixed text as well. Comparing them only with each other would
    // miss a mistake that they share.
    QCOMPARE(byClicks, after);
}

// The keys stay in the Tab chain: Tab from the expression box reaches the
// first key, and Space presses it, handing the focus back.
void tst_calculator_window::keysReachedByTab()
{
    expression()->setText(QStringLiteral("12"));
    QTest::keyClick(expression(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(key(QStringLiteral("clear_pushButton"))));
    // The second Tab goes to the widget that now has the focus, as a real key press would, and
    // must move on from clear to backspace.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget *backspaceKey = key(QStringLiteral("backspace_pushButton"));
    QCOMPARE(QApplication::focusWidget(), backspaceKey);
    // Space presses the focused button. setText() left the cursor at the end, so "12" loses its 2.
    QTest::keyClick(backspaceKey, Qt::Key_Space);
    QCOMPARE(expression()->text(), QStringLiteral("1"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(expression()));
}

void tst_calculator_window::missingVariableOpensDialog()
{
    typeAndEvaluate(QStringLiteral("x+y"));
    QCOMPARE(result()->text(), QStringLiteral("Please input variable's value."));
    QCOMPARE(result()->palette().color(QPalette::Text), QColor(Qt::red));
    QVERIFY(variableDialogInstance);
    // A second QPointer follows this particular dialog, so that the test can later tell the same
    // dialog from a new one.
    QPointer<Variable> dialog = variableDialogInstance.data();
    QVERIFY(dialog->isVisible());
    // The window is the dialog's parent and therefore destroys it along with itself.
    // variableDialogDiesWithWindow() checks that.
    QCOMPARE(dialog->parent(), static_cast<QObject *>(m_window.data()));
    // The dialog opens on the value cell of the first row, ready for x; column 0 holds only the
    // labels.
    QCOMPARE(dialog->tableWidget->currentRow(), 0);
    QCOMPARE(dialog->tableWidget->currentColumn(), 1);
    // The store may still hold texts from earlier tests. The cells stay empty because only
    // variables marked as set are shown.
    for (int row = 0; row < 3; ++row)
        QVERIFY(dialog->tableWidget->item(row, 1)->text().isEmpty());

    // A committed value goes into the store at once, as typed.
    dialog->tableWidget->item(0, 1)->setText(QStringLiteral("5"));
    QVERIFY(CalculatorSettings::isVariableSet(0));
    QCOMPARE(CalculatorSettings::variableValue(0), QStringLiteral("5"));

    // y is still missing: Calculate evaluates once more and the same dialog comes back.
    QSignalSpy resultChanges(result(), &QLineEdit::textChanged);
    dialog->calcButton->click();
    QCOMPARE(variableDialogInstance.data(), dialog.data());
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->tableWidget->item(0, 1)->text(), QStringLiteral("5"));

    // The spaces are stored as typed, and evaluation has to cope with them: x = 5 and y = " 3 "
    // must give 8.
    dialog->tableWidget->item(1, 1)->setText(QStringLiteral(" 3 "));
    QCOMPARE(CalculatorSettings::variableValue(1), QStringLiteral(" 3 "));
    // Forgets the changes caused by the first Calculate, so the count below covers the second
    // click alone.
    resultChanges.clear();
    dialog->calcButton->click();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(result()->text(), QStringLiteral("8"));
    QCOMPARE(result()->palette().color(QPalette::Text), QColor(Qt::black));
    // One evaluation per click, however often the dialog was shown.
    QCOMPARE(resultChanges.count(), 1);

    // Emptying a cell by hand keeps the value; Clear unsets all three.
    dialog->tableWidget->item(0, 1)->setText(QString());
    QVERIFY(CalculatorSettings::isVariableSet(0));
    // Clear empties the cells and takes back the marks, but leaves the stored texts alone.
    // Variable 1 therefore still returns " 3 " at the end of the test.
    dialog->clearButton->click();
    for (int i = 0; i < 3; ++i) {
        QVERIFY(!CalculatorSettings::isVariableSet(i));
        QVERIFY(dialog->tableWidget->item(i, 1)->text().isEmpty());
    }
    QCOMPARE(CalculatorSettings::variableValue(1), QStringLiteral(" 3 "));
}

void tst_calculator_window::variableDialogCells()
{
    // Stored values are shown; the labels are never taken for values.
    CalculatorSettings::setVariable(1, QStringLiteral("7"));
    // The dialog is built directly, after the value was stored, because its cells are filled from
    // the store. It lives on the stack although it has a parent: it is gone when the test returns,
    // before cleanup() deletes the window, so the parent never tries to delete it.
    Variable dialog(m_window);
    QVERIFY(!CalculatorSettings::isVariableSet(0));
    QVERIFY(!CalculatorSettings::isVariableSet(2));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Check Variables"));
    QCOMPARE(dialog.size(), QSize(255, 200));
    QCOMPARE(dialog.palette().color(QPalette::Window), QColor(152, 204, 222));
    QCOMPARE(dialog.tableWidget->palette().color(QPalette::Base), QColor(206, 224, 255));
    QCOMPARE(dialog.tableWidget->horizontalHeaderItem(0)->text(), QStringLiteral("Variables"));
    QCOMPARE(dialog.tableWidget->horizontalHeaderItem(1)->text(), QStringLiteral("Value"));
    QCOMPARE(dialog.tableWidget->columnWidth(1), 140);
    QVERIFY(dialog.calcButton->isDefault());
    const char *labels[3] = {"X", "Y", "Z"};
    for (int row = 0; row < 3; ++row) {
        QTableWidgetItem *label = dialog.tableWidget->item(row, 0);
        QCOMPARE(label->text(), QLatin1String(labels[row]));
        // Enabled and nothing else: a label can be neither edited nor selected, unlike the value
        // cell beside it.
        QCOMPARE(label->flags(), Qt::ItemIsEnabled);
        QVERIFY(dialog.tableWidget->item(row, 1)->flags() & Qt::ItemIsEditable);
    }
    QCOMPARE(dialog.tableWidget->item(1, 1)->text(), QStringLiteral("7"));
    QVERIFY(dialog.tableWidget->item(0, 1)->text().isEmpty());

    // Even a change of a label cell writes nothing.
    dialog.tableWidget->item(2, 0)->setText(QStringLiteral("Z!"));
    QVERIFY(!CalculatorSettings::isVariableSet(2));
}

void tst_calculator_window::variableTypedAndReturn()
{
    // The user types the value into the cell: Return commits it, a second
    // Return presses Calculate, the dialog's default button.
    typeAndEvaluate(QStringLiteral("x*3"));
    QPointer<Variable> dialog = variableDialogInstance.data();
    QVERIFY(dialog);
    // The calculator window was active until now. Key strokes need a focused widget in an active
    // window, so the test waits until the dialog has taken over.
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(dialog.data()));
    QTableWidget *table = dialog->tableWidget;
    table->setFocus();
    table->editItem(table->item(0, 1));
    // The line edit exists only while a cell is being edited, as a child of the table's viewport,
    // so it can be looked up only after editItem().
    auto *editor = table->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->setFocus();
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(editor));
    QTest::keyClicks(editor, QStringLiteral("7"));
    QTest::keyClick(editor, Qt::Key_Return);
    // Qt's item delegate commits on Return through the event queue, so the value isn't in the
    // store when keyClick() returns. The macro runs the event loop and tries again until it is.
    QTRY_COMPARE(CalculatorSettings::variableValue(0), QStringLiteral("7"));
    QVERIFY(CalculatorSettings::isVariableSet(0));
    // The first Return belongs to the cell editor and must not press Calculate as well.
    QVERIFY(dialog->isVisible());

    // With no editor open, Return passes from the table to the dialog and presses its default
    // button. This evaluates x*3 with x = 7 and hides the dialog.
    QTest::keyClick(table, Qt::Key_Return);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(result()->text(), QStringLiteral("21"));
}

void tst_calculator_window::variableDialogDiesWithWindow()
{
    typeAndEvaluate(QStringLiteral("z"));
    QVERIFY(variableDialogInstance);
    QPointer<Variable> dialog = variableDialogInstance.data();
    dialog->tableWidget->item(2, 1)->setText(QStringLiteral("9"));
    // Closing may only queue the window's deletion, so the next line carries it out. The dialog
    // goes as a child of the window, and the global pointer must turn null with it, or the next
    // window would reach for a dead dialog.
    m_window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!m_window);
    QVERIFY(!dialog);
    QVERIFY(!variableDialogInstance);

    // The next window starts with z unset and makes a fresh, empty dialog.
    open();
    typeAndEvaluate(QStringLiteral("z"));
    QVERIFY(variableDialogInstance);
    QVERIFY(variableDialogInstance->tableWidget->item(2, 1)->text().isEmpty());
    // The text "9" outlives the window in the store. The empty cell and the reopened dialog come
    // from the cleared mark alone.
    QCOMPARE(CalculatorSettings::variableValue(2), QStringLiteral("9"));
}

void tst_calculator_window::runsModallyAndDeletesItself()
{
    // Removes the window from init() so that only the modal one exists. m_window is null from here
    // on, and cleanup() finds nothing to delete.
    delete m_window;
    // As the runner does: no parent, exec(), nothing read back.
    QPointer<Calculator> modal = new Calculator(nullptr);
    QPointer<Variable> dialog;
    QString shown;
    // exec() blocks until the window closes, so the driver has to be given its work beforehand. It
    // calls the lambda with the open window while exec() is running, and the captured locals stay
    // alive throughout.
    DialogDriver driver;
    driver.run([&](QWidget *window) {
        auto *line = window->findChild<QLineEdit *>(QStringLiteral("express_lineEdit"));
        line->setText(QStringLiteral("x*2"));
        QTest::keyClick(line, Qt::Key_Return);
        dialog = variableDialogInstance.data();
        // If no dialog came up, this step is skipped but the window is still closed, so exec()
        // returns and the failure shows in the checks after it.
        if (dialog) {
            dialog->tableWidget->item(0, 1)->setText(QStringLiteral("21"));
            dialog->calcButton->click();
        }
        // Read before close(), because the window and its boxes may no longer exist afterwards.
        shown = window->findChild<QLineEdit *>(QStringLiteral("result_lineEdit"))->text();
        window->close();
    });
    modal->exec();
    QVERIFY2(!driver.hasFailed(), qPrintable(driver.failure()));
    QCOMPARE(driver.dialogClass(), QStringLiteral("Calculator"));
    QCOMPARE(shown, QStringLiteral("42"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The window deletes itself once it is closed, so the test must not delete it and only checks
    // that nothing remains.
    QVERIFY(!modal);
    QVERIFY(!dialog);
    QVERIFY(!variableDialogInstance);
}

void tst_calculator_window::windowPicture()
{
    typeAndEvaluate(QStringLiteral("sin(30)+2^10"));
    const QImage picture = m_window->grab().toImage();
    // On a scaled screen the picture has more pixels than the window has units. Dividing by the
    // pixel ratio gives the window's own size again.
    QCOMPARE(picture.size() / picture.devicePixelRatio(), QSize(605, 330));
    // The window colour shows between the keypads.
    QCOMPARE(picture.pixelColor(3, 200), QColor(152, 204, 222));
    // Pictures are saved only if this environment variable names a folder. Without it the test
    // makes its checks and writes no file.
    const QString folder = qEnvironmentVariable("ZELK_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        QVERIFY(picture.save(folder + QStringLiteral("/calculator.png")));

    typeAndEvaluate(QStringLiteral("x+1"));
    QVERIFY(variableDialogInstance);
    // The dialog has only just been opened by the evaluation, so the test waits until it is on the
    // screen before taking its picture.
    QVERIFY(QTest::qWaitForWindowExposed(variableDialogInstance.data()));
    const QImage dialogPicture = variableDialogInstance->grab().toImage();
    QCOMPARE(dialogPicture.size() / dialogPicture.devicePixelRatio(), QSize(255, 200));
    if (!folder.isEmpty())
        QVERIFY(dialogPicture.save(folder + QStringLiteral("/variable.png")));
}

void tst_calculator_window::ownLookUnderProgramStyle_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QColor>("colour");

    // The colour also decides what the test expects of the font: black keys must not be bold, keys
    // in the other three colours must be.
    const QColor black(0, 0, 0), blue(0, 0, 255), magenta(255, 0, 255), green(0, 170, 0);
    QTest::newRow("log") << "fun_Log_pushButton"
                         << "log(x,y)" << black;
    QTest::newRow("pow") << "fun_Pow_pushButton"
                         << "pow(x,y)" << black;
    QTest::newRow("gcd") << "fun_Gcd_pushButton"
                         << "gcd(x,y)" << black;
    QTest::newRow("lcm") << "fun_Lcm_pushButton"
                         << "lcm(x,y)" << black;
    QTest::newRow("square root") << "operSqrt_pushButton"
                                 << "x^(1/2)" << black;
    QTest::newRow("cube root") << "operCur_pushButton"
                               << "x^(1/3)" << black;
    QTest::newRow("y-th root") << "operXYsqrt_pushButton"
                               << "x^(1/y)" << black;
    QTest::newRow("arccot") << "fun_Arccot_pushButton"
                            << "arccot" << black;
    QTest::newRow("seven") << "numSeven_pushButton"
                           << "7" << blue;
    QTest::newRow("bracket") << "leftBack_pushButton"
                             << "(" << blue;
    QTest::newRow("plus") << "operAdd_pushButton"
                          << "+" << magenta;
    QTest::newRow("percent") << "operPercent_pushButton"
                             << "%" << magenta;
    QTest::newRow("equals") << "result_pushButton"
                            << "=" << green;
}

// The program's blue style sheet applies to every window; the calculator
// keeps the look of its form under it.
void tst_calculator_window::ownLookUnderProgramStyle()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QColor, colour);

    // Fonts and style sheet as the program sets them at start.
    const QFont font = QApplication::font();
    // Puts the style sheet and the font back on every way out, including the early return of a
    // failed check. Both belong to the whole application and would otherwise change the rows that
    // follow.
    struct Restore
    {
        QFont font;
        ~Restore()
        {
            qApp->setStyleSheet(QString());
            QApplication::setFont(font);
        }
    } restore{font};
    loadApplicationFonts();
    applyStyleSheetFile(QStringLiteral(":/image/navy.css"));
    // Makes sure that the file was found and applied. With an empty sheet the checks below would
    // pass without testing anything about the program's style.
    QVERIFY(!qApp->styleSheet().isEmpty());
    // The window from init() was built before the fonts and the sheet were set. A new one is
    // opened so that it starts under them, as it does in the program.
    delete m_window;
    open();

    QPushButton *button = key(name);
    QVERIFY(button);
    QCOMPARE(button->text(), caption);
    // The number keypad's keys take its bold font.
    QCOMPARE(QFontInfo(button->font()).bold(), colour != QColor(0, 0, 0));
    // The whole caption fits inside the key's contents.
    QStyleOptionButton option;
    // initFrom() copies only the general state, such as rectangle, palette and font metrics. The
    // caption has to be set separately.
    option.initFrom(button);
    option.text = button->text();
    // The area that the style leaves for the caption inside border and padding. It is asked for
    // under the program's sheet, whose own padding could make it smaller.
    const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    QVERIFY2(button->fontMetrics().horizontalAdvance(caption) <= contents.width(),
             qPrintable(QStringLiteral("%1 px in %2 px")
                            .arg(button->fontMetrics().horizontalAdvance(caption))
                            .arg(contents.width())));
    // The caption is drawn in the key's colour on a light key.
    const QImage picture = button->grab().toImage();
    // Smooth font edges blend the caption with the background, so pixels count if each channel is
    // less than 60 away from the wanted colour. For blue, (40, 40, 255) counts and (100, 100, 255)
    // doesn't.
    int inColour = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            if (qAbs(pixel.red() - colour.red()) < 60 && qAbs(pixel.green() - colour.green()) < 60
                && qAbs(pixel.blue() - colour.blue()) < 60)
                ++inColour;
        }
    }
    // Three pixels are enough for thin captions such as "(" and don't depend on how a font is
    // drawn. A black caption on a blue key would give none, as its blue channel is 255 off.
    QVERIFY2(inColour >= 3, qPrintable(QString::number(inColour)));
    // Taken near the top edge and away from the middle, where the caption is drawn, so it shows
    // the key's own background.
    QCOMPARE(picture.pixelColor(picture.width() / 2, 2), QColor(255, 255, 255));
    // The key stays inside its keypad's frame.
    QVERIFY(button->parentWidget()->rect().contains(button->geometry()));
    const QString folder = qEnvironmentVariable("ZELK_SCREENSHOT_DIR");
    // Only the row for the equals key saves the picture, so the file is written once and not again
    // for each row.
    if (!folder.isEmpty() && name == QLatin1String("result_pushButton"))
        QVERIFY(m_window->grab().save(folder + QStringLiteral("/calculator-styled.png")));
}

// Supplies main() with the application object that widgets need. The class is declared in this
// source file and not in a header, so its moc output has to be included after it.
QTEST_MAIN(tst_calculator_window)
#include "tst_calculator_window.moc"
