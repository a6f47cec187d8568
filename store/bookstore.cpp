#include "store/bookstore.h"

#include "store/answercheck.h"
#include "store/listedtext.h"
#include "store/recorddatabase.h"
#include "store/recordreadtransaction.h"
#include "store/recordschema.h"
#include "store/recordtransaction.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <utility>

namespace {

const QString collectedMark = QStringLiteral("收藏");

// The set table beside each question table (fixed names only).
QString setTableName(QuestionTable table)
{
    switch (table) {
    case QuestionTable::Mock: return QStringLiteral("Test");
    case QuestionTable::PracticeReading: return QStringLiteral("Practice_R");
    case QuestionTable::PracticeWriting: return QStringLiteral("Practice_W");
    case QuestionTable::PracticeMath: break;
    }
    return QStringLiteral("Practice_M");
}

QString markColumn(BookKind kind)
{
    return kind == BookKind::Wrong ? QStringLiteral("Wrong") : QStringLiteral("Collect");
}

QString text(const QSqlQuery &query, int column)
{
    const QVariant value = query.value(column);
    return value.isNull() ? QString() : value.toString();
}

} // namespace

bool isListedInBook(BookKind kind, const QString &wrong, const QString &collect,
                    const QString &personalAnswer, const QString &trueAnswer)
{
    if (kind == BookKind::Collect)
        return collect == collectedMark;
    return !wrong.isEmpty() && !isAnswerCorrect(personalAnswer, trueAnswer);
}

QString bookRowTitle(const QString &setName, int qNumber)
{
    return setName + QStringLiteral("  第") + QString::number(qNumber) + QStringLiteral("题");
}

bool practiceTableForSection(const QString &section, QuestionTable *table)
{
    QuestionTable found;
    if (section == QLatin1String("Reading"))
        found = QuestionTable::PracticeReading;
    else if (section == QLatin1String("Writing and Language"))
        found = QuestionTable::PracticeWriting;
    else if (section == QLatin1String("Math _NoCalculator") || section == QLatin1String("Math _Calculator")
             || section == QLatin1String("Math"))
        found = QuestionTable::PracticeMath;
    else
        return false;
    if (table)
        *table = found;
    return true;
}

namespace BookStore {

RecordRead<QVector<BookEntry>> listBook(QuestionTable table, BookKind kind)
{
    // The marked rows come from the book's partial index alone (see
    // RecordSchema), which holds every column read here and is used for the
    // same condition only, so no row's texts are read. The wrong-answer
    // book's judgement is isAnswerCorrect's, in SQL. Asked for stored order,
    // SQLite would walk the whole table instead: the rows are put in stored
    // order here. The set's own row is found by its id on the set table's
    // index; its name is read once per set, and only its start.
    const bool wrongBook = kind == BookKind::Wrong;
    const QString listed =
        wrongBook ? RecordSchema::wrongBookRows() + QStringLiteral(" and not ")
                        + answerCorrectSql(QStringLiteral("c.PersonalAnswer"), QStringLiteral("c.TrueAnswer"))
                  : RecordSchema::collectBookRows();
    const QString setTable = setTableName(table);
    const QString sql =
        QStringLiteral(
            "select c.rowid, c.AnswerId, c.TestId, c.Q_number, c.QuestionKind, c.QuestionType, %3, "
            "(select s.rowid from %2 s where s.TestId = c.TestId order by s.rowid limit 1) "
            "from %1 c where %4")
            .arg(questionTableName(table), setTable,
                 wrongBook ? QStringLiteral("c.Wrong") : QStringLiteral("''"), listed);

    struct ReadRow
    {
        qint64 rowid;
        qint64 setRowid; // -1: no set has the row's id
        BookEntry entry;
    };
    QVector<ReadRow> read;
    RecordRead<QHash<qint64, QString>> names;
    // The rows and their names in one transaction: a file taken between
    // them would leave rows without names.
    const RecordWrite rowsRead = readRecordsTogether([&]() -> RecordWrite {
        QVector<qint64> setRowids;
        const RecordWrite rows = readRecordRows(sql, {}, [&read, &setRowids](const QSqlQuery &query) {
            BookEntry entry;
            entry.answerId = query.value(1).toInt();
            entry.testId = query.value(2).toInt();
            entry.qNumber = query.value(3).toInt();
            entry.questionKind = text(query, 4);
            entry.questionType = text(query, 5);
            entry.wrong = text(query, 6);
            const QVariant set = query.value(7);
            const qint64 setRowid = set.isNull() ? -1 : set.toLongLong();
            if (setRowid >= 0)
                setRowids.append(setRowid);
            read.append({query.value(0).toLongLong(), setRowid, std::move(entry)});
        });
        if (!rows)
            return rows;
        names = readListedTextStarts(setTable.toLatin1().constData(), "TestName", setRowids);
        return names.failure;
    });
    if (!rowsRead)
        return RecordRead<QVector<BookEntry>>::unreadable(rowsRead);
    std::sort(read.begin(), read.end(), [](const ReadRow &a, const ReadRow &b) { return a.rowid < b.rowid; });
    QVector<BookEntry> entries;
    entries.reserve(read.size());
    for (ReadRow &row : read) {
        row.entry.setName = names->value(row.setRowid);
        entries.append(std::move(row.entry));
    }
    return RecordRead<QVector<BookEntry>>::of(entries);
}

RecordRead<QString> loadSetName(QuestionTable table, int testId)
{
    QString name;
    const RecordReadOutcome read =
        readFirstRecordRow(QStringLiteral("select TestName from %1 where TestId = ? order by rowid limit 1")
                               .arg(setTableName(table)),
                           {testId}, [&name](const QSqlQuery &query) { name = text(query, 0); });
    return read.failed() ? RecordRead<QString>(read) : RecordRead<QString>::of(name);
}

RecordWrite clearMarks(QuestionTable table, BookKind kind, const QVector<int> &answerIds)
{
    const QVariantMap cleared{{markColumn(kind), QString()}};
    return runInRecordTransaction([&] {
        for (int answerId : answerIds) {
            const RecordWrite write = QuestionStore::updateQuestion(table, answerId, cleared);
            if (!write)
                return write;
        }
        return RecordWrite::success();
    });
}

} // namespace BookStore
