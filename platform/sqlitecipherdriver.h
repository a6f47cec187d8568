#pragma once

#include <QList>
#include <QSqlDriver>
#include <QSqlError>

#include <functional>

struct sqlite3;
class SqliteCipherResult;

// Qt SQL driver on SQLCipher (SQLite with page encryption).
//
// Connect options, separated by ";":
//   SQLITECIPHER_CREATE        create the file when it does not exist
//   QSQLITE_CREATE_KEY         encrypt a plain file with the password
//   QSQLITE_REMOVE_KEY         decrypt an encrypted file
//   QSQLITE_BUSY_TIMEOUT=<ms>  how long to wait for a locked database
//   QSQLITE_OPEN_READONLY      open without write access
class SqliteCipherDriver : public QSqlDriver
{
    Q_OBJECT
public:
    explicit SqliteCipherDriver(QObject *parent = nullptr);
    ~SqliteCipherDriver() override;

    bool hasFeature(DriverFeature feature) const override;
    bool open(const QString &db, const QString &user, const QString &password, const QString &host, int port,
              const QString &connOpts) override;
    void close() override;
    QSqlResult *createResult() const override;

    bool beginTransaction() override;
    bool commitTransaction() override;
    bool rollbackTransaction() override;

    QStringList tables(QSql::TableType type) const override;
    QSqlRecord record(const QString &tableName) const override;
    QSqlIndex primaryIndex(const QString &tableName) const override;
    QString escapeIdentifier(const QString &identifier, IdentifierType type) const override;

    sqlite3 *connection() const { return m_db; }
    // A transaction is open on the connection: begun and not yet ended.
    bool insideTransaction() const;

    // SQLite's mark of what other connections committed to the file (PRAGMA
    // data_version): it moves once any other connection, of this process or
    // another, has committed since this one last looked, and never for this
    // connection's own commits. Asked without waiting for a file another
    // program holds; false then, and when the connection is not open.
    bool dataVersion(qint64 *version);

    // While `stop` returns true, statements on this connection (now and
    // after a later open) end early with an "interrupted" failure; it is
    // asked every few hundred steps of a statement. Null: never.
    void setStopCheck(bool (*stop)());

    // Whether the connections used on the calling thread wait for a file
    // another program holds (QSQLITE_BUSY_TIMEOUT) or give up at once: what
    // would wait fails as it would after its wait ("database is locked"),
    // its message ending in " (not waited for)". On for every thread until
    // set; a thread's own setting, whatever connection it uses.
    static void setWaitsForHeldFile(bool wait);

    // Tests: `begins` runs on the waiting thread each time a wait for a
    // file another program holds begins, before its first pause; what the
    // candidate does meanwhile happens there. Empty: nothing runs.
    static void setHeldFileWaitHook(std::function<void()> begins);

    // How many times a pass phrase was turned into a key in this process.
    static int keyDerivationCount();

    // The first `bytes` of the file at `path` (fewer when it is shorter),
    // read through SQLite's own file layer: a database file is opened
    // only through it, as it never lets a close() drop the locks the
    // process holds on that file (a plain close() of any descriptor of it
    // drops every one, SQLite's too). Empty when it cannot be read.
    static QByteArray readFileStart(const QString &path, int bytes);

private:
    friend class SqliteCipherResult;
    void attachResult(SqliteCipherResult *result) const;
    void detachResult(SqliteCipherResult *result) const;
    // SQLite's message of the last failure on `db`, as errors carry it.
    static QString messageOf(sqlite3 *db);
    bool runSimple(const char *sql, const QString &what, QSqlError::ErrorType type);
    bool failOpen(const QString &text, const QString &detail = QString(), const QString &code = QString());
    bool finishOpen(sqlite3 *db);

    sqlite3 *m_db = nullptr;
    int m_busyTimeoutMs = 0; // as opened
    bool (*m_stop)() = nullptr;
    mutable QList<SqliteCipherResult *> results;
};

// Makes the driver available as "SQLITECIPHER". Safe to call more than once;
// call it before anything adds a database connection.
void registerSqliteCipherDriver();
