/*
 * Shares one kernel lock per folder among all its users in this process, through a counted
 * registry behind a mutex. The constructor joins an entry already held or tries the lock until its
 * deadline; the destructor counts down, and the last user's removal of the entry frees the lock.
 * Callers learn of failure only from the outcome.
 */
#include "platform/recordfolderlock.h"

#include "platform/instancelock.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QMutex>
#include <QThread>

#include <map>
#include <memory>

namespace {

int g_waitOverrideMs = 0;

struct Holding
{
    std::unique_ptr<InstanceLock> lock;
    int users = 0;
};

QMutex &registryMutex()
{
    static QMutex mutex;
    return mutex;
}

// Folders this process holds, by their canonical path.
std::map<QString, Holding> &registry()
{
    static std::map<QString, Holding> holdings;
    return holdings;
}

} // namespace

int RecordFolderLock::waitMs()
{
    return g_waitOverrideMs > 0 ? g_waitOverrideMs : defaultWaitMs;
}

void RecordFolderLock::setWaitOverrideMs(int ms)
{
    // 0 means no override, so an override cannot ask for a wait of zero.
    g_waitOverrideMs = ms > 0 ? ms : 0;
}

RecordFolderLock::RecordFolderLock(const QString &folder, int waitMs)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir())
        return;
    // Different spellings and links must give one key: a second flock through another open of the
    // same folder would conflict even within this process.
    key = info.canonicalFilePath();
    if (key.isEmpty())
        return;

    const QDeadlineTimer deadline(qMax(0, waitMs));
    for (;;) {
        {
            QMutexLocker locker(&registryMutex());
            Holding &holding = registry()[key];
            if (holding.users > 0) {
                ++holding.users;
                m_outcome = Outcome::Held;
                return;
            }
            auto lock = std::make_unique<InstanceLock>();
            const InstanceLock::Result result = lock->tryLockFolder(key);
            if (result == InstanceLock::Result::Taken) {
                holding.lock = std::move(lock);
                holding.users = 1;
                m_outcome = Outcome::Held;
                return;
            }
            // The lookup above created an empty entry, which must not outlive a failed try.
            registry().erase(key);
            if (result == InstanceLock::Result::Unavailable) {
                m_outcome = Outcome::Unavailable;
                return;
            }
        }
        // Tested after a try, so a wait of 0 still makes one. The mutex is already released here,
        // so other threads can go on during the sleep.
        if (deadline.hasExpired()) {
            m_outcome = Outcome::Busy;
            return;
        }
        QThread::msleep(20);
    }
}

RecordFolderLock::~RecordFolderLock()
{
    // Only a held outcome added a user, so only that one may take it away.
    if (m_outcome != Outcome::Held)
        return;
    QMutexLocker locker(&registryMutex());
    auto it = registry().find(key);
    if (it == registry().end())
        return;
    if (--it->second.users <= 0)
        registry().erase(it); // closes the descriptor: the lock goes
}
