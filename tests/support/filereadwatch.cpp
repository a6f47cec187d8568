/*
 * Puts an inotify watch on each given path at construction and, when asked, turns the events
 * queued since then into a list of distinct paths. The watch number in an event leads back to its
 * path. If one watch cannot be made, the descriptor is closed and the object is invalid and
 * reports nothing.
 */
#include "support/filereadwatch.h"

#include <QFile>

#include <sys/inotify.h>
#include <unistd.h>

FileReadWatch::FileReadWatch(const QStringList &paths)
    : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    if (m_fd < 0)
        return;
    for (const QString &path : paths) {
        const int watch = inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN | IN_ACCESS);
        if (watch < 0) {
            close(m_fd);
            m_fd = -1;
            return;
        }
        m_paths.insert(watch, path);
    }
}

FileReadWatch::~FileReadWatch()
{
    if (m_fd >= 0)
        close(m_fd);
}

bool FileReadWatch::isValid() const
{
    return m_fd >= 0;
}

QStringList FileReadWatch::touched()
{
    if (m_fd < 0)
        return m_touched;
    alignas(struct inotify_event) char buffer[4096];
    for (;;) {
        // The descriptor is non-blocking, so an empty queue returns -1 and ends the loop instead
        // of waiting.
        const ssize_t length = read(m_fd, buffer, sizeof buffer);
        if (length <= 0)
            break;
        for (ssize_t at = 0; at < length;) {
            const auto *event = reinterpret_cast<const struct inotify_event *>(buffer + at);
            const QString path = m_paths.value(event->wd);
            if (!path.isEmpty() && !m_touched.contains(path))
                m_touched << path;
            // Events vary in length: a name of len bytes may follow the fixed header.
            at += ssize_t(sizeof(struct inotify_event)) + ssize_t(event->len);
        }
    }
    return m_touched;
}
