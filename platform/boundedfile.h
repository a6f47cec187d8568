#pragma once

#include <QByteArray>
#include <QString>

// Reads the small files the program takes whole (the exam date, the
// version marker, style sheets). Anyone can put anything at such a path: a
// link to a device that never ends, a pipe that never answers, a folder, a
// file of gigabytes. Only a regular file of at most `maxBytes` is read; the
// open never waits on a pipe or a device and nothing larger than the bound
// is ever held in memory. Qt resource paths (":/...") are read the same way.
class BoundedFile
{
public:
    enum class Status {
        Read,       // the whole file is in `bytes`
        Missing,    // nothing at the path
        NotRegular, // a folder, device, pipe or socket (links are followed)
        TooLarge,   // a regular file of more than the bound
        Unreadable, // there, but it cannot be opened or read
    };

    struct Result
    {
        Status status = Status::Missing;
        QByteArray bytes;
        bool isRead() const { return status == Status::Read; }
    };

    static Result read(const QString &path, qint64 maxBytes);

    // True when `path` is missing or a regular file (links followed): what
    // may be written with a plain open without blocking or writing into a
    // device.
    static bool isWritableTarget(const QString &path);
};
