#include "store/essaydraftkeeper.h"

#include "store/appconfig.h"
#include "store/recorddatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <deque>

namespace EssayDraftKeeper {

namespace {

// One step of the wait for a held file: how soon a settle() ends a keep.
const int busyStepMs = 50;

// The record file as the shared connection reaches it.
struct DraftFile
{
    QString path;
    QString passPhrase;
    QString connectOptions;
};

DraftFile currentFile()
{
    DraftFile file;
    file.path = AppConfig::recordDbPath;
    file.passPhrase = AppConfig::dbPassPhrase;
    if (AppConfig::database.isValid())
        file.connectOptions = AppConfig::database.connectOptions();
    return file;
}

struct Job
{
    enum class Kind { Keep, Read };
    Kind kind = Kind::Keep;
    Ticket ticket = 0;
    int testId = 0;
    DraftFile file;
    EssayDraft draft;
    // Runs on the GUI thread with the outcome.
    std::function<void(const RecordWrite &kept, const EssayDraftRead &read)> deliver;
};

struct Keeper
{
    QMutex mutex;
    QWaitCondition changed;
    std::deque<Job> queue;
    // The job under way.
    bool running = false;
    Job::Kind runningKind = Job::Kind::Keep;
    int runningTestId = 0;
    Ticket runningTicket = 0;
    std::atomic<bool> cancelRunning{false};
    // Keeps that have ended and whose `done` has not run yet.
    QHash<Ticket, RecordWrite> ended;
    Ticket lastTicket = 0;
    QThread *thread = nullptr;
    bool stopping = false;
};

Keeper &keeper()
{
    static Keeper instance;
    return instance;
}

// Runs `attempt` on a connection of its own to `file` until it does not
// find the file held, `busyWaitMs` have passed or the job is ended early.
template<typename Outcome>
Outcome onOwnConnection(const DraftFile &file, const std::function<Outcome(QSqlDatabase &db)> &attempt,
                        const std::function<RecordWrite(const Outcome &)> &failureOf,
                        const std::function<Outcome(const RecordWrite &)> &fromFailure)
{
    static std::atomic<int> serial{0};
    QStringList options;
    if (!file.connectOptions.isEmpty())
        options << file.connectOptions;
    // Short steps, so that an early end is seen between them.
    options << QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyStepMs);
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const QString name = QStringLiteral("zelk-draft-keeper-%1").arg(++serial);
        Outcome outcome;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QLatin1String(recordDriverName), name);
            db.setDatabaseName(file.path);
            db.setPassword(file.passPhrase);
            db.setConnectOptions(options.join(QLatin1Char(';')));
            if (db.open())
                outcome = attempt(db);
            else
                outcome = fromFailure(RecordWrite::fromSqlError(db.lastError()));
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        const RecordWrite failure = failureOf(outcome);
        if (failure || failure.failure != RecordFailure::Busy || keeper().cancelRunning
            || waited.hasExpired(busyWaitMs))
            return outcome;
        QThread::msleep(10);
    }
}

RecordWrite runKeep(const Job &job)
{
    return onOwnConnection<RecordWrite>(
        job.file,
        [&job](QSqlDatabase &db) {
            return EssayDraftStore::keepDraft(db, job.file.path, job.testId, job.draft);
        },
        [](const RecordWrite &kept) { return kept; }, [](const RecordWrite &failure) { return failure; });
}

EssayDraftRead runRead(const Job &job)
{
    return onOwnConnection<EssayDraftRead>(
        job.file, [&job](QSqlDatabase &db) { return EssayDraftStore::readDraft(db, job.testId); },
        [](const EssayDraftRead &read) {
            return read.state == EssayDraftRead::State::Unreadable ? read.failure : RecordWrite::success();
        },
        EssayDraftRead::unreadable);
}

void work()
{
    Keeper &k = keeper();
    for (;;) {
        Job job;
        {
            QMutexLocker lock(&k.mutex);
            while (k.queue.empty() && !k.stopping)
                k.changed.wait(&k.mutex);
            if (k.queue.empty())
                return;
            job = std::move(k.queue.front());
            k.queue.pop_front();
            k.running = true;
            k.runningKind = job.kind;
            k.runningTestId = job.testId;
            k.runningTicket = job.ticket;
            k.cancelRunning = false;
        }
        RecordWrite kept;
        EssayDraftRead read;
        if (job.kind == Job::Kind::Keep)
            kept = runKeep(job);
        else
            read = runRead(job);
        bool deliver = false;
        {
            QMutexLocker lock(&k.mutex);
            k.running = false;
            deliver = !k.cancelRunning && !k.stopping;
            if (deliver && job.kind == Job::Kind::Keep)
                k.ended.insert(job.ticket, kept);
            k.changed.wakeAll();
        }
        if (!deliver)
            continue;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [deliverTo = std::move(job.deliver), ticket = job.ticket, kept, read] {
                {
                    QMutexLocker lock(&keeper().mutex);
                    keeper().ended.remove(ticket);
                }
                deliverTo(kept, read);
            },
            Qt::QueuedConnection);
    }
}

// The application's end: what was handed over is written, then the
// thread ends before Qt goes.
void stopThread()
{
    Keeper &k = keeper();
    QThread *thread = nullptr;
    {
        QMutexLocker lock(&k.mutex);
        k.stopping = true;
        k.changed.wakeAll();
        thread = k.thread;
        k.thread = nullptr;
    }
    if (thread) {
        thread->wait();
        delete thread;
    }
    QMutexLocker lock(&k.mutex);
    k.stopping = false;
}

Ticket enqueue(Job job)
{
    Keeper &k = keeper();
    QMutexLocker lock(&k.mutex);
    job.ticket = ++k.lastTicket;
    const Ticket ticket = job.ticket;
    k.queue.push_back(std::move(job));
    if (!k.thread) {
        k.thread = QThread::create(work);
        k.thread->setObjectName(QStringLiteral("essay draft keeper"));
        k.thread->start();
        static bool hooked = false;
        if (!hooked) {
            hooked = true;
            qAddPostRoutine(stopThread);
        }
    }
    k.changed.wakeAll();
    return ticket;
}

} // namespace

Ticket keep(int testId, const EssayDraft &draft, QObject *receiver, KeepDone done)
{
    Job job;
    job.kind = Job::Kind::Keep;
    job.testId = testId;
    job.file = currentFile();
    job.draft = draft;
    const QPointer<QObject> to(receiver);
    // The ticket is known only once queued; the job carries it back.
    auto ticket = std::make_shared<Ticket>(0);
    job.deliver = [to, done = std::move(done), ticket](const RecordWrite &kept, const EssayDraftRead &) {
        if (to)
            done(*ticket, kept);
    };
    *ticket = enqueue(std::move(job));
    return *ticket;
}

std::optional<RecordWrite> waitFor(Ticket ticket, int timeoutMs)
{
    Keeper &k = keeper();
    QElapsedTimer waited;
    waited.start();
    QMutexLocker lock(&k.mutex);
    for (;;) {
        const auto found = k.ended.constFind(ticket);
        if (found != k.ended.constEnd())
            return found.value();
        const qint64 left = timeoutMs - waited.elapsed();
        if (left <= 0 || !k.changed.wait(&k.mutex, static_cast<unsigned long>(left)))
            break;
    }
    const auto found = k.ended.constFind(ticket);
    if (found != k.ended.constEnd())
        return found.value();
    return std::nullopt;
}

void read(int testId, QObject *receiver, ReadDone done)
{
    Job job;
    job.kind = Job::Kind::Read;
    job.testId = testId;
    job.file = currentFile();
    const QPointer<QObject> to(receiver);
    job.deliver = [to, done = std::move(done)](const RecordWrite &, const EssayDraftRead &read) {
        if (to)
            done(read);
    };
    enqueue(std::move(job));
}

void settle(int testId)
{
    Keeper &k = keeper();
    QMutexLocker lock(&k.mutex);
    for (auto it = k.queue.begin(); it != k.queue.end();) {
        if (it->kind == Job::Kind::Keep && it->testId == testId)
            it = k.queue.erase(it);
        else
            ++it;
    }
    if (!k.running || k.runningKind != Job::Kind::Keep || k.runningTestId != testId)
        return;
    const Ticket ticket = k.runningTicket;
    k.cancelRunning = true;
    while (k.running && k.runningTicket == ticket)
        k.changed.wait(&k.mutex);
}

void finish()
{
    Keeper &k = keeper();
    QMutexLocker lock(&k.mutex);
    while (k.running || !k.queue.empty())
        k.changed.wait(&k.mutex);
}

} // namespace EssayDraftKeeper
