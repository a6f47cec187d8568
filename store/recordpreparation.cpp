#include "store/recordpreparation.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <memory>

namespace {

struct Result
{
    ProvisionOutcome outcome = ProvisionOutcome::MigrationFailed;
    QString message;
};

// The preparation's thread object, until it is deleted, and whether its
// end is still to be delivered. Touched on the thread that starts
// preparations only.
QPointer<QThread> &current()
{
    static QPointer<QThread> thread;
    return thread;
}
bool g_running = false;

// Quitting waits for the work: a half-built index or migration would be
// rolled back by SQLite or left beside the records, but a process that
// tears down its connections under a running worker may crash on its way
// out.
void waitAtQuit()
{
    static QPointer<QCoreApplication> hooked;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || hooked == app)
        return;
    hooked = app;
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, &RecordPreparation::waitForEnd);
}

} // namespace

namespace RecordPreparation {

bool start(QObject *receiver, Work work, Done done)
{
    if (isRunning())
        return false;
    auto result = std::make_shared<Result>();
    QThread *thread =
        QThread::create([work = std::move(work), result] { result->outcome = work(&result->message); });
    thread->setObjectName(QStringLiteral("record preparation"));
    // All queued to this thread, in this order: the end is known even when
    // `receiver` is gone, then `done`, then the thread object goes.
    QObject::connect(thread, &QThread::finished, thread, [] { g_running = false; });
    QObject::connect(thread, &QThread::finished, receiver,
                     [result, done = std::move(done)] { done(result->outcome, result->message); });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    current() = thread;
    g_running = true;
    waitAtQuit();
    thread->start();
    return true;
}

bool start(QObject *receiver, Done done)
{
    return start(
        receiver, [](QString *message) { return provisionRecordDatabase(message); }, std::move(done));
}

bool isRunning()
{
    return g_running;
}

void waitForEnd()
{
    if (QThread *thread = current().data())
        thread->wait();
}

} // namespace RecordPreparation
