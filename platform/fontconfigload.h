#pragma once

#include <thread>

// Reads the system's font configuration and font lists on a worker thread,
// while the application object is being made. Qt reads them on its first
// font use, which would otherwise be on the way to the first screen.
// wait() returns once they are read; the destructor waits as well.
class FontConfigLoad
{
public:
    FontConfigLoad();
    ~FontConfigLoad();
    FontConfigLoad(const FontConfigLoad &) = delete;
    FontConfigLoad &operator=(const FontConfigLoad &) = delete;

    void wait();

private:
    std::thread worker;
};
