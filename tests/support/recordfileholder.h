#pragma once

#include <QString>

#include <atomic>
#include <thread>

// Holds a record database with an exclusive lock, as another program
// holding the file would: from a thread of its own, on a connection of its
// own, from construction until `holdMs` have passed, release() or
// destruction. Reads and writes of the file wait meanwhile, and fail once
// their wait for a busy file is over.
class RecordFileHolder
{
public:
    RecordFileHolder(const QString &path, const QString &passPhrase, int holdMs);
    ~RecordFileHolder();
    RecordFileHolder(const RecordFileHolder &) = delete;
    RecordFileHolder &operator=(const RecordFileHolder &) = delete;

    // Whether the lock was taken (the constructor waits for that).
    bool isHolding() const { return holding; }
    // Lets go now and waits until the file is free.
    void release();

private:
    std::thread thread;
    std::atomic<bool> letGo{false};
    bool holding = false;
};
