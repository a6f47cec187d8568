#include "platform/usersowngroup.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QMutex>
#include <QThreadPool>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char kAccountsFile[] = "/etc/passwd";
const char kGroupsFile[] = "/etc/group";
// The longest a walk waits for the clock to pass the step of the files'
// last change; past that it walks without keeping its verdict.
const qint64 kSettleWaitNs = 50 * 1000 * 1000;

// Which file is at a name, and how it was when last written or changed.
struct FileStamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified = {};
    timespec changed = {};
    bool operator==(const FileStamp &other) const
    {
        return device == other.device && inode == other.inode && size == other.size
               && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec
               && changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

struct DatabaseStamp
{
    FileStamp accounts;
    FileStamp groups;
    bool operator==(const DatabaseStamp &other) const
    {
        return accounts == other.accounts && groups == other.groups;
    }
    bool operator!=(const DatabaseStamp &other) const { return !(*this == other); }
};

bool stampFile(const char *path, FileStamp *stamp)
{
    struct stat info = {};
    if (::stat(path, &info) != 0)
        return false;
    stamp->device = info.st_dev;
    stamp->inode = info.st_ino;
    stamp->size = info.st_size;
    stamp->modified = info.st_mtim;
    stamp->changed = info.st_ctim;
    return true;
}

// False when either file cannot be looked at: nothing would tell a walk
// over it from one over what replaced it.
bool stampDatabase(DatabaseStamp *stamp)
{
    return stampFile(kAccountsFile, &stamp->accounts) && stampFile(kGroupsFile, &stamp->groups);
}

qint64 nanoseconds(const timespec &time)
{
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

std::atomic<UsersOwnGroup::Clock> g_clock{nullptr};

// The clock a change of a file is stamped with, read at one moment: no
// change from then on is stamped before `low` (the clock of the last
// tick, which the kernel stamps with), and none made until then after
// `high`.
struct ClockReading
{
    qint64 low = 0;
    qint64 high = 0;
};

ClockReading readClock()
{
    if (const UsersOwnGroup::Clock clock = g_clock.load()) {
        const qint64 now = nanoseconds(clock());
        return {now, now};
    }
    timespec coarse = {};
    timespec fine = {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &coarse);
    ::clock_gettime(CLOCK_REALTIME, &fine);
    return {nanoseconds(coarse), nanoseconds(fine)};
}

// The step of a file system's times, as far as a time shows it: one of
// whole seconds may come from a file system that keeps no more, or only
// every other second; trailing zeros, from one that keeps no finer.
qint64 timeStep(const timespec &time)
{
    if (time.tv_nsec == 0)
        return qint64(2) * 1000000000;
    qint64 step = 1;
    for (long rest = time.tv_nsec; rest % 10 == 0; rest /= 10)
        step *= 10;
    return step;
}

// While a verdict taken over files as stamped holds, whatever their dates
// say: while no change made since can carry the same stamp. A change is
// stamped with the clock of its moment, so once the clock is a step past
// the files' last change, any later one is stamped later; and while the
// clock is still before a change dated ahead of it (the clock was set
// back), any change meanwhile is stamped before it. Only a change in the
// clock's current step could keep the stamp.
struct Window
{
    qint64 from = std::numeric_limits<qint64>::min();
    qint64 until = std::numeric_limits<qint64>::max();
    bool contains(const ClockReading &clock) const { return clock.low >= from && clock.high < until; }
};

// The window of a verdict on `stamp`, the clock read before it was taken
// and after the walk; false when a file's last change lies in the clock's
// current step. `wait`, when not null, gets how long until it is past.
bool settledWindow(const DatabaseStamp &stamp, const ClockReading &before, const ClockReading &after,
                   Window *window, qint64 *wait = nullptr)
{
    bool settled = true;
    for (const FileStamp *file : {&stamp.accounts, &stamp.groups}) {
        const qint64 changed = nanoseconds(file->changed);
        const qint64 settledAt = changed + timeStep(file->changed);
        if (settledAt <= before.low) {
            window->from = qMax(window->from, settledAt);
        } else if (changed > after.high) {
            window->until = qMin(window->until, changed);
        } else {
            settled = false;
            if (wait)
                *wait = qMax(*wait, settledAt - before.low);
        }
    }
    return settled;
}

// The last walk's verdict, what it was taken for, and while it holds.
struct Verdict
{
    bool known = false;
    DatabaseStamp stamp;
    Window window;
    uid_t user = 0;
    gid_t group = 0;
    bool own = false;
};

std::mutex g_verdictMutex;
Verdict g_verdict;
std::condition_variable g_walkEnded;
bool g_walkRunning = false;
std::atomic<int> g_walks{0};
thread_local UsersOwnGroup::NoWaiting *t_noWaiting = nullptr;

QBasicMutex g_hookMutex;
std::function<void()> g_walkedHook;

// Reads one entry of the account database into `buffer`, grown while the
// entry does not fit; the look-up's error number (0 when found).
template<typename Entry, typename Read>
int readAccountEntry(Entry *entry, std::vector<char> &buffer, Read read)
{
    for (;;) {
        Entry *found = nullptr;
        const int error = read(entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < (size_t(1) << 24)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        return error != 0 ? error : found ? 0 : ENOENT;
    }
}

// One walk through the accounts, then the group's own entry. Any read that
// fails makes the group shared.
bool walkAccounts(gid_t gid)
{
    // The walk's place in the database is one for the whole process.
    static QBasicMutex walkMutex;
    const QMutexLocker locker(&walkMutex);
    ++g_walks;
    const uid_t self = ::geteuid();
    std::vector<char> buffer(4096);
    QByteArray selfName;
    bool metSelf = false;
    bool another = false;
    ::setpwent();
    for (;;) {
        passwd entry = {};
        const int error = readAccountEntry(&entry, buffer, ::getpwent_r);
        if (error == ENOENT)
            break;
        if (error != 0) {
            another = true;
            break;
        }
        if (entry.pw_uid == self) {
            // The first entry of the user is the one a look-up by number
            // gives.
            if (!metSelf)
                selfName = entry.pw_name;
            metSelf = true;
        } else if (entry.pw_gid == gid) {
            another = true;
            break;
        }
    }
    ::endpwent();
    // A walk that does not even meet the user (a directory service that
    // lists none of its accounts) has not looked through them.
    if (another || !metSelf || selfName.isEmpty())
        return false;
    std::vector<char> groupBuffer(16384);
    group entry = {};
    const auto groupById = [gid](group *into, char *data, size_t size, group **found) {
        return ::getgrgid_r(gid, into, data, size, found);
    };
    if (readAccountEntry(&entry, groupBuffer, groupById) != 0 || selfName != entry.gr_name)
        return false;
    for (char **member = entry.gr_mem; member && *member; ++member) {
        if (selfName != *member)
            return false;
    }
    return true;
}

// Walks, and keeps the verdict where the files stayed the same throughout
// and no change after the walk can keep their stamp. A change in the
// clock's current step is waited out when that takes milliseconds.
bool walkAndKeep(gid_t gid)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        DatabaseStamp before;
        ClockReading started;
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            // Read before the files: a change after this look is stamped
            // at least this late.
            started = readClock();
            if (!stampDatabase(&before))
                return false;
            Window unused;
            qint64 wait = 0;
            if (settledWindow(before, started, started, &unused, &wait) || wait > kSettleWaitNs
                || waited.nsecsElapsed() + wait > kSettleWaitNs)
                break;
            std::this_thread::sleep_for(std::chrono::nanoseconds(qMax<qint64>(wait, 100000)));
        }
        const bool own = walkAccounts(gid);
        std::function<void()> hook;
        {
            const QMutexLocker locker(&g_hookMutex);
            hook = g_walkedHook;
        }
        if (hook)
            hook();
        DatabaseStamp after;
        if (!stampDatabase(&after))
            return false;
        if (after != before)
            continue; // changed while walked: a mix of two databases
        Window window;
        if (settledWindow(before, started, readClock(), &window)) {
            const std::lock_guard<std::mutex> locker(g_verdictMutex);
            g_verdict.known = true;
            g_verdict.stamp = before;
            g_verdict.window = window;
            g_verdict.user = ::geteuid();
            g_verdict.group = gid;
            g_verdict.own = own;
        }
        return own;
    }
    return false;
}

// Clears the mark of a walk under way (set under g_verdictMutex by whoever
// starts one), so that those waiting for its verdict look at it.
void endWalk()
{
    const std::lock_guard<std::mutex> locker(g_verdictMutex);
    g_walkRunning = false;
    g_walkEnded.notify_all();
}

} // namespace

bool UsersOwnGroup::contains(gid_t gid)
{
    if (gid != ::getegid())
        return false;
    DatabaseStamp now;
    if (!stampDatabase(&now))
        return false;
    const auto known = [&now, gid]() {
        if (!g_verdict.known || g_verdict.stamp != now)
            return false;
        // A clock that left the window (set back below a change, or come
        // up to one dated ahead) may stamp a change as before: the verdict
        // is not taken again, even once the clock is back in it.
        if (!g_verdict.window.contains(readClock())) {
            g_verdict.known = false;
            return false;
        }
        return g_verdict.user == ::geteuid() && g_verdict.group == gid;
    };
    {
        std::unique_lock<std::mutex> locker(g_verdictMutex);
        if (known())
            return g_verdict.own;
        // One walk at a time: the one under way gives the verdict sooner
        // than a second one would.
        if (!t_noWaiting && g_walkRunning) {
            g_walkEnded.wait(locker, []() { return !g_walkRunning; });
            if (known())
                return g_verdict.own;
        }
        if (t_noWaiting) {
            t_noWaiting->deferred = true;
            if (g_walkRunning)
                return false;
        }
        g_walkRunning = true;
    }
    if (t_noWaiting) {
        QThreadPool::globalInstance()->start([gid]() {
            walkAndKeep(gid);
            endWalk();
        });
        return false;
    }
    const bool own = walkAndKeep(gid);
    endWalk();
    return own;
}

UsersOwnGroup::NoWaiting::NoWaiting()
    : outer(t_noWaiting)
{
    t_noWaiting = this;
}

UsersOwnGroup::NoWaiting::~NoWaiting()
{
    t_noWaiting = outer;
}

int UsersOwnGroup::walks()
{
    return g_walks.load();
}

void UsersOwnGroup::waitForWalks()
{
    std::unique_lock<std::mutex> locker(g_verdictMutex);
    g_walkEnded.wait(locker, []() { return !g_walkRunning; });
}

void UsersOwnGroup::setClock(Clock clock)
{
    g_clock.store(clock);
}

void UsersOwnGroup::setWalkedHook(std::function<void()> hook)
{
    const QMutexLocker locker(&g_hookMutex);
    g_walkedHook = std::move(hook);
}
