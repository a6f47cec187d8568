#include "store/recordpreparation.h"

#include "store/recordworkstop.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <memory>

namespace {

struct Result
{
    ProvisionOutcome outcome = ProvisionOutcome::MigrationFailed;
    QString message;
    bool stopped = false;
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
// Which preparation g_running speaks of: the end of a stopped one may still
// be queued when the next one starts.
quint64 g_serial = 0;

} // namespace

namespace RecordPreparation {

bool start(QObject *receiver, Work work, Done done)
{
    if (isRunning())
        return false;
    RecordWorkStop::clear();
    auto result = std::make_shared<Result>();
    QThread *thread = QThread::create([work = std::move(work), result] {
        result->outcome = work(&result->message);
        result->stopped = RecordWorkStop::isRequested();
    });
    thread->setObjectName(QStringLiteral("record preparation"));
    const quint64 serial = ++g_serial;
    // All queued to this thread, in this order: the end is known even when
    // `receiver` is gone, then `done`, then the thread object goes.
    QObject::connect(thread, &QThread::finished, thread, [serial] {
        if (serial == g_serial)
            g_running = false;
    });
    QObject::connect(thread, &QThread::finished, receiver, [result, done = std::move(done)] {
        if (!result->stopped)
            done(result->outcome, result->message);
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    current() = thread;
    g_running = true;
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

bool stop(int timeoutMs)
{
    if (!isRunning())
        return true;
    RecordWorkStop::request();
    if (QThread *thread = current().data()) {
        if (!thread->wait(QDeadlineTimer(timeoutMs)))
            return false;
    }
    RecordWorkStop::clear();
    g_running = false;
    return true;
}

} // namespace RecordPreparation
