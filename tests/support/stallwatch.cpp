/*
 * Measures event-loop gaps and memory growth from construction on, with a 10 ms timer and the
 * figures in /proc/self/status. The timer ticks only while its thread's event loop runs, so
 * blocking work shows as a gap.
 */
#include "support/stallwatch.h"

#include <QFile>

#include <algorithm>

namespace {

// A "Vm...:" figure of /proc/self/status in MB; 0 when unknown.
double statusMegabytes(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // "VmRSS:   204800 kB" gives 200: the key is cut off and the first word divided by 1024.
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

} // namespace

StallWatch::StallWatch()
{
    // Linux sets the peak (VmHWM) back to the present size on "5".
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    peakReset = clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
    clearRefs.close();
    startResident = residentMegabytes();
    clock.start();
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        const qint64 now = clock.elapsed();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    });
    m_timer.start();
}

qint64 StallWatch::longestGapMs() const
{
    // With a longest gap of 40 ms, a last tick at 1000 and now 1500, this gives 500.
    return std::max(longestGap, clock.elapsed() - lastTick);
}

double StallWatch::peakGrowthMegabytes() const
{
    // Without the reset, the peak could date from before the watch, so only the present size
    // counts.
    const double peak = peakReset ? statusMegabytes("VmHWM:") : 0;
    return std::max(peak, residentMegabytes()) - startResident;
}

double StallWatch::residentMegabytes()
{
    return statusMegabytes("VmRSS:");
}
