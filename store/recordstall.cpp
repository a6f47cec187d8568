#include "store/recordstall.h"

#include "platform/sqlitecipherdriver.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {

// The event-loop level the stalled press ran in; -1: no stall. GUI thread
// only.
int pressLevel = -1;
// Which stall a look belongs to: one left from a stall that ended does not
// end the next.
quint64 stallNumber = 0;

// How often a stall looks again while a box of its press is open.
const int lookAgainMs = 20;

int loopLevel()
{
    return QThread::currentThread()->loopLevel();
}

void endOncePressIsOver(quint64 stall)
{
    if (pressLevel < 0 || stall != stallNumber)
        return;
    // A loop deeper than the press's is one the press runs itself (a box):
    // the press goes on after it. A press outside any loop (before the
    // program's loop runs, or after it ended) cannot tell its own boxes from
    // a loop run later: it ends at once.
    if (pressLevel > 0 && loopLevel() > pressLevel) {
        QTimer::singleShot(lookAgainMs, QCoreApplication::instance(), [stall] { endOncePressIsOver(stall); });
        return;
    }
    RecordStall::end();
}

} // namespace

void RecordStall::note(const RecordWrite &failure)
{
    if (failure || !failure.foundFileHeld())
        return;
    begin();
}

void RecordStall::begin()
{
    // Other threads (the essay's keeper, the preparation) wait as they did.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    if (pressLevel >= 0) {
        pressLevel = std::min(pressLevel, loopLevel());
        return;
    }
    pressLevel = loopLevel();
    const quint64 stall = ++stallNumber;
    SqliteCipherDriver::setWaitsForHeldFile(false);
    // Runs once control is back in an event loop.
    QTimer::singleShot(0, app, [stall] { endOncePressIsOver(stall); });
}

bool RecordStall::active()
{
    return pressLevel >= 0;
}

void RecordStall::end()
{
    if (pressLevel < 0)
        return;
    pressLevel = -1;
    SqliteCipherDriver::setWaitsForHeldFile(true);
}
