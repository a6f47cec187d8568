#include "store/essaydraftkeeper.h"

#include "store/appconfig.h"
#include "store/privateconnection.h"
#include "store/recorddatabase.h"
#include "store/recordstall.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSqlError>
#include <QThread>
#include <QWaitCondition>

#include <algorithm>
#include <atomic>
#include <deque>
#include <vector>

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

enum class Kind { Keep, Read };

// Runs on the GUI thread with the outcome.
using Deliver = std::function<void(const KeepEnd &kept, const EssayDraftRead &read)>;

struct Job
{
    Kind kind = Kind::Keep;
    int testId = 0;
    DraftFile file;
    EssayDraft draft;
    Deliver deliver;
};

// A job that has ended and whose outcome has not come to the GUI thread.
struct Ended
{
    Kind kind = Kind::Keep;
    int testId = 0;
    KeepEnd kept;
    EssayDraftRead read;
    Deliver deliver;
};

struct Keeper
{
    QMutex mutex;
    QWaitCondition changed;
    // Jobs not begun; at most one keep per paper.
    std::deque<Job> waiting;
    // The job under way; its `deliver` lives here, so that a keep of the
    // same draft handed over meanwhile can take it.
    bool running = false;
    quint64 runningSerial = 0;
    Kind runningKind = Kind::Keep;
    int runningTestId = 0;
    EssayDraft runningDraft;
    Deliver runningDeliver;
    std::atomic<bool> cancelRunning{false};
    std::atomic<int> keepsBegun{0};
    // Told once the job under way, settled before it ended, has ended.
    std::vector<std::function<void()>> runningSettled;
    // Oldest first.
    std::deque<Ended> ended;
    // Settles told that their keep has ended, oldest first.
    std::deque<std::function<void()>> settledEnded;
    // The held file the latest try found (heldUp()); success once a try
    // met none, and for the jobs handed over to an idle keeper.
    RecordWrite latestTryHeld;
    QThread *thread = nullptr;
    bool stopping = false;
};

Keeper &keeper()
{
    static Keeper instance;
    return instance;
}

bool isKeepOf(Kind kind, int jobTestId, int testId)
{
    return kind == Kind::Keep && jobTestId == testId;
}

// With the mutex held, as `job` is handed over: jobs that follow one
// another meet the same file, one handed over to an idle keeper meets it
// afresh.
void handOver(Keeper &k, Job job)
{
    if (!k.running && k.waiting.empty())
        k.latestTryHeld = RecordWrite::success();
    k.waiting.push_back(std::move(job));
}

// With the mutex held.
bool keepUnderWay(const Keeper &k, int testId)
{
    if (k.running && isKeepOf(k.runningKind, k.runningTestId, testId))
        return true;
    for (const Job &job : k.waiting) {
        if (isKeepOf(job.kind, job.testId, testId))
            return true;
    }
    return false;
}

// With the mutex held: a keep of the paper was handed over whose outcome
// has not come yet (isKeeping()).
bool keepOutcomeAwaited(const Keeper &k, int testId)
{
    return keepUnderWay(k, testId)
           || std::any_of(k.ended.begin(), k.ended.end(), [testId](const Ended &ended) {
                  return isKeepOf(ended.kind, ended.testId, testId);
              });
}

// Runs `attempt` on a connection of its own to `file` until it does not
// find the file held, `busyWaitMs` have passed or the job is ended early.
template<typename Outcome>
Outcome onOwnConnection(const DraftFile &file, const std::function<Outcome(QSqlDatabase &db)> &attempt,
                        const std::function<RecordWrite(const Outcome &)> &failureOf,
                        const std::function<Outcome(const RecordWrite &)> &fromFailure)
{
    QStringList options;
    if (!file.connectOptions.isEmpty())
        options << file.connectOptions;
    // Short steps, so that an early end is seen between them.
    options << QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyStepMs);
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        Outcome outcome;
        {
            PrivateConnection connection(QStringLiteral("draft-keeper"), file.path, file.passPhrase,
                                         options.join(QLatin1Char(';')));
            if (connection.open())
                outcome = attempt(connection.db());
            else
                outcome = fromFailure(recordQueryFailure(connection.db().lastError()));
        }
        const RecordWrite failure = failureOf(outcome);
        {
            QMutexLocker lock(&keeper().mutex);
            keeper().latestTryHeld = failure.foundFileHeld() ? failure : RecordWrite::success();
        }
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
        [](const EssayDraftRead &read) { return read.failed() ? read.failure : RecordWrite::success(); },
        EssayDraftRead::unreadable);
}

// GUI thread: runs what has ended, oldest first, then tells the settles
// whose keep has ended. Each outcome comes once, whether from here or from
// waitFor().
void deliverEnded()
{
    Keeper &k = keeper();
    for (;;) {
        Ended ended;
        std::function<void()> settled;
        {
            QMutexLocker lock(&k.mutex);
            if (!k.ended.empty()) {
                ended = std::move(k.ended.front());
                k.ended.pop_front();
            } else if (!k.settledEnded.empty()) {
                settled = std::move(k.settledEnded.front());
                k.settledEnded.pop_front();
            } else {
                return;
            }
        }
        if (settled) {
            settled();
        } else {
            // A screen may be waiting for this outcome as part of a press
            // (End waits for the keep): a file found held here was that
            // press's wait, and what it goes on to open waits no more.
            RecordStall::note(ended.kept.outcome);
            RecordStall::note(ended.read.failure);
            ended.deliver(ended.kept, ended.read);
        }
    }
}

void work()
{
    Keeper &k = keeper();
    for (;;) {
        Job job;
        {
            QMutexLocker lock(&k.mutex);
            while (k.waiting.empty() && !k.stopping)
                k.changed.wait(&k.mutex);
            if (k.waiting.empty())
                return;
            job = std::move(k.waiting.front());
            k.waiting.pop_front();
            k.running = true;
            ++k.runningSerial;
            k.runningKind = job.kind;
            k.runningTestId = job.testId;
            k.runningDraft = job.draft;
            k.runningDeliver = std::move(job.deliver);
            k.cancelRunning = false;
        }
        Ended ended;
        ended.kind = job.kind;
        ended.testId = job.testId;
        if (job.kind == Kind::Keep) {
            ++k.keepsBegun;
            ended.kept = {job.draft, runKeep(job)};
        } else {
            ended.read = runRead(job);
        }
        bool deliver = false;
        {
            QMutexLocker lock(&k.mutex);
            k.running = false;
            ended.deliver = std::move(k.runningDeliver);
            k.runningDeliver = nullptr;
            std::vector<std::function<void()>> settled;
            settled.swap(k.runningSettled);
            if (!k.stopping) {
                if (!k.cancelRunning)
                    k.ended.push_back(std::move(ended));
                for (std::function<void()> &tell : settled)
                    k.settledEnded.push_back(std::move(tell));
                deliver = !k.cancelRunning || !settled.empty();
            }
            k.changed.wakeAll();
        }
        if (deliver)
            QMetaObject::invokeMethod(QCoreApplication::instance(), deliverEnded, Qt::QueuedConnection);
    }
}

// The application's end: what was handed over is written, then the
// thread ends before Qt goes. Nothing is delivered any more.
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
    k.ended.clear();
    k.settledEnded.clear();
    k.latestTryHeld = RecordWrite::success();
    k.stopping = false;
}

// With the mutex held.
void startThread(Keeper &k)
{
    if (k.thread)
        return;
    k.thread = QThread::create(work);
    k.thread->setObjectName(QStringLiteral("essay draft keeper"));
    k.thread->start();
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        qAddPostRoutine(stopThread);
    }
}

} // namespace

void keep(int testId, const EssayDraft &draft, QObject *receiver, KeepDone done)
{
    const QPointer<QObject> to(receiver);
    Deliver deliver = [to, done = std::move(done)](const KeepEnd &kept, const EssayDraftRead &) {
        if (to)
            done(kept);
    };
    Keeper &k = keeper();
    QMutexLocker lock(&k.mutex);
    auto waiting = std::find_if(k.waiting.begin(), k.waiting.end(),
                                [testId](const Job &job) { return isKeepOf(job.kind, job.testId, testId); });
    if (k.running && isKeepOf(k.runningKind, k.runningTestId, testId) && k.runningDraft == draft) {
        // What is under way keeps it: its outcome goes to this `done`, also
        // when a settle() had ended it early (it was wanted again since).
        if (waiting != k.waiting.end())
            k.waiting.erase(waiting);
        k.runningDeliver = std::move(deliver);
        k.cancelRunning = false;
        return;
    }
    if (waiting != k.waiting.end()) {
        waiting->file = currentFile();
        waiting->draft = draft;
        waiting->deliver = std::move(deliver);
        return;
    }
    Job job;
    job.kind = Kind::Keep;
    job.testId = testId;
    job.file = currentFile();
    job.draft = draft;
    job.deliver = std::move(deliver);
    handOver(k, std::move(job));
    startThread(k);
    k.changed.wakeAll();
}

int keepsBegun()
{
    return keeper().keepsBegun;
}

bool isKeeping(int testId)
{
    Keeper &k = keeper();
    QMutexLocker lock(&k.mutex);
    return keepOutcomeAwaited(k, testId);
}

std::optional<KeepEnd> waitFor(int testId, int timeoutMs)
{
    Keeper &k = keeper();
    QElapsedTimer waited;
    waited.start();
    QMutexLocker lock(&k.mutex);
    while (keepUnderWay(k, testId)) {
        const qint64 left = timeoutMs - waited.elapsed();
        if (left <= 0)
            return std::nullopt;
        k.changed.wait(&k.mutex, static_cast<unsigned long>(left));
    }
    std::optional<KeepEnd> latest;
    for (auto it = k.ended.begin(); it != k.ended.end();) {
        if (isKeepOf(it->kind, it->testId, testId)) {
            latest = it->kept;
            it = k.ended.erase(it);
        } else {
            ++it;
        }
    }
    return latest;
}

void read(int testId, QObject *receiver, ReadDone done)
{
    Job job;
    job.kind = Kind::Read;
    job.testId = testId;
    job.file = currentFile();
    const QPointer<QObject> to(receiver);
    job.deliver = [to, done = std::move(done)](const KeepEnd &, const EssayDraftRead &read) {
        if (to)
            done(read);
    };
    Keeper &k = keeper();
    QMutexLocker lock(&k.mutex);
    handOver(k, std::move(job));
    startThread(k);
    k.changed.wakeAll();
}

std::optional<RecordWrite> heldUp(int testId)
{
    Keeper &k = keeper();
    QMutexLocker lock(&k.mutex);
    if (k.latestTryHeld || !keepOutcomeAwaited(k, testId))
        return std::nullopt;
    return k.latestTryHeld;
}

bool settle(int testId, int waitMs, QObject *receiver, std::function<void()> settled)
{
    Keeper &k = keeper();
    QMutexLocker lock(&k.mutex);
    const auto ofPaper = [testId](const auto &job) { return isKeepOf(job.kind, job.testId, testId); };
    k.waiting.erase(std::remove_if(k.waiting.begin(), k.waiting.end(), ofPaper), k.waiting.end());
    k.ended.erase(std::remove_if(k.ended.begin(), k.ended.end(), ofPaper), k.ended.end());
    if (!k.running || !isKeepOf(k.runningKind, k.runningTestId, testId))
        return true;
    const quint64 serial = k.runningSerial;
    k.cancelRunning = true;
    // Bounded: a write stuck in a slow disk ends when the disk answers,
    // and the screen that waits runs on meanwhile.
    const QDeadlineTimer deadline(waitMs);
    while (k.running && k.runningSerial == serial) {
        if (!k.changed.wait(&k.mutex, deadline))
            break;
    }
    if (!k.running || k.runningSerial != serial)
        return true;
    const QPointer<QObject> to(receiver);
    k.runningSettled.push_back([to, settled = std::move(settled)] {
        if (to && settled)
            settled();
    });
    return false;
}

void finish()
{
    Keeper &k = keeper();
    // An outcome may hand over one more keep (keys typed while the last was
    // under way): that one ends and comes too.
    for (;;) {
        {
            QMutexLocker lock(&k.mutex);
            while (k.running || !k.waiting.empty())
                k.changed.wait(&k.mutex);
            if (k.ended.empty() && k.settledEnded.empty())
                return;
        }
        deliverEnded();
    }
}

bool finishWithin(int timeoutMs)
{
    Keeper &k = keeper();
    const QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&k.mutex);
    while (k.running || !k.waiting.empty()) {
        if (!k.changed.wait(&k.mutex, deadline))
            return !k.running && k.waiting.empty();
    }
    return true;
}

} // namespace EssayDraftKeeper
