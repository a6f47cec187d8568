/*
 * Puts a VFS in front of SQLite's default one, whose files pause in xWrite or xSync while a stall
 * is armed. The constructor registers it once per process and arms the single shared Stall. Other
 * threads then reach waitIfHeld() through heldWrite() or heldSync() and sleep there until
 * release() or the deadline, before the default VFS's own method does the work. The registration
 * outlasts the StalledDisk; once disarmed, calls go straight through.
 */
#include "support/stalleddisk.h"

#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

namespace {

struct Stall
{
    std::mutex mutex;
    std::condition_variable changed;
    bool armed = false;
    StalledDisk::Step step = StalledDisk::Step::Sync;
    std::chrono::steady_clock::time_point answersAt;
    // This thread is not held, so it can use the database itself and still get to release().
    std::thread::id armedBy;
    int held = 0;
};

Stall &stall()
{
    static Stall state;
    return state;
}

sqlite3_vfs *g_base = nullptr;

// Each file keeps the methods it was opened with after the default VFS's own
// data; the copies differ only in xWrite and xSync.
const sqlite3_io_methods *ownMethods(sqlite3_file *file)
{
    const sqlite3_io_methods *methods = nullptr;
    std::memcpy(&methods, reinterpret_cast<char *>(file) + g_base->szOsFile, sizeof methods);
    return methods;
}

// Waits while `step` is held for this thread.
void waitIfHeld(StalledDisk::Step step)
{
    Stall &s = stall();
    std::unique_lock<std::mutex> lock(s.mutex);
    if (!s.armed || s.step != step || std::this_thread::get_id() == s.armedBy)
        return;
    ++s.held;
    s.changed.notify_all();
    // The wait gives up the mutex, so release() and heldCount() can take it meanwhile. Past the
    // deadline `armed` stays true, but later calls return from here at once.
    s.changed.wait_until(lock, s.answersAt, [&s] { return !s.armed; });
    --s.held;
}

int heldWrite(sqlite3_file *file, const void *data, int amount, sqlite3_int64 offset)
{
    waitIfHeld(StalledDisk::Step::Write);
    return ownMethods(file)->xWrite(file, data, amount, offset);
}

int heldSync(sqlite3_file *file, int flags)
{
    waitIfHeld(StalledDisk::Step::Sync);
    return ownMethods(file)->xSync(file, flags);
}

int openFile(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    const int rc = g_base->xOpen(g_base, name, file, flags, outFlags);
    if (rc != SQLITE_OK || !file->pMethods)
        return rc;
    static std::mutex copiesMutex;
    static std::map<const sqlite3_io_methods *, sqlite3_io_methods> copies;
    const sqlite3_io_methods *own = file->pMethods;
    std::memcpy(reinterpret_cast<char *>(file) + g_base->szOsFile, &own, sizeof own);
    const std::lock_guard<std::mutex> lock(copiesMutex);
    // One copy serves every file with the same methods. Map entries keep their address as others
    // are added, so open files can go on pointing at theirs.
    auto it = copies.find(own);
    if (it == copies.end()) {
        sqlite3_io_methods copy = *own;
        copy.xWrite = heldWrite;
        copy.xSync = heldSync;
        it = copies.emplace(own, copy).first;
    }
    file->pMethods = &it->second;
    return rc;
}

// The default VFS from then on: it does what the one before did.
void registerOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_initialize();
        g_base = sqlite3_vfs_find(nullptr);
        static sqlite3_vfs held = *g_base;
        // Makes room for the saved pointer: with a base size of 120 and 8-byte pointers SQLite
        // allocates 128, and the pointer sits at offset 120.
        held.szOsFile = g_base->szOsFile + int(sizeof(const sqlite3_io_methods *));
        held.zName = "zelk-stalled-disk";
        held.xOpen = openFile;
        sqlite3_vfs_register(&held, 1);
    });
}

} // namespace

StalledDisk::StalledDisk(Step step, int answersAfterMs)
{
    registerOnce();
    Stall &s = stall();
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.armed = true;
    s.step = step;
    // One deadline for all writers: with 30000 ms, one held after 10 s waits at most 20 s more.
    s.answersAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(answersAfterMs);
    s.armedBy = std::this_thread::get_id();
}

StalledDisk::~StalledDisk()
{
    release();
}

void StalledDisk::release()
{
    Stall &s = stall();
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.armed = false;
    s.changed.notify_all();
}

int StalledDisk::heldCount() const
{
    Stall &s = stall();
    const std::lock_guard<std::mutex> lock(s.mutex);
    return s.held;
}
