#include "support/unansweredboxes.h"

#include "support/dialogdriver.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QtTest>

namespace {

int closedCount = 0;
QString lastClosed;
int expectedScopes = 0;
int answeringScopes = 0;

// Runs the box's check from the first turn of whatever loop comes after it
// was shown: a box run with exec() is checked inside its own loop, one
// level deeper than where it was shown.
class BoxWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (!widget->isWindow() || !(widget->isModal() || qobject_cast<QMessageBox *>(widget)))
            return false;
        const int shownAt = QThread::currentThread()->loopLevel();
        QPointer<QWidget> box(widget);
        QMetaObject::invokeMethod(
            this, [box, shownAt] { check(box, shownAt); }, Qt::QueuedConnection);
        return false;
    }

private:
    static void check(const QPointer<QWidget> &box, int shownAt)
    {
        if (!box || !box->isVisible() || QThread::currentThread()->loopLevel() <= shownAt)
            return;
        if (answeringScopes > 0 || DialogDriver::isAnyStepWaiting() || DialogDriver::isTakenByAStep(box))
            return;
        // A start of the program that a test runs in a child process
        // answers and reports its own boxes.
        if (!QTest::currentTestFunction())
            return;
        ++closedCount;
        lastClosed = UnansweredBoxes::describe(box);
        if (expectedScopes == 0)
            QTest::qFail(qPrintable(QStringLiteral("a box nobody answers opened: ") + lastClosed), __FILE__,
                         __LINE__);
        if (auto *dialog = qobject_cast<QDialog *>(box.data()))
            dialog->reject();
        else
            box->close();
    }
};

void watchBoxes()
{
    // A child process of a test may run on a QCoreApplication: it shows no
    // box, and qApp is not a QApplication there.
    QCoreApplication *app = QCoreApplication::instance();
    if (!qobject_cast<QApplication *>(app))
        return;
    app->installEventFilter(new BoxWatch(app));
}

} // namespace

// Every GUI test program links this file itself (tests/CMakeLists.txt):
// the watch starts with its application.
Q_COREAPP_STARTUP_FUNCTION(watchBoxes)

namespace UnansweredBoxes {

int count()
{
    return closedCount;
}

QString lastDescription()
{
    return lastClosed;
}

QString describe(QWidget *box)
{
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(QLatin1String(box->metaObject()->className()), box->windowTitle(), DialogDriver::textOf(box));
}

Expected::Expected()
{
    ++expectedScopes;
}

Expected::~Expected()
{
    --expectedScopes;
}

AnsweredByTest::AnsweredByTest()
{
    ++answeringScopes;
}

AnsweredByTest::~AnsweredByTest()
{
    --answeringScopes;
}

} // namespace UnansweredBoxes
