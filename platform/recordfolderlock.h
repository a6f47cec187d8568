#pragma once

#include <QString>

// Only one process at a time works on the candidate's records: the running
// program for as long as it lives, and a provisioning or migration for its
// whole run. The lock is an flock on the record folder itself, so sessions
// that reach the same folder from different runtime folders or by different
// paths meet, nothing is added to the folder, and the kernel lets go when a
// holder dies in any way. Within one process the lock is shared: a
// migration inside a provisioning inside the running program takes it once
// and keeps it until the outermost holder lets go.
class RecordFolderLock
{
public:
    enum class Outcome {
        Held,        // this process holds it
        Busy,        // another process held it for the whole wait
        Unavailable, // the folder is missing or cannot be locked here
    };

    // How long a provisioning or migration waits for another process.
    static constexpr int defaultWaitMs = 10000;
    static int waitMs();
    // Tests only: another wait for waitMs(); 0 restores defaultWaitMs.
    static void setWaitOverrideMs(int ms);

    // Takes the lock on `folder`, waiting up to `waitMs` for another holder.
    RecordFolderLock(const QString &folder, int waitMs);
    ~RecordFolderLock();
    RecordFolderLock(const RecordFolderLock &) = delete;
    RecordFolderLock &operator=(const RecordFolderLock &) = delete;

    Outcome outcome() const { return m_outcome; }
    bool isHeld() const { return m_outcome == Outcome::Held; }

private:
    QString key;
    Outcome m_outcome = Outcome::Unavailable;
};
