#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// How hard some work hits the process while the event loop runs it: the
// longest gap between the ticks of a 10 ms timer (a stalled loop shows as
// one long gap) and how far the resident memory rose above where it was
// when the watch started (its peak, where the system keeps one).
//
//     StallWatch watch;
//     ... work, waiting with QTRY_* ...
//     QVERIFY(watch.longestGapMs() < 2000);
//     QVERIFY(watch.peakGrowthMegabytes() < 300);
class StallWatch : public QObject
{
public:
    StallWatch();

    // Up to now, including a gap that is still open.
    qint64 longestGapMs() const;
    double peakGrowthMegabytes() const;

    // Resident size of this process in MB (VmRSS), 0 when unknown.
    static double residentMegabytes();

private:
    QTimer m_timer;
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    double startResident = 0;
    bool peakReset = false;
};
