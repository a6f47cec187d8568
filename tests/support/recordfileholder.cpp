#include "support/recordfileholder.h"

#include "store/privateconnection.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <future>
#include <memory>
#include <utility>

RecordFileHolder::RecordFileHolder(const QString &path, const QString &passPhrase, int holdMs, Hold hold,
                                   const QString &write, const QVariantList &values)
{
    // Shared, so that neither side outlives what it tells the other.
    const auto taken = std::make_shared<std::promise<std::pair<bool, bool>>>();
    std::future<std::pair<bool, bool>> isTaken = taken->get_future();
    thread = std::thread([this, path, passPhrase, holdMs, hold, write, values, taken] {
        PrivateConnection holder(QStringLiteral("test-holder"), path, passPhrase);
        QSqlQuery query(holder.db());
        // A read holds its lock while its transaction lasts.
        bool locked = holder.open();
        if (locked && hold == Hold::Reading)
            locked = query.exec(QStringLiteral("BEGIN"))
                     && query.exec(QStringLiteral("select count(*) from sqlite_master")) && query.next();
        else if (locked)
            locked = query.exec(hold == Hold::WritersOnly ? QStringLiteral("BEGIN IMMEDIATE")
                                                          : QStringLiteral("BEGIN EXCLUSIVE"));
        bool wrote = false;
        if (locked && !write.isEmpty() && hold != Hold::Reading) {
            QSqlQuery change(holder.db());
            wrote = change.prepare(write);
            for (const QVariant &value : values)
                change.addBindValue(value);
            wrote = wrote && change.exec();
        }
        taken->set_value({locked, wrote});
        QElapsedTimer held;
        held.start();
        while (locked && !letGo && !held.hasExpired(holdMs))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (locked)
            query.exec(QStringLiteral("COMMIT"));
        query.finish();
    });
    const std::pair<bool, bool> outcome = isTaken.get();
    holding = outcome.first;
    written = outcome.second;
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
