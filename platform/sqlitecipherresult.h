#pragma once

#include <QPointer>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>
#include <QVariant>
#include <QVector>

struct sqlite3_stmt;
class SqliteCipherDriver;

// One statement on a SqliteCipherDriver connection. Forward-only queries keep
// only the current row; scrollable ones cache the rows read so far so that
// seek(), previous() and last() work.
class SqliteCipherResult : public QSqlResult
{
public:
    explicit SqliteCipherResult(const SqliteCipherDriver *driver);
    ~SqliteCipherResult() override;

    QVariant handle() const override;

    // Called by the driver before it closes the connection.
    void releaseStatement();

protected:
    bool prepare(const QString &query) override;
    bool exec() override;
    bool reset(const QString &query) override;
    bool fetch(int index) override;
    bool fetchFirst() override;
    bool fetchLast() override;
    bool fetchNext() override;
    bool fetchPrevious() override;
    QVariant data(int index) override;
    bool isNull(int index) override;
    int size() override;
    int numRowsAffected() override;
    QVariant lastInsertId() const override;
    QSqlRecord record() const override;
    void detachFromResultSet() override;

private:
    int bindText(int pos, const QString &text);
    using Row = QVector<QVariant>;

    void finalize();
    void clearRows();
    bool bindValues();
    bool readNextRow(Row &row);
    void readColumns(Row &row) const;
    const Row *currentRow() const;
    void setStatementError(const QString &text, QSqlError::ErrorType type, int code);

    QPointer<SqliteCipherDriver> m_driver;
    sqlite3_stmt *stmt = nullptr;
    QSqlRecord m_record;
    QVector<QVariant::Type> declaredTypes;
    Row m_current;       // forward-only: the row at at()
    QVector<Row> m_rows; // scrollable: rows read so far
    Row lookahead;       // first row, stepped by exec()
    bool hasLookahead = false;
    bool m_done = true;
    int rowsAffected = -1;
    QVariant m_lastInsertId;
};
