/*
 * Runs one SQLite statement for Qt's SQL classes, from preparation through binding and stepping to
 * the values handed out. prepare() compiles the text and describes its columns; exec() binds the
 * values and takes the first step itself, so a failure shows there and a first row waits in
 * `lookahead`. The fetch methods pull rows through readNextRow(), which hands out that waiting row
 * before stepping further, and currentRow() picks the row that data() and isNull() read. `m_done`
 * guards the stepping: once it is set, only a new exec() may step the statement again. Errors take
 * their detail from the connection shared with other statements, so they are recorded before the
 * next SQLite call.
 */
#include "platform/sqlitecipherresult.h"

#include "platform/sqlitecipherdriver.h"

#include <QDate>
#include <QDateTime>
#include <QSqlField>
#include <QTime>

#include <sqlite3.h>

namespace {

// Matches fragments of the declared type in order, so the first hit wins: "BIGINT" holds "int" and
// gives LongLong, "VARCHAR(20)" gives String, and "DECIMAL(10,2)" matches nothing and falls back
// to String. A null declaration, as SQLite reports for expressions, gives Invalid, which exec()
// later takes as the sign to look at the stored value.
QVariant::Type typeFromDeclaration(const char *declared)
{
    if (!declared)
        return QVariant::Invalid;
    const QByteArray t = QByteArray(declared).toLower();
    if (t.contains("int"))
        return QVariant::LongLong;
    if (t.contains("char") || t.contains("clob") || t.contains("text"))
        return QVariant::String;
    if (t.contains("blob"))
        return QVariant::ByteArray;
    if (t.contains("real") || t.contains("floa") || t.contains("doub") || t.contains("numeric"))
        return QVariant::Double;
    if (t.contains("bool"))
        return QVariant::Bool;
    return QVariant::String;
}

// Text and NULL both land in the default, so an expression that is NULL in the first row is
// described as String.
QVariant::Type typeFromStorage(int storage)
{
    switch (storage) {
    case SQLITE_INTEGER: return QVariant::LongLong;
    case SQLITE_FLOAT: return QVariant::Double;
    case SQLITE_BLOB: return QVariant::ByteArray;
    default: return QVariant::String;
    }
}

} // namespace

// Registers with the driver so that it can reach this result and release the statement before the
// connection goes. `m_driver` is a QPointer and turns null if the driver is destroyed first, which
// is why the methods test it before use.
SqliteCipherResult::SqliteCipherResult(const SqliteCipherDriver *driver)
    : QSqlResult(driver)
    , m_driver(const_cast<SqliteCipherDriver *>(driver))
{
    if (m_driver)
        m_driver->attachResult(this);
}

SqliteCipherResult::~SqliteCipherResult()
{
    finalize();
    if (m_driver)
        m_driver->detachResult(this);
}

QVariant SqliteCipherResult::handle() const
{
    // Wrapped as void *, so a caller has to unpack it as that type; the pointer is null while
    // nothing is prepared.
    return QVariant::fromValue(static_cast<void *>(stmt));
}

// The object outlives its statement: afterwards exec() fails with "No prepared statement" until
// prepare() succeeds again.
void SqliteCipherResult::releaseStatement()
{
    finalize();
    clearRows();
    m_record.clear();
    declaredTypes.clear();
    setActive(false);
    setAt(QSql::BeforeFirstRow);
}

void SqliteCipherResult::finalize()
{
    if (stmt) {
        sqlite3_finalize(stmt);
        stmt = nullptr;
    }
}

void SqliteCipherResult::clearRows()
{
    m_current.clear();
    m_rows.clear();
    lookahead.clear();
    hasLookahead = false;
    // With no executed statement there is nothing to step, so readNextRow() must stop here until
    // exec() finds a row.
    m_done = true;
}

// SQLite keeps only the message of the latest call on the connection, so call this before
// resetting or finalizing the failed statement. A `code` of 0 leaves the native error code empty.
void SqliteCipherResult::setStatementError(const QString &text, QSqlError::ErrorType type, int code)
{
    QString detail;
    if (m_driver && m_driver->connection())
        detail = SqliteCipherDriver::messageOf(m_driver->connection());
    setLastError(QSqlError(text, detail, type, code ? QString::number(code) : QString()));
}

bool SqliteCipherResult::reset(const QString &query)
{
    if (!prepare(query))
        return false;
    return exec();
}

bool SqliteCipherResult::prepare(const QString &query)
{
    finalize();
    clearRows();
    m_record.clear();
    declaredTypes.clear();
    setActive(false);
    setAt(QSql::BeforeFirstRow);

    if (!m_driver || !m_driver->isOpen() || !m_driver->connection()) {
        setLastError(
            QSqlError(QStringLiteral("The database is not open"), QString(), QSqlError::ConnectionError));
        return false;
    }
    sqlite3 *db = m_driver->connection();
    const QByteArray sql = query.toUtf8();
    const char *tail = nullptr;
    // The length counts the terminating NUL, which spares SQLite a copy of the text. `tail` ends
    // up just behind the first statement.
    const int rc = sqlite3_prepare_v2(db, sql.constData(), sql.size() + 1, &stmt, &tail);
    if (rc != SQLITE_OK) {
        setStatementError(QStringLiteral("Unable to prepare the statement"), QSqlError::StatementError, rc);
        finalize();
        return false;
    }
    // A second statement after the first would be silently skipped: refuse it.
    while (tail && *tail) {
        sqlite3_stmt *extra = nullptr;
        const char *next = nullptr;
        const int extraRc = sqlite3_prepare_v2(db, tail, -1, &extra, &next);
        // Blank space and comments compile to no statement without an error, so "SELECT 1; --
        // done" passes while "SELECT 1; SELECT 2" is refused.
        const bool isStatement = extra != nullptr;
        sqlite3_finalize(extra);
        if (extraRc != SQLITE_OK || isStatement) {
            setLastError(QSqlError(QStringLiteral("Only one statement can be run at a time"), QString(),
                                   QSqlError::StatementError));
            finalize();
            return false;
        }
        if (next == tail)
            break;
        tail = next;
    }
    // Text that is empty or only a comment compiles successfully to a null statement.
    if (!stmt) {
        setLastError(
            QSqlError(QStringLiteral("The query holds no statement"), QString(), QSqlError::StatementError));
        return false;
    }
    const int columns = sqlite3_column_count(stmt);
    for (int i = 0; i < columns; ++i) {
        // An Invalid type stays in `declaredTypes` although the field gets String for now; exec()
        // needs the difference to know which fields to retype.
        const QVariant::Type declared = typeFromDeclaration(sqlite3_column_decltype(stmt, i));
        declaredTypes.append(declared);
        m_record.append(QSqlField(QString::fromUtf8(sqlite3_column_name(stmt, i)),
                                  declared == QVariant::Invalid ? QVariant::String : declared));
    }
    setSelect(columns > 0);
    return true;
}

bool SqliteCipherResult::bindValues()
{
    // Values are matched by position, so their number must equal the statement's parameter count
    // exactly.
    const QVector<QVariant> values = boundValues();
    const int expected = sqlite3_bind_parameter_count(stmt);
    if (values.size() != expected) {
        setLastError(QSqlError(QStringLiteral("Parameter count mismatch: the statement has %1, %2 bound")
                                   .arg(expected)
                                   .arg(values.size()),
                               QString(), QSqlError::StatementError));
        return false;
    }
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        // SQLite numbers parameters from 1, the list from 0.
        const int pos = i + 1;
        int rc = SQLITE_OK;
        if (v.isNull()) {
            rc = sqlite3_bind_null(stmt, pos);
        } else {
            switch (int(v.type())) {
            case QVariant::ByteArray: {
                const QByteArray b = v.toByteArray();
                // SQLITE_TRANSIENT makes SQLite take its own copy; `b` is gone before the
                // statement is stepped.
                rc = sqlite3_bind_blob(stmt, pos, b.constData(), b.size(), SQLITE_TRANSIENT);
                break;
            }
            case QVariant::Bool:
            case QVariant::Int: rc = sqlite3_bind_int(stmt, pos, v.toInt()); break;
            case QVariant::UInt:
            case QVariant::LongLong: rc = sqlite3_bind_int64(stmt, pos, v.toLongLong()); break;
            case QVariant::ULongLong:
                // SQLite integers are signed, so the 64 bits are kept as they are:
                // 18446744073709551615 is stored as -1.
                rc = sqlite3_bind_int64(stmt, pos, sqlite3_int64(v.toULongLong()));
                break;
            case QVariant::Double:
            case QMetaType::Float: rc = sqlite3_bind_double(stmt, pos, v.toDouble()); break;
            case QVariant::DateTime: rc = bindText(pos, v.toDateTime().toString(Qt::ISODateWithMs)); break;
            case QVariant::Date: rc = bindText(pos, v.toDate().toString(Qt::ISODate)); break;
            case QVariant::Time: rc = bindText(pos, v.toTime().toString(Qt::ISODateWithMs)); break;
            default: rc = bindText(pos, v.toString()); break;
            }
        }
        if (rc != SQLITE_OK) {
            setStatementError(QStringLiteral("Unable to bind parameter %1").arg(pos),
                              QSqlError::StatementError, rc);
            return false;
        }
    }
    return true;
}

int SqliteCipherResult::bindText(int pos, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return sqlite3_bind_text(stmt, pos, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
}

bool SqliteCipherResult::exec()
{
    clearRows();
    setActive(false);
    setAt(QSql::BeforeFirstRow);
    rowsAffected = -1;
    m_lastInsertId = QVariant();

    if (!stmt || !m_driver || !m_driver->connection()) {
        setLastError(
            QSqlError(QStringLiteral("No prepared statement"), QString(), QSqlError::StatementError));
        return false;
    }
    // SQLite refuses to bind to a statement that has been stepped and not reset. Resetting leaves
    // the old bindings in place, so they are cleared separately.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (!bindValues())
        return false;

    sqlite3 *db = m_driver->connection();
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        readColumns(lookahead);
        hasLookahead = true;
        m_done = false;
        // Expressions have no declared type: take the stored one.
        for (int i = 0; i < declaredTypes.size(); ++i) {
            // `declaredTypes` is left Invalid, so running the statement again takes the type from
            // its new first row.
            if (declaredTypes.at(i) == QVariant::Invalid) {
                QSqlField f = m_record.field(i);
                f.setType(typeFromStorage(sqlite3_column_type(stmt, i)));
                m_record.replace(i, f);
            }
        }
    } else if (rc == SQLITE_DONE) {
        m_done = true;
        if (!isSelect()) {
            // The change count and the last row id belong to the connection, not the statement, so
            // they are read before anything else runs on it. A row id of 0 means nothing was
            // inserted yet and leaves lastInsertId() invalid.
            rowsAffected = sqlite3_changes(db);
            const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
            if (id != 0)
                m_lastInsertId = qint64(id);
        }
        sqlite3_reset(stmt);
    } else {
        setStatementError(QStringLiteral("Unable to execute the statement"), QSqlError::StatementError, rc);
        sqlite3_reset(stmt);
        return false;
    }
    setActive(true);
    return true;
}

// Goes by the type stored in each value, since SQLite lets rows of one column differ; the declared
// type matters only for NULL. The statement must be standing on a row.
void SqliteCipherResult::readColumns(Row &row) const
{
    const int columns = sqlite3_column_count(stmt);
    row.resize(columns);
    const QSql::NumericalPrecisionPolicy policy = numericalPrecisionPolicy();
    for (int i = 0; i < columns; ++i) {
        switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_INTEGER: {
            const qint64 v = sqlite3_column_int64(stmt, i);
            if (policy == QSql::LowPrecisionInt32)
                row[i] = int(v);
            else
                row[i] = v;
            break;
        }
        case SQLITE_FLOAT: {
            const double v = sqlite3_column_double(stmt, i);
            switch (policy) {
            case QSql::LowPrecisionInt32: row[i] = int(v); break;
            case QSql::LowPrecisionInt64: row[i] = qint64(v); break;
            // Seventeen significant digits bring back the same double when parsed: 0.1 becomes
            // "0.10000000000000001".
            case QSql::HighPrecision: row[i] = QString::number(v, 'g', 17); break;
            default: row[i] = v; break;
            }
            break;
        }
        case SQLITE_BLOB: {
            const void *data = sqlite3_column_blob(stmt, i);
            const int size = sqlite3_column_bytes(stmt, i);
            row[i] = QByteArray(static_cast<const char *>(data), size);
            break;
        }
        case SQLITE_NULL: {
            const QVariant::Type t = m_record.field(i).type();
            // Building a QVariant from a type alone gives a null value that still carries the
            // column's type.
            row[i] = QVariant(t == QVariant::Invalid ? QVariant::String : t);
            break;
        }
        default: {
            const char *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
            const int size = sqlite3_column_bytes(stmt, i);
            // The explicit size keeps text behind an embedded NUL.
            row[i] = QString::fromUtf8(text, size);
            break;
        }
        }
    }
}

// False means either the end or a failed step; only the last error tells them apart.
bool SqliteCipherResult::readNextRow(Row &row)
{
    if (hasLookahead) {
        row = std::move(lookahead);
        lookahead.clear();
        hasLookahead = false;
        return true;
    }
    // Stepping a finished statement would run the query again from its first row, so `m_done` has
    // to be checked first.
    if (m_done || !stmt)
        return false;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        readColumns(row);
        return true;
    }
    m_done = true;
    if (rc != SQLITE_DONE)
        setStatementError(QStringLiteral("Unable to fetch the row"), QSqlError::StatementError, rc);
    // Release the read lock as soon as the rows are through.
    sqlite3_reset(stmt);
    return false;
}

bool SqliteCipherResult::fetchNext()
{
    if (!isActive() || !isSelect() || at() == QSql::AfterLastRow)
        return false;
    if (isForwardOnly()) {
        Row row;
        if (!readNextRow(row))
            return false;
        m_current = std::move(row);
        setAt(at() + 1);
        return true;
    }
    return fetch(at() + 1);
}

bool SqliteCipherResult::fetch(int index)
{
    if (!isActive() || !isSelect() || index < 0)
        return false;
    if (isForwardOnly()) {
        // Passed rows are not kept in forward-only mode, so going back fails; asking for the
        // current index succeeds without a step.
        if (index < at())
            return false;
        while (at() < index) {
            if (!fetchNext())
                return false;
        }
        return true;
    }
    // Reads only what the cache lacks: with 2 rows cached, fetch(4) steps three more. If the rows
    // run out first, those read stay cached and the position does not move.
    while (m_rows.size() <= index) {
        Row row;
        if (!readNextRow(row))
            break;
        m_rows.append(std::move(row));
    }
    if (index >= m_rows.size())
        return false;
    setAt(index);
    return true;
}

bool SqliteCipherResult::fetchFirst()
{
    if (isForwardOnly()) {
        if (at() == 0)
            return true;
        if (at() != QSql::BeforeFirstRow)
            return false;
        return fetchNext();
    }
    return fetch(0);
}

bool SqliteCipherResult::fetchLast()
{
    if (!isActive() || !isSelect())
        return false;
    if (isForwardOnly()) {
        if (at() == QSql::AfterLastRow)
            return false;
        bool moved = false;
        Row row;
        int index = at();
        while (readNextRow(row)) {
            m_current = std::move(row);
            row = Row();
            ++index;
            moved = true;
        }
        if (moved)
            setAt(index);
        // Still true when no further row came but the position was already on one, which is then
        // the last.
        return at() >= 0;
    }
    Row row;
    while (readNextRow(row))
        m_rows.append(std::move(row));
    if (m_rows.isEmpty())
        return false;
    setAt(m_rows.size() - 1);
    return true;
}

bool SqliteCipherResult::fetchPrevious()
{
    if (isForwardOnly())
        return false;
    return fetch(at() - 1);
}

// The before-first and after-last positions are negative and give null. The pointer goes into the
// row cache, so use it before fetching more rows.
const SqliteCipherResult::Row *SqliteCipherResult::currentRow() const
{
    if (at() < 0)
        return nullptr;
    if (isForwardOnly())
        return &m_current;
    if (at() >= m_rows.size())
        return nullptr;
    return &m_rows.at(at());
}

QVariant SqliteCipherResult::data(int index)
{
    const Row *row = currentRow();
    if (!row || index < 0 || index >= row->size())
        return QVariant();
    return row->at(index);
}

bool SqliteCipherResult::isNull(int index)
{
    const Row *row = currentRow();
    if (!row || index < 0 || index >= row->size())
        return true;
    return row->at(index).isNull();
}

int SqliteCipherResult::size()
{
    // SQLite does not know the number of rows before stepping through them; -1 tells Qt it is
    // unknown.
    return -1;
}

int SqliteCipherResult::numRowsAffected()
{
    return isSelect() ? -1 : rowsAffected;
}

QVariant SqliteCipherResult::lastInsertId() const
{
    return m_lastInsertId;
}

QSqlRecord SqliteCipherResult::record() const
{
    if (!isActive() || !isSelect())
        return QSqlRecord();
    return m_record;
}

// Resetting ends the read while keeping the statement prepared for another exec(). Rows already
// cached stay readable, but no further ones can be fetched.
void SqliteCipherResult::detachFromResultSet()
{
    if (stmt)
        sqlite3_reset(stmt);
    lookahead.clear();
    hasLookahead = false;
    m_done = true;
}
