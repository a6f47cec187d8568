#include "platform/usersowngroup.h"

#include <QByteArray>
#include <QMutex>
#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <cerrno>
#include <ctime>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char kAccountsFile[] = "/etc/passwd";
const char kGroupsFile[] = "/etc/group";
// A file changed this recently may change again within the same tick of
// its clock, keeping its size and times: its walk is not kept.
const time_t kSettledSeconds = 1;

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

bool isSettled(const DatabaseStamp &stamp, time_t walkStarted)
{
    const time_t settled = walkStarted - kSettledSeconds;
    return stamp.accounts.modified.tv_sec < settled && stamp.groups.modified.tv_sec < settled;
}

// The last walk's verdict, and what it was taken for.
struct Verdict
{
    bool known = false;
    DatabaseStamp stamp;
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

// Walks, and keeps the verdict where the files stayed as they were
// throughout and had settled before.
bool walkAndKeep(gid_t gid)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        DatabaseStamp before;
        const time_t started = ::time(nullptr);
        if (!stampDatabase(&before))
            return false;
        const bool own = walkAccounts(gid);
        DatabaseStamp after;
        if (!stampDatabase(&after))
            return false;
        if (after != before)
            continue; // changed while walked: a mix of two databases
        if (isSettled(before, started)) {
            const std::lock_guard<std::mutex> locker(g_verdictMutex);
            g_verdict.known = true;
            g_verdict.stamp = before;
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
        return g_verdict.known && g_verdict.stamp == now && g_verdict.user == ::geteuid()
               && g_verdict.group == gid;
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
