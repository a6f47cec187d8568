#pragma once

#include <QString>
#include <QVariantList>

#include <atomic>
#include <thread>

// Holds a record database with an exclusive lock, as another program
// holding the file would: from a thread of its own, on a connection of its
// own, from construction until `holdMs` have passed, release() or
// destruction. Reads and writes of the file wait meanwhile, and fail once
// their wait for a busy file is over. With `write`, that statement (with
// `values` bound) is made inside the held transaction and committed as the
// holder lets go: another program's change that lands while the program
// waits. With `readersMayRead`, only writes wait: the file is held as a
// program that writes holds it before its commit.
class RecordFileHolder
{
public:
    RecordFileHolder(const QString &path, const QString &passPhrase, int holdMs,
                     const QString &write = QString(), const QVariantList &values = {},
                     bool readersMayRead = false);
    ~RecordFileHolder();
    RecordFileHolder(const RecordFileHolder &) = delete;
    RecordFileHolder &operator=(const RecordFileHolder &) = delete;

    // Whether the lock was taken (the constructor waits for that).
    bool isHolding() const { return holding; }
    // Whether `write` was made (it is committed as the holder lets go).
    bool hasWritten() const { return written; }
    // Lets go now and waits until the file is free.
    void release();

private:
    std::thread thread;
    std::atomic<bool> letGo{false};
    bool holding = false;
    bool written = false;
};
