#pragma once

#include <QString>
#include <QVariantList>

#include <atomic>
#include <thread>

// Holds a record database as another program would: from a thread of its
// own, on a connection of its own, from construction until `holdMs` have
// passed, release() or destruction.
// - Writing (an exclusive lock): reads and writes of the file wait
//   meanwhile, and fail once their wait for a busy file is over.
// - WritersOnly (a write lock before its commit): only writes wait.
// - Reading (a read in progress): reads go on, and what would write waits,
//   and fails alike.
// With `write` (Writing or WritersOnly), that statement (with `values`
// bound) is made inside the held transaction and committed as the holder
// lets go: another program's change that lands while the program waits.
class RecordFileHolder
{
public:
    enum class Hold { Writing, WritersOnly, Reading };
    // How the holder asks for the file.
    enum class Ask {
        // Takes it within its own wait for a busy file, or not at all; the
        // constructor returns once that is decided.
        Now,
        // As a program on SQLite does that finds the file busy: waits for
        // it (up to a minute) and takes it once it is free. The constructor
        // returns as soon as the holder holds the file or waits for it.
        Queued,
    };

    RecordFileHolder(const QString &path, const QString &passPhrase, int holdMs, Hold hold = Hold::Writing,
                     const QString &write = QString(), const QVariantList &values = {}, Ask ask = Ask::Now);
    RecordFileHolder(const QString &path, const QString &passPhrase, int holdMs, Ask ask)
        : RecordFileHolder(path, passPhrase, holdMs, Hold::Writing, QString(), {}, ask)
    {
    }
    ~RecordFileHolder();
    RecordFileHolder(const RecordFileHolder &) = delete;
    RecordFileHolder &operator=(const RecordFileHolder &) = delete;

    // Whether the lock is held (with Ask::Now the constructor waits for
    // that; with Ask::Queued it may come later).
    bool isHolding() const { return holding; }
    // Whether `write` was made (it is committed as the holder lets go).
    bool hasWritten() const { return written; }
    // Whether the holder found the file busy and waited for it.
    bool hasWaited() const { return waited; }
    // Lets go now and waits until the file is free.
    void release();

private:
    std::thread thread;
    std::atomic<bool> letGo{false};
    std::atomic<bool> holding{false};
    std::atomic<bool> written{false};
    std::atomic<bool> waited{false};
};
