#pragma once

#include <QSqlDatabase>
#include <QString>

// A named connection of its own to a database file, apart from the shared
// "QBond": made when it is constructed (not opened) and closed and removed
// when it goes out of scope. For a check, a schema change, a migration, or
// work on a thread of its own; any thread may make one at any time, as
// each gets a name of its own.
class PrivateConnection
{
public:
    // `purpose` names the connection (with a serial number); `options` are
    // the driver's connect options.
    PrivateConnection(const QString &purpose, const QString &path, const QString &passPhrase,
                      const QString &options = QString());
    ~PrivateConnection();
    PrivateConnection(const PrivateConnection &) = delete;
    PrivateConnection &operator=(const PrivateConnection &) = delete;

    QSqlDatabase &db() { return m_db; }
    bool open() { return m_db.open(); }

private:
    QString m_name;
    QSqlDatabase m_db;
};
