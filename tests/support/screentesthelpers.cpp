#include "support/screentesthelpers.h"

#include "support/testenvironment.h"

#include "app/appconfig.h"
#include "app/recorddatabase.h"
#include "app/uistate.h"
#include "mocktest/examdialog.h"

#include <QApplication>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTimer>

void useScreenTestSettings(const TestEnvironment &environment)
{
    AppConfig::recordDbPath = environment.recordDatabasePath();
    AppConfig::dbPassPhrase = environment.passPhrase();
    UiState::screenWidth = 1366;
    UiState::screenHeight = 728;
}

QList<QWidget *> openScreens()
{
    QList<QWidget *> screens;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && !qobject_cast<ExamDialog *>(widget))
            screens << widget;
    }
    return screens;
}

void closeEveryScreen()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        widget->close();
        if (!widget->testAttribute(Qt::WA_DeleteOnClose))
            widget->deleteLater();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    if (QSqlDatabase::contains(QLatin1String(recordConnectionName)))
        closeRecordDatabase();
}

QPushButton *namedButton(QWidget *screen, const char *name)
{
    return screen->findChild<QPushButton *>(QLatin1String(name));
}

int runInEventLoop(const std::function<void()> &action)
{
    QObject scope; // no timer of this run outlives it
    QTimer::singleShot(0, &scope, [&] {
        action();
        QTimer::singleShot(100, &scope, [] { QCoreApplication::exit(42); });
    });
    return QCoreApplication::exec();
}

bool survivesInEventLoop(const std::function<void()> &action)
{
    return runInEventLoop(action) == 42;
}
