#pragma once

#include <QString>

// Makes a folder read-only for this process until reset or destroyed, as a
// permission change, a read-only mount or a lost network folder would: no
// file can be made in it (SQLite's journal included), while the files in
// it can still be read. Its mode goes to 0555; a process the mode does not
// stop (root) also gets the folder's immutable flag, where the file system
// has one. isActive() tells whether a file can no longer be made there.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    bool isActive() const { return active; }
    // Writable again, as it was.
    void reset();

private:
    QString folder;
    unsigned int savedMode = 0;
    bool immutable = false;
    bool active = false;
};
