/*
 * Runs a shared list of expression pairs through muParser and through ExpressionEvaluator.
 * sameValues_data() turns each pair into a row, and sameValues() takes muParser's double as the
 * reference for the evaluator's text. The reference goes through formatResult() first, so both
 * sides carry the same rounding and grouping.
 */
#include "rules/expressionevaluator.h"
#include "support/calculatorexpressions.h"
#include "support/testenvironment.h"

#include <muParser.h>

#include <QtTest>

#include <cmath>
#include <memory>

// The calculator against an independent parser on a shared set of
// expressions: both must show the same six-digit value.
class tst_calculator_muparser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sameValues_data();
    void sameValues();

private:
    std::unique_ptr<TestEnvironment> env;
};

void tst_calculator_muparser::initTestCase()
{
    env = std::make_unique<TestEnvironment>();
    QVERIFY(env->isValid());
}

void tst_calculator_muparser::sameValues_data()
{
    QTest::addColumn<QString>("ours");
    QTest::addColumn<QString>("theirs");
    int row = 0;
    for (const CalculatorExpressions::Pair &pair : CalculatorExpressions::sharedSet()) {
        // The running number keeps the row names distinct even if two pairs have the same spelling
        // on our side.
        QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(row++).arg(QString::fromStdString(pair.ours))))
            << QString::fromStdString(pair.ours) << QString::fromStdString(pair.muparser);
    }
}

void tst_calculator_muparser::sameValues()
{
    QFETCH(QString, ours);
    QFETCH(QString, theirs);

    double expected = 0.0;
    try {
        mu::Parser parser;
        parser.SetExpr(theirs.toStdString());
        expected = parser.Eval();
    } catch (const mu::Parser::exception_type &e) {
        // QFAIL leaves the test, so an expression that muParser rejects is never compared with the
        // initial 0.0.
        QFAIL(e.GetMsg().c_str());
    }

    ExpressionEvaluator evaluator;
    QString text;
    // Code 1 marks success; text is compared as a result only then.
    const int code = evaluator.evaluate(text, ours);
    if (!std::isfinite(expected)) {
        // A zero divisor: the calculator refuses it or shows the same word.
        QVERIFY2(code != 1 || text == ExpressionEvaluator::formatResult(expected), qPrintable(text));
        return;
    }
    QCOMPARE(code, 1);
    QCOMPARE(text, ExpressionEvaluator::formatResult(expected));
}

QTEST_MAIN(tst_calculator_muparser)
#include "tst_calculator_muparser.moc"
