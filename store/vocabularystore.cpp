#include "store/vocabularystore.h"

#include "platform/textstartreader.h"
#include "store/appconfig.h"
#include "store/recorddatabase.h"
#include "store/recorddatabaseerror.h"
#include "store/recordreadtransaction.h"
#include "store/recordtransaction.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace VocabularyStore {

namespace {

const QString deletedMark = QStringLiteral("已删除");
const QString masteredMark = QStringLiteral("已掌握");
const QString ownCategory = QStringLiteral("自定义");

// Table names only from this fixed map.
QString tableOf(Book book)
{
    return book == Book::Words ? QStringLiteral("Dictionary_Us") : QStringLiteral("Juziben");
}

QString builtInCategory(Book book)
{
    return book == Book::Words ? QStringLiteral("ZEP词汇") : QStringLiteral("ZEP句子");
}

// Empty text is stored as an empty string, never as NULL.
QString notNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

quint64 changeCounts[2] = {0, 0}; // by Book; GUI thread only

void noteBookChange(Book book)
{
    ++changeCounts[book == Book::Words ? 0 : 1];
}

bool isCapitalLetter(const QString &filter)
{
    return filter.size() == 1 && filter.at(0) >= QLatin1Char('A') && filter.at(0) <= QLatin1Char('Z');
}

struct ListedRow
{
    qint64 rowid;
    bool own;
    BookEntry entry;
};

// Fails when a meaning could not be read: a row is not listed without it.
RecordWrite readMeaningStarts(QVector<ListedRow> &rows)
{
    const RecordWrite opened = tryOpenRecordDatabase();
    if (!opened)
        return opened;
    TextStartReader reader(AppConfig::database, "Dictionary_Us", "Paraphrasing");
    for (ListedRow &row : rows) {
        if (std::optional<QString> start = reader.read(row.rowid, maxListedParaphrasingChars)) {
            row.entry.paraphrasing = std::move(*start);
            continue;
        }
        // NULL, a number, or a file this reader cannot take: the plain way
        // (a row gone since keeps no meaning).
        const RecordReadOutcome read =
            readFirstRecordRow(QStringLiteral(
                                   "SELECT substr(Paraphrasing, 1, ?) FROM Dictionary_Us WHERE rowid = ?"),
                               {maxListedParaphrasingChars, row.rowid}, [&row](const QSqlQuery &query) {
                                   row.entry.paraphrasing = query.value(0).toString();
                               });
        if (read.failed())
            return read.failure;
    }
    return RecordWrite::success();
}

} // namespace

QVector<BookEntry> readBookList(Book book, const QString &filter, bool *ok)
{
    // The category comes back as a flag (the WHERE admits only the two).
    // Name and the flag come from the book's covering index alone: Fenlei
    // and Shanchu are stored after the meaning, and reaching them through a
    // megabyte's meaning would read the whole of it. The word book then reads
    // only the start of each meaning; the sentence book never shows one.
    const bool words = book == Book::Words;
    QString sql = QStringLiteral("SELECT rowid, Name, Fenlei = ? FROM ") + tableOf(book)
                  + QStringLiteral(" WHERE Fenlei IN (?, ?)");
    QVariantList values{ownCategory, ownCategory, builtInCategory(book)};
    if (words) {
        sql += QStringLiteral(" AND Shanchu IS NOT ?");
        values << deletedMark;
    }
    if (isCapitalLetter(filter)) {
        sql += QStringLiteral(" AND (substr(Name, 1, 1) = ? OR substr(Name, 1, 1) = ?)");
        values << filter << filter.toLower();
    }

    QVector<ListedRow> rows;
    const QString builtInName = builtInCategory(book);
    // The rows and their meanings in one transaction: a file taken between
    // them would leave rows without meanings.
    const bool read = bool(readRecordsTogether([&]() -> RecordWrite {
        const RecordWrite listed = readRecordRows(sql, values, [&](const QSqlQuery &query) {
            const bool mine = query.value(2).toInt() == 1;
            rows.append({query.value(0).toLongLong(), mine,
                         BookEntry{query.value(1).toString(), QString(), mine ? ownCategory : builtInName}});
        });
        if (!listed)
            return listed;
        // Stored order, as the index gives its rows by category; the
        // meanings are then read along the table, not across it.
        std::sort(rows.begin(), rows.end(),
                  [](const ListedRow &a, const ListedRow &b) { return a.rowid < b.rowid; });
        return words ? readMeaningStarts(rows) : listed;
    }));
    if (ok)
        *ok = read;
    if (!read)
        return {};
    // The candidate's own entries newest first, then the built-in ones.
    QVector<BookEntry> listed;
    listed.reserve(rows.size());
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        if (row->own)
            listed.append(std::move(row->entry));
    }
    for (ListedRow &row : rows) {
        if (!row.own)
            listed.append(std::move(row.entry));
    }
    return listed;
}

AddResult addBookEntry(Book book, const QString &storedName, const QString &paraphrasing,
                       const QString &phonetic, RecordWrite *failure)
{
    RecordWrite unused;
    RecordWrite &write = failure ? *failure : unused;
    write = tryOpenRecordDatabase();
    if (!write)
        return AddResult::NotOpen;
    const QString table = tableOf(book);
    AddResult result = AddResult::Failed;
    // The look for the name, the count and the insert in one transaction,
    // so that nothing comes in between.
    write = runInRecordTransaction([&]() -> RecordWrite {
        QSqlQuery query(AppConfig::database);
        RecordWrite read = runRecordQuery(query,
                                          QStringLiteral("SELECT 1 FROM ") + table
                                              + QStringLiteral(" WHERE Name = ? LIMIT 1"),
                                          {storedName});
        if (!read)
            return read;
        if (query.next()) {
            result = AddResult::Present;
            return RecordWrite::success();
        }
        read = runRecordQuery(query, QStringLiteral("SELECT count(*) FROM ") + table);
        if (!read)
            return read;
        if (!query.next())
            return RecordWrite::failed(RecordFailure::Other); // an empty count
        const int id = query.value(0).toInt() + 1;
        query.finish();
        const RecordWrite inserted =
            book == Book::Words
                ? runRecordWrite(table, "Name", storedName,
                                 QStringLiteral("INSERT INTO Dictionary_Us "
                                                "(Id,Name,Phonetic,Paraphrasing,Fenlei,Shanchu) "
                                                "VALUES (?,?,?,?,?,?)"),
                                 {id, notNull(storedName), notNull(phonetic), notNull(paraphrasing),
                                  ownCategory, QStringLiteral("")})
                : runRecordWrite(
                    table, "Name", storedName,
                    QStringLiteral(
                        "INSERT INTO Juziben (Id,Name,Phonetic,Paraphrasing,Fenlei) VALUES (?,?,?,?,?)"),
                    {id, notNull(storedName), notNull(phonetic), notNull(paraphrasing), ownCategory});
        if (inserted)
            result = AddResult::Added;
        return inserted;
    });
    if (!write)
        return AddResult::Failed;
    if (result == AddResult::Added) {
        noteBookChange(book);
        if (book == Book::Sentences)
            qDebug() << "inserted!";
    }
    return result;
}

RecordWrite deleteBookEntries(Book book, const QString &storedName)
{
    const QString table = tableOf(book);
    const RecordWrite deleted =
        runRecordWrite(table, "Name", storedName,
                       QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE Name = ?"),
                       {storedName});
    if (deleted)
        noteBookChange(book);
    return deleted;
}

quint64 bookChanges(Book book)
{
    return changeCounts[book == Book::Words ? 0 : 1];
}

bool readDrillList(DrillList *list)
{
    *list = DrillList();
    return bool(readRecordRows(
        QStringLiteral(
            "SELECT Name, Paraphrasing, Biaoji FROM Dictionary WHERE Shanchu IS NOT ? ORDER BY rowid"),
        {deletedMark}, [list](const QSqlQuery &query) {
            ++list->totalCount;
            if (query.value(2).toString() == masteredMark)
                return;
            list->words << query.value(0).toString();
            list->paraphrases << query.value(1).toString();
        }));
}

RecordWrite setDrillMark(const QString &name, bool mastered)
{
    return updateRecordColumns(QStringLiteral("Dictionary"), "Name", notNull(name),
                               {{QStringLiteral("Biaoji"), mastered ? masteredMark : QStringLiteral("")}},
                               {QStringLiteral("Biaoji")});
}

} // namespace VocabularyStore
