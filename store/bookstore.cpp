#include "store/bookstore.h"

#include "store/answercheck.h"
#include "store/recorddatabase.h"
#include "store/recordtransaction.h"

#include <QSqlQuery>
#include <QVariant>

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

QVector<BookEntry> listBook(QuestionTable table, BookKind kind)
{
    // A range on Wrong and an equality on Collect: both served by their
    // indexes, so only marked rows are read. The name comes from the set's
    // own row, looked up by its id.
    const QString marked =
        kind == BookKind::Wrong ? QStringLiteral("c.Wrong > ''") : QStringLiteral("c.Collect = ?");
    const QString sql =
        QStringLiteral("select c.AnswerId, c.TestId, c.Q_number, c.QuestionKind, c.QuestionType, "
                       "c.Wrong, c.Collect, c.PersonalAnswer, c.TrueAnswer, "
                       "(select s.TestName from %2 s where s.TestId = c.TestId order by s.rowid limit 1) "
                       "from %1 c where %3 order by c.rowid")
            .arg(questionTableName(table), setTableName(table), marked);
    const QVariantList values = kind == BookKind::Wrong ? QVariantList() : QVariantList{collectedMark};

    QVector<BookEntry> entries;
    readRecordRows(sql, values, [&entries, kind](const QSqlQuery &query) {
        if (!isListedInBook(kind, text(query, 5), text(query, 6), text(query, 7), text(query, 8)))
            return;
        BookEntry entry;
        entry.answerId = query.value(0).toInt();
        entry.testId = query.value(1).toInt();
        entry.qNumber = query.value(2).toInt();
        entry.questionKind = text(query, 3);
        entry.questionType = text(query, 4);
        entry.wrong = text(query, 5);
        entry.setName = text(query, 9);
        entries << entry;
    });
    return entries;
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
