#include "store/vocabularystore.h"

#include "store/appconfig.h"
#include "store/recorddatabase.h"
#include "store/recorddatabaseerror.h"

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

} // namespace

QVector<BookEntry> readBookList(Book book, const QString &filter, bool *ok)
{
    // The category comes back as a flag (the WHERE admits only the two), and
    // the sentence book, which never shows a translation, reads none: a
    // list of 50,000 rows turns fewer texts into strings.
    const bool words = book == Book::Words;
    QString sql = QStringLiteral("SELECT Name, Fenlei = ?")
                  + (words ? QStringLiteral(", substr(Paraphrasing, 1, ?)") : QString())
                  + QStringLiteral(" FROM ") + tableOf(book) + QStringLiteral(" WHERE Fenlei IN (?, ?)");
    QVariantList values{ownCategory};
    if (words)
        values << maxListedParaphrasingChars;
    values << ownCategory << builtInCategory(book);
    if (words) {
        sql += QStringLiteral(" AND Shanchu IS NOT ?");
        values << deletedMark;
    }
    if (isCapitalLetter(filter)) {
        sql += QStringLiteral(" AND (substr(Name, 1, 1) = ? OR substr(Name, 1, 1) = ?)");
        values << filter << filter.toLower();
    }
    sql += QStringLiteral(" ORDER BY rowid");

    QVector<BookEntry> own;
    QVector<BookEntry> builtIn;
    const QString builtInName = builtInCategory(book);
    const bool read = readRecordRows(sql, values, [&](const QSqlQuery &query) {
        const bool mine = query.value(1).toInt() == 1;
        BookEntry entry{query.value(0).toString(), words ? query.value(2).toString() : QString(),
                        mine ? ownCategory : builtInName};
        (mine ? own : builtIn).append(std::move(entry));
    });
    if (ok)
        *ok = read;
    if (!read)
        return {};
    // The candidate's own entries newest first.
    std::reverse(own.begin(), own.end());
    own.reserve(own.size() + builtIn.size());
    for (BookEntry &entry : builtIn)
        own.append(std::move(entry));
    return own;
}

AddResult addBookEntry(Book book, const QString &storedName, const QString &paraphrasing,
                       const QString &phonetic, RecordWrite *failure)
{
    RecordWrite unused;
    RecordWrite &write = failure ? *failure : unused;
    write = tryOpenRecordDatabase();
    if (!write)
        return AddResult::NotOpen;
    QSqlDatabase db = AppConfig::database;
    if (!db.transaction()) {
        qDebug() << "sql_query.lastError()";
        write = RecordWrite::fromSqlError(db.lastError());
        return AddResult::Failed;
    }
    const QString table = tableOf(book);
    AddResult result = AddResult::Failed;
    QSqlQuery query(db);
    write =
        runRecordQuery(query,
                       QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" WHERE Name = ? LIMIT 1"),
                       {storedName});
    if (write) {
        if (query.next()) {
            result = AddResult::Present;
        } else if ((write = runRecordQuery(query, QStringLiteral("SELECT count(*) FROM ") + table))
                   && query.next()) {
            const int id = query.value(0).toInt() + 1;
            QSqlQuery insert(db);
            RecordWrite &inserted = write;
            if (book == Book::Words) {
                inserted = runRecordQuery(
                    insert,
                    QStringLiteral("INSERT INTO Dictionary_Us (Id,Name,Phonetic,Paraphrasing,Fenlei,Shanchu) "
                                   "VALUES (?,?,?,?,?,?)"),
                    {id, notNull(storedName), notNull(phonetic), notNull(paraphrasing), ownCategory,
                     QStringLiteral("")});
            } else {
                inserted = runRecordQuery(
                    insert,
                    QStringLiteral(
                        "INSERT INTO Juziben (Id,Name,Phonetic,Paraphrasing,Fenlei) VALUES (?,?,?,?,?)"),
                    {id, notNull(storedName), notNull(phonetic), notNull(paraphrasing), ownCategory});
            }
            if (inserted)
                result = AddResult::Added;
        }
    }
    query.finish();
    if (result == AddResult::Failed && write)
        write = RecordWrite::failed(RecordFailure::Other); // an empty count
    if (result == AddResult::Added) {
        if (!db.commit()) {
            qDebug() << "sql_query.lastError()";
            write = RecordWrite::fromSqlError(db.lastError());
            db.rollback();
            return AddResult::Failed;
        }
        noteBookChange(book);
        if (book == Book::Sentences)
            qDebug() << "inserted!";
        return result;
    }
    db.rollback();
    return result;
}

RecordWrite deleteBookEntries(Book book, const QString &storedName)
{
    const RecordWrite opened = tryOpenRecordDatabase();
    if (!opened)
        return opened;
    QSqlQuery query(AppConfig::database);
    const RecordWrite deleted =
        runRecordQuery(query,
                       QStringLiteral("DELETE FROM ") + tableOf(book) + QStringLiteral(" WHERE Name = ?"),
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
    return readRecordRows(
        QStringLiteral(
            "SELECT Name, Paraphrasing, Biaoji FROM Dictionary WHERE Shanchu IS NOT ? ORDER BY rowid"),
        {deletedMark}, [list](const QSqlQuery &query) {
            ++list->totalCount;
            if (query.value(2).toString() == masteredMark)
                return;
            list->words << query.value(0).toString();
            list->paraphrases << query.value(1).toString();
        });
}

RecordWrite setDrillMark(const QString &name, bool mastered)
{
    const RecordWrite opened = tryOpenRecordDatabase();
    if (!opened)
        return opened;
    QSqlQuery query(AppConfig::database);
    return runRecordQuery(query, QStringLiteral("UPDATE Dictionary SET Biaoji = ? WHERE Name = ?"),
                          {mastered ? masteredMark : QStringLiteral(""), notNull(name)});
}

} // namespace VocabularyStore
