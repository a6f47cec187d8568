#pragma once

#include "store/recorddatabase.h"

#include <functional>
#include <memory>

class RecordFileHolder;

// Another program that takes the record file at one step of the program's
// reads (setRecordReadHook): at the first `step` for which `when` answers
// true, it asks for the file as a program on SQLite does
// (RecordFileHolder::Ask::Queued): it takes it at once when it is free,
// else once the program lets go of it, and holds it `holdMs`. Between the
// program's reads, exactly where another program may come. The record file
// is AppConfig's, at the step.
class RecordFileTaker
{
public:
    explicit RecordFileTaker(
        RecordReadStep step, std::function<bool()> when = [] { return true; }, int holdMs = 60000);
    ~RecordFileTaker();
    RecordFileTaker(const RecordFileTaker &) = delete;
    RecordFileTaker &operator=(const RecordFileTaker &) = delete;

    // Whether it asked for the file yet.
    bool hasAsked() const { return holder != nullptr; }
    bool isHolding() const;
    // Whether it had to wait for the program to let go of the file.
    bool hasWaited() const;
    // Lets go of the file and waits until it is free; asks no more.
    void release();

private:
    std::unique_ptr<RecordFileHolder> holder;
    bool done = false;
};
