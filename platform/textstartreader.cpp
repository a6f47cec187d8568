#include "platform/textstartreader.h"

#include "platform/sqlitecipherdriver.h"

#include <QSqlDatabase>

#include <sqlite3.h>

namespace {

bool storesUtf8(sqlite3 *db)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA encoding", -1, &statement, nullptr) != SQLITE_OK)
        return false;
    bool utf8 = false;
    if (sqlite3_step(statement) == SQLITE_ROW) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
        utf8 = text && qstrcmp(text, "UTF-8") == 0;
    }
    sqlite3_finalize(statement);
    return utf8;
}

} // namespace

TextStartReader::TextStartReader(const QSqlDatabase &db, const char *table, const char *column)
    : table(table)
    , column(column)
{
    const auto *driver = qobject_cast<const SqliteCipherDriver *>(db.driver());
    if (driver && db.isOpen() && driver->connection() && storesUtf8(driver->connection()))
        this->db = driver->connection();
}

TextStartReader::~TextStartReader()
{
    if (blob)
        sqlite3_blob_close(blob);
}

std::optional<QString> TextStartReader::read(qint64 rowid, int maxChars)
{
    if (!db || maxChars <= 0)
        return std::nullopt;
    // One handle moved from row to row; a failed move leaves it unusable.
    int rc = SQLITE_ERROR;
    if (blob) {
        rc = sqlite3_blob_reopen(blob, rowid);
        if (rc != SQLITE_OK) {
            sqlite3_blob_close(blob);
            blob = nullptr;
        }
    }
    if (!blob) {
        rc = sqlite3_blob_open(db, "main", table.constData(), column.constData(), rowid, 0, &blob);
        if (rc != SQLITE_OK) {
            // NULL and numbers have no bytes to read this way.
            if (blob)
                sqlite3_blob_close(blob);
            blob = nullptr;
            return std::nullopt;
        }
    }
    const int size = sqlite3_blob_bytes(blob);
    // Three bytes a character covers every character of the BMP.
    const int wanted = maxChars > size / 3 ? size : maxChars * 3;
    QByteArray bytes(wanted, Qt::Uninitialized);
    if (wanted > 0 && sqlite3_blob_read(blob, bytes.data(), wanted, 0) != SQLITE_OK) {
        sqlite3_blob_close(blob);
        blob = nullptr;
        return std::nullopt;
    }
    // With the length: a NUL byte inside the value is text like any other,
    // as the plain read gives it.
    QString text = wanted < size ? decodeCutUtf8(bytes) : QString::fromUtf8(bytes.constData(), bytes.size());
    if (text.size() > maxChars)
        text.truncate(text.at(maxChars - 1).isHighSurrogate() ? maxChars - 1 : maxChars);
    return text;
}

QString TextStartReader::decodeCutUtf8(const QByteArray &bytes)
{
    // Step back over the continuation bytes to the last lead byte; keep its
    // character only when all of its bytes are there.
    int end = bytes.size();
    int lead = end - 1;
    while (lead >= 0 && lead > end - 4 && (uchar(bytes.at(lead)) & 0xC0) == 0x80)
        --lead;
    if (lead >= 0) {
        const uchar first = uchar(bytes.at(lead));
        const int length = first < 0x80 ? 1 : (first >> 5) == 0x6 ? 2 : (first >> 4) == 0xE ? 3 : 4;
        if (end - lead < length)
            end = lead;
    }
    return QString::fromUtf8(bytes.constData(), end);
}
