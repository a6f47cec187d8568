/*
 * Fetches the start of a text column row by row: a TextStartReader is tried first, and a row it
 * yields nothing for falls back to a select. Starts gather in a map by rowid, and the first failed
 * select gives up the whole result.
 */
#include "store/listedtext.h"

#include "platform/textstartreader.h"
#include "store/appconfig.h"
#include "store/recorddatabase.h"

#include <QSqlQuery>

RecordRead<QHash<qint64, QString>> readListedTextStarts(const char *table, const char *column,
                                                        const QVector<qint64> &rowids)
{
    using Starts = QHash<qint64, QString>;
    Starts starts;
    // Comes before the open, so an empty list succeeds even when the record file cannot be opened.
    if (rowids.isEmpty())
        return RecordRead<Starts>::of(starts);
    const RecordWrite opened = tryOpenRecordDatabase();
    if (!opened)
        return RecordRead<Starts>::unreadable(opened);
    TextStartReader reader(AppConfig::database, table, column);
    const QString plainRead = QStringLiteral("select substr(%1, 1, ?) from %2 where rowid = ?")
                                  .arg(QLatin1String(column), QLatin1String(table));
    for (qint64 rowid : rowids) {
        // A rowid already found is not read again: 7, 9, 7 costs two reads when both rows exist.
        if (starts.contains(rowid))
            continue;
        if (std::optional<QString> start = reader.read(rowid, maxListedTextChars)) {
            starts.insert(rowid, std::move(*start));
            continue;
        }
        // NULL, a number, or a file the reader cannot take: the plain way.
        const RecordReadOutcome read =
            readFirstRecordRow(plainRead, {maxListedTextChars, rowid},
                               [&starts, rowid](const QSqlQuery &query) {
                                   const QVariant value = query.value(0);
                                   starts.insert(rowid, value.isNull() ? QString() : value.toString());
                               });
        // A missing row is no failure.
        if (read.failed())
            return RecordRead<Starts>::unreadable(read.failure);
    }
    return RecordRead<Starts>::of(starts);
}
