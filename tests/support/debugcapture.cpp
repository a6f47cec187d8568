/*
 * Live captures form a chain from g_current outwards through their outer pointers, and one static
 * handler serves them all. The handler records a line in each capture it reaches, then passes it
 * to the handler that was there before. g_mutex guards the chain and the entries, since Qt may log
 * from other threads. Captures have to end in reverse order of creation.
 */
#include "debugcapture.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstdio>

namespace {
QMutex g_mutex;
DebugCapture *g_current = nullptr;
} // namespace

DebugCapture::DebugCapture(bool forward)
    : m_forward(forward)
{
    QMutexLocker lock(&g_mutex);
    outer = g_current;
    g_current = this;
    m_previous = qInstallMessageHandler(&DebugCapture::handler);
}

DebugCapture::~DebugCapture()
{
    QMutexLocker lock(&g_mutex);
    qInstallMessageHandler(m_previous);
    if (g_current == this)
        g_current = outer;
}

void DebugCapture::handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    QtMessageHandler forwardTo = nullptr;
    bool forward = false;
    {
        // The lock covers only the walk. The mutex is not recursive, so a previous handler that
        // logs again would otherwise deadlock.
        QMutexLocker lock(&g_mutex);
        // Nested captures: each one that forwards passes the line outwards.
        for (DebugCapture *capture = g_current; capture; capture = capture->outer) {
            capture->m_entries.append({type, text});
            forward = capture->m_forward;
            // A previous handler equal to this one means an outer capture, which the loop visits
            // next. With two forwarding captures both record the line; if the inner does not
            // forward, the outer never sees it.
            if (!forward || capture->m_previous != &DebugCapture::handler) {
                forwardTo = capture->m_previous;
                break;
            }
        }
    }
    if (!forward)
        return;
    if (forwardTo) {
        forwardTo(type, context, text);
    } else {
        const QString line = qFormatLogMessage(type, context, text);
        fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
        fflush(stderr);
    }
}

QStringList DebugCapture::lines() const
{
    QMutexLocker lock(&g_mutex);
    QStringList result;
    for (const Entry &entry : m_entries)
        result << entry.text;
    return result;
}

QList<DebugCapture::Entry> DebugCapture::entries() const
{
    QMutexLocker lock(&g_mutex);
    return m_entries;
}

bool DebugCapture::contains(const QString &text) const
{
    // count() takes the lock, so it must not be held here.
    return count(text) > 0;
}

int DebugCapture::count(const QString &text) const
{
    QMutexLocker lock(&g_mutex);
    int n = 0;
    for (const Entry &entry : m_entries) {
        if (entry.text.contains(text))
            ++n;
    }
    return n;
}

bool DebugCapture::containsAny(const QStringList &texts) const
{
    for (const QString &text : texts) {
        // Every line contains the empty string, so an empty text would match whatever was
        // captured.
        if (!text.isEmpty() && contains(text))
            return true;
    }
    return false;
}

void DebugCapture::clear()
{
    QMutexLocker lock(&g_mutex);
    m_entries.clear();
}
