/*
 * Registers a database connection under a name of its own and removes it on destruction.
 */
#include "store/privateconnection.h"

#include "store/recorddatabase.h"

#include <atomic>

PrivateConnection::PrivateConnection(const QString &purpose, const QString &path, const QString &passPhrase,
                                     const QString &options)
{
    static std::atomic<quint64> serial{0};
    // The counter is shared by all purposes and incremented atomically, so threads cannot draw the
    // same number: "check" may get zelk-check-1 and the next connection a name ending in 2.
    m_name = QStringLiteral("zelk-%1-%2").arg(purpose).arg(++serial);
    m_db = QSqlDatabase::addDatabase(QLatin1String(recordDriverName), m_name);
    m_db.setDatabaseName(path);
    m_db.setPassword(passPhrase);
    if (!options.isEmpty())
        m_db.setConnectOptions(options);
}

PrivateConnection::~PrivateConnection()
{
    m_db.close();
    // The last handle goes before the connection is removed.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}
