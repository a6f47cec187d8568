#include "support/recordfileholder.h"

#include "store/privateconnection.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <future>
#include <memory>

RecordFileHolder::RecordFileHolder(const QString &path, const QString &passPhrase, int holdMs)
{
    // Shared, so that neither side outlives what it tells the other.
    const auto taken = std::make_shared<std::promise<bool>>();
    std::future<bool> isTaken = taken->get_future();
    thread = std::thread([this, path, passPhrase, holdMs, taken] {
        PrivateConnection holder(QStringLiteral("test-holder"), path, passPhrase);
        QSqlQuery query(holder.db());
        const bool locked = holder.open() && query.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        taken->set_value(locked);
        QElapsedTimer held;
        held.start();
        while (locked && !letGo && !held.hasExpired(holdMs))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (locked)
            query.exec(QStringLiteral("COMMIT"));
        query.finish();
    });
    holding = isTaken.get();
}

RecordFileHolder::~RecordFileHolder()
{
    release();
}

void RecordFileHolder::release()
{
    letGo = true;
    if (thread.joinable())
        thread.join();
    holding = false;
}
