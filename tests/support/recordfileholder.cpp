/*
 * Keeps one SQLite transaction open on a thread of its own until its time runs out or letGo is
 * set. The constructor blocks on a promise that the thread, or the busy handler it installs,
 * fulfils once. After that the two sides share only the atomics, and release() joins the thread,
 * so the connection is done with when it returns.
 */
#include "support/recordfileholder.h"

#include "platform/sqlitecipherdriver.h"
#include "store/privateconnection.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <sqlite3.h>

#include <future>
#include <memory>

namespace {

// Tells the constructor once: when the lock is taken, when it cannot be,
// or when the holder starts to wait for it.
struct Answer
{
    std::promise<void> told;
    std::atomic<bool> given{false};

    void give()
    {
        // A queued holder can answer from the busy handler and again after its BEGIN. A second
        // set_value() would throw, so only the first caller gets through.
        if (!given.exchange(true))
            told.set_value();
    }
};

// A queued holder's wait for a busy file.
struct Queue
{
    Answer *answer;
    const std::atomic<bool> *letGo;
    std::atomic<bool> *waited;
    QElapsedTimer since;
};

// SQLite calls this when the file is busy: a non-zero return makes it try again, zero lets the
// statement fail. `calls` counts the earlier calls for the same lock, so 0 marks the start of a
// wait.
int waitForFile(void *data, int calls)
{
    auto *queue = static_cast<Queue *>(data);
    if (calls == 0) {
        *queue->waited = true;
        queue->answer->give();
    }
    if (*queue->letGo || queue->since.hasExpired(60000))
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return 1;
}

} // namespace

RecordFileHolder::RecordFileHolder(const QString &path, const QString &passPhrase, int holdMs, Hold hold,
                                   const QString &write, const QVariantList &values, Ask ask)
{
    // Shared, so that neither side outlives what it tells the other.
    const auto answer = std::make_shared<Answer>();
    std::future<void> told = answer->told.get_future();
    thread = std::thread([this, path, passPhrase, holdMs, hold, write, values, ask, answer] {
        // Made first, so that it outlives the connection that calls it.
        Queue queue{answer.get(), &letGo, &waited, QElapsedTimer()};
        PrivateConnection holder(QStringLiteral("test-holder"), path, passPhrase);
        QSqlQuery query(holder.db());
        const bool opened = holder.open();
        if (opened && ask == Ask::Queued) {
            const auto *driver = qobject_cast<const SqliteCipherDriver *>(holder.db().driver());
            queue.since.start();
            if (driver && driver->connection())
                sqlite3_busy_handler(driver->connection(), waitForFile, &queue);
        }
        // A read holds its lock while its transaction lasts.
        bool locked = opened;
        // A plain BEGIN takes no lock in SQLite; the select after it does.
        if (locked && hold == Hold::Reading)
            locked = query.exec(QStringLiteral("BEGIN"))
                     && query.exec(QStringLiteral("select count(*) from sqlite_master")) && query.next();
        else if (locked)
            locked = query.exec(hold == Hold::WritersOnly ? QStringLiteral("BEGIN IMMEDIATE")
                                                          : QStringLiteral("BEGIN EXCLUSIVE"));
        if (locked && !write.isEmpty() && hold != Hold::Reading) {
            QSqlQuery change(holder.db());
            bool wrote = change.prepare(write);
            for (const QVariant &value : values)
                change.addBindValue(value);
            written = wrote && change.exec();
        }
        holding = locked;
        // Also given when the lock was not obtained, or the constructor would wait for ever.
        answer->give();
        QElapsedTimer held;
        held.start();
        while (locked && !letGo && !held.hasExpired(holdMs))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (locked)
            query.exec(QStringLiteral("COMMIT"));
        holding = false;
        query.finish();
    });
    told.wait();
}

RecordFileHolder::~RecordFileHolder()
{
    release();
}

void RecordFileHolder::release()
{
    letGo = true;
    // The destructor comes here again after an explicit release(), and joining a thread twice
    // throws.
    if (thread.joinable())
        thread.join();
    holding = false;
}
