#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// Sees whether anything opens or reads some files: an inotify watch on each
// (Linux). Made before the work, asked after it; it sees the reads of every
// part of the program, Qt's own included.
class FileReadWatch
{
public:
    explicit FileReadWatch(const QStringList &paths);
    ~FileReadWatch();

    FileReadWatch(const FileReadWatch &) = delete;
    FileReadWatch &operator=(const FileReadWatch &) = delete;

    bool isValid() const;
    // The watched paths opened or read since the watch was made.
    QStringList touched();

private:
    int m_fd = -1;
    QHash<int, QString> m_paths;
    QStringList m_touched;
};
