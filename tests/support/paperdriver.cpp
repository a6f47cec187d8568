/*
 * Walks an exam paper through its windows as a candidate would, finding each screen among the
 * application's top-level widgets by class name. Each step looks at what is visible now, acts on
 * that one screen and loops, so no screen pointer is carried from step to step except the starting
 * one. Questions get a fixed answer chosen from the shared current question, and leaving a
 * question or essay screen goes through a confirmation dialog. The walk ends at the requested
 * stop, at the report, on the first failure or when the steps run out.
 */
#include "support/paperdriver.h"

#include "store/examsession.h"
#include "store/questionrecord.h"
#include "support/dialogdriver.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

namespace {

QString className(const QWidget *widget)
{
    return QString::fromLatin1(widget->metaObject()->className());
}

// Clicks `button` and answers the confirmation with YES; empty when it was
// answered, else what went wrong.
QString clickAndConfirm(QWidget *screen, const char *button)
{
    auto *next = screen->findChild<QPushButton *>(QLatin1String(button));
    if (!next)
        return QStringLiteral("no ") + QLatin1String(button) + QStringLiteral(" on ") + className(screen);
    // The answer is registered before the click, because click() returns only after the directly
    // connected slots have run, including any dialog they open and wait on.
    DialogDriver driver;
    driver.clickButton(QStringLiteral("YES"));
    next->click();
    if (!driver.hasHandled() || driver.hasFailed())
        return QStringLiteral("confirmation not answered on ") + className(screen) + QLatin1Char(' ')
               + driver.failure();
    return QString();
}

} // namespace

QWidget *PaperDriver::visibleScreen(const char *name)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // Comparing with a QByteArray compares the characters, not the pointers. The match is on
        // the exact class name, so a subclass is not found under its base's name.
        if (w->isVisible() && w->metaObject()->className() == QByteArray(name))
            return w;
    }
    return nullptr;
}

void PaperDriver::answerQuestion(QWidget *runner)
{
    const QString type = currentQuestion.questionType;
    const bool ir = currentQuestion.questionKind == QLatin1String("IR");
    auto click = [runner](const char *name) {
        if (auto *button = runner->findChild<QPushButton *>(QLatin1String(name)))
            button->click();
    };
    // Both kind and type must match: kind "IR" with a type containing "IR-04" clicks Y1, N2 and
    // Y3, while the same type under another kind falls through to B.
    if (ir && type.contains(QLatin1String("IR-05"))) {
        runner->findChild<QComboBox *>(QStringLiteral("dropDown1"))->setCurrentIndex(0);
        runner->findChild<QComboBox *>(QStringLiteral("dropDown2"))->setCurrentIndex(1);
    } else if (ir && (type.contains(QLatin1String("IR-04")) || type.contains(QLatin1String("IR-RC-01")))) {
        for (const char *name : {"Y1", "N2", "Y3"})
            click(name);
    } else if (ir && (type.contains(QLatin1String("IR-03")) || type.contains(QLatin1String("IR-06")))) {
        click("B1");
        click("D2");
    } else {
        click("B");
    }
}

PaperDriver::Result PaperDriver::run(Stop stop, int maxSteps)
{
    Result result;
    // The question screen on show when the walk begins is not a section it
    // opened.
    QPointer<QWidget> startScreen = visibleScreen("test");
    // The QPointer turns null if this screen is deleted, so a later screen reusing its address
    // still counts as newly opened.
    if (!startScreen)
        startScreen = visibleScreen("test_xiezuo");
    for (int step = 0; step < maxSteps && result.failure.isEmpty(); ++step) {
        // Tested before anything is answered, so the newly opened section is left untouched for
        // the caller.
        if (stop == Stop::AtSectionStart) {
            for (const char *name : {"test", "test_xiezuo"}) {
                QWidget *opened = visibleScreen(name);
                if (opened && opened != startScreen) {
                    result.reachedEnd = true;
                    return result;
                }
            }
        }
        if (QWidget *report = visibleScreen("test_pingfen")) {
            Q_UNUSED(report);
            result.reachedEnd = true;
            return result;
        }
        if (QWidget *runner = visibleScreen("test")) {
            answerQuestion(runner);
            result.failure = clickAndConfirm(runner, "nextButton");
            // A runner still visible has more questions, so the next step answers again; after a
            // failure, the loop condition ends the walk.
            if (!result.failure.isEmpty() || runner->isVisible())
                continue;
            // Handed over: the hidden runner does nothing more.
            for (const QTimer *timer : runner->findChildren<QTimer *>()) {
                if (timer->isActive())
                    result.failure = QStringLiteral("hidden runner still counting: ") + timer->objectName();
            }
            QString next;
            for (const char *name : {"test_jieshao", "test_xiezuo", "test_pingfen"}) {
                if (visibleScreen(name))
                    next = QLatin1String(name);
            }
            // One entry per hand-over: position 2 followed by the introduction page gives
            // "2:test_jieshao". The part after the colon is empty when none of the three screens
            // shows.
            result.handOvers << QString::number(ExamSession::position) + QLatin1Char(':') + next;
            if (stop == Stop::AfterRunners && next != QLatin1String("test_jieshao")) {
                result.reachedEnd = true;
                return result;
            }
            continue;
        }
        if (QWidget *page = visibleScreen("test_jieshao")) {
            QMetaObject::invokeMethod(page->findChild<QPushButton *>(QStringLiteral("nextButton")), "click");
            // Lets events queued by the click run before the next step looks for a visible screen.
            QApplication::processEvents();
            continue;
        }
        if (QWidget *essay = visibleScreen("test_xiezuo")) {
            if (auto *editor = essay->findChild<QTextEdit *>(QStringLiteral("essayEditor")))
                editor->setPlainText(QStringLiteral("An essay of a few words."));
            result.failure = clickAndConfirm(essay, "nextButton");
            continue;
        }
        result.failure = QStringLiteral("no exam screen on show");
    }
    // An empty failure here means the loop used up maxSteps, since reaching a stop returns from
    // inside it.
    if (result.failure.isEmpty())
        result.failure = QStringLiteral("paper not finished within the steps");
    return result;
}
