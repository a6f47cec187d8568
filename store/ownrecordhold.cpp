#include "store/ownrecordhold.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>

#include <atomic>
#include <utility>
#include <vector>

namespace {

// Marks under way in the process, and on this thread.
std::atomic<int> g_holds{0};
thread_local int t_holds = 0;

// Guards the count's changes and the waits for its end, so that no wait
// is left behind by a mark that ends as it is asked for.
QMutex &holdsMutex()
{
    static QMutex mutex;
    return mutex;
}

std::vector<std::function<void()>> &letGoWaiters()
{
    static std::vector<std::function<void()>> waiters;
    return waiters;
}

void tellLater(std::function<void()> tell)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(tell), Qt::QueuedConnection);
}

} // namespace

OwnRecordHold::~OwnRecordHold()
{
    if (!begun)
        return;
    --t_holds;
    std::vector<std::function<void()>> letGo;
    {
        QMutexLocker lock(&holdsMutex());
        if (--g_holds == 0)
            letGo.swap(letGoWaiters());
    }
    for (std::function<void()> &tell : letGo)
        tellLater(std::move(tell));
}

void OwnRecordHold::begin()
{
    if (begun)
        return;
    begun = true;
    ++t_holds;
    QMutexLocker lock(&holdsMutex());
    ++g_holds;
}

bool OwnRecordHold::heldElsewhere()
{
    return g_holds.load() > t_holds;
}

void OwnRecordHold::whenLetGo(QObject *receiver, std::function<void()> letGo)
{
    const QPointer<QObject> to(receiver);
    std::function<void()> tell = [to, letGo = std::move(letGo)] {
        if (to && letGo)
            letGo();
    };
    {
        QMutexLocker lock(&holdsMutex());
        if (g_holds.load() > 0) {
            letGoWaiters().push_back(std::move(tell));
            return;
        }
    }
    tellLater(std::move(tell));
}
