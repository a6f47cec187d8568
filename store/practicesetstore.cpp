/*
 * Reads and writes practice sets and the set-wide figures of their questions, for whichever
 * section's tables the caller passes in. Table names are put into the SQL text with arg(), because
 * a placeholder cannot stand for a table, while ids and marks are bound as values. Reads collect
 * into a local variable through a row callback and then wrap it with the outcome, so a failed read
 * is told apart from an empty one. A redo touches both the set table and the question table and
 * therefore runs in one transaction.
 */
#include "store/practicesetstore.h"

#include "store/appconfig.h"
#include "store/listedtext.h"
#include "store/practicefigures.h"
#include "store/questionstore.h"
#include "store/recorddatabase.h"
#include "store/recordreadtransaction.h"
#include "store/recordtransaction.h"
#include "store/storeutil.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// `record`: the query's columns (the same for every row).
PracticeSetRow readSet(const QSqlQuery &query, const QSqlRecord &record)
{
    // A query that leaves out TestName, as the one in listSets does, has its names filled in
    // afterwards.
    PracticeSetRow row;
    row.testId = StoreUtil::intValue(query, record, "TestId");
    row.testName = StoreUtil::textValue(query, record, "TestName");
    row.status = StoreUtil::textValue(query, record, "Status");
    return row;
}

QString shownMark()
{
    // The exact text stored in Answered for a shown question; lastShownQuestion compares against
    // it, so a changed text would no longer match rows already stored.
    return QStringLiteral("已做");
}

QString questionTable(const PracticeTables &tables)
{
    return questionTableName(tables.questionTable);
}

RecordWrite updateSetStatus(const PracticeTables &tables, int testId, const QString &status)
{
    return updateRecordColumns(tables.setTable, "TestId", testId, {{QStringLiteral("Status"), status}},
                               {QStringLiteral("Status")});
}

// The practice list's counts of the sets `where` selects (all when empty),
// in one statement, as the paper list's.
RecordRead<PaperTally> tallyQuestions(const PracticeTables &tables, const QString &where,
                                      const QVariantList &values)
{
    const QString sql = figureRowCountSql(questionTable(tables), where) + QStringLiteral(" union all ")
                        + figureProgressSql(questionTable(tables), where);
    PaperTally tally;
    // The condition stands in both halves of the union, so its values are bound twice: {7} becomes
    // {7, 7}.
    const RecordWrite read = readRecordRows(sql, values + values, [&tally](const QSqlQuery &query) {
        PaperCounts counts;
        counts.total = query.value(1).toInt();
        counts.answered = query.value(2).toInt();
        counts.correct = query.value(3).toInt();
        // A set can come back once from each half, and the tally adds such rows up. Rows of (7,
        // 10, 0, 0) and (7, 0, 4, 3), for example, would give set 7 a total of 10, 4 answered and
        // 3 correct. Both halves must keep the column order id, total, answered, correct.
        addPracticeCounts(tally, query.value(0).toInt(), counts);
    });
    return read ? RecordRead<PaperTally>::of(tally) : RecordRead<PaperTally>::unreadable(read);
}

} // namespace

namespace PracticeSetStore {

RecordRead<QVector<PracticeSetRow>> listSets(const PracticeTables &tables)
{
    QVector<PracticeSetRow> sets;
    // The rows and the starts of their names in one transaction: a file
    // taken between them would leave rows without names.
    const RecordWrite read = readRecordsTogether([&sets, &tables]() -> RecordWrite {
        // Runs parallel to sets: rowids.at(i) belongs to sets[i], so both must grow together for
        // each row.
        QVector<qint64> rowids;
        const RecordWrite rows =
            readRecordRows(QStringLiteral("select rowid, TestId, Status from %1 order by rowid")
                               .arg(tables.setTable),
                           {}, [&sets, &rowids, record = QSqlRecord()](const QSqlQuery &query) mutable {
                               // Taken once: every row has the same columns.
                               if (record.isEmpty())
                                   record = query.record();
                               sets << readSet(query, record);
                               // rowid is read by position and has to stay the first column of the
                               // select.
                               rowids << query.value(0).toLongLong();
                           });
        if (!rows)
            return rows;
        // Names are looked up by rowid, not TestId, so two sets that share a TestId still get
        // their own names. The Latin-1 bytes are a temporary that lives until the end of this
        // statement, so the pointer is valid during the call alone.
        const RecordRead<QHash<qint64, QString>> names =
            readListedTextStarts(tables.setTable.toLatin1().constData(), "TestName", rowids);
        if (names.failed())
            return names.failure;
        // A rowid without an entry in the hash gives an empty name.
        for (int i = 0; i < sets.size(); ++i)
            sets[i].testName = names->value(rowids.at(i));
        return RecordWrite::success();
    });
    // Sets may already be partly filled when a later step fails; they are dropped here and the
    // failure is returned alone.
    if (!read)
        return RecordRead<QVector<PracticeSetRow>>::unreadable(read);
    return RecordRead<QVector<PracticeSetRow>>::of(sets);
}

RecordRead<PracticeSetRow> loadSet(const PracticeTables &tables, int testId)
{
    PracticeSetRow set;
    const RecordReadOutcome read =
        readFirstRecordRow(QStringLiteral("select TestId, TestName, Status from %1 where TestId = ? "
                                          "order by rowid limit 1")
                               .arg(tables.setTable),
                           {testId},
                           [&set](const QSqlQuery &query) { set = readSet(query, query.record()); });
    // The outcome of the read decides between found, missing and failed; without a row, set still
    // holds its defaults.
    return RecordRead<PracticeSetRow>(read, set);
}

RecordRead<PaperTally> tallySets(const PracticeTables &tables)
{
    return tallyQuestions(tables, QString(), {});
}

RecordRead<PaperCounts> tallySet(const PracticeTables &tables, int testId)
{
    const RecordRead<PaperTally> tally = tallyQuestions(tables, QStringLiteral("TestId = ?"), {testId});
    if (tally.failed())
        return RecordRead<PaperCounts>::unreadable(tally.failure);
    // A set without question rows has no entry in the tally, and value() then gives counts of
    // zero. An id of 0 or below ends the same way, because addPracticeCounts leaves it out.
    return RecordRead<PaperCounts>::of(tally->value(testId));
}

RecordRead<int> lastShownQuestion(const PracticeTables &tables, int testId)
{
    int number = 0;
    // Descending rowid with a limit of 1 picks the shown row stored last, which need not have the
    // highest Q_number. If rows with Q_number 5, 9 and 6 were stored in that order and all shown,
    // the result is 6.
    const RecordReadOutcome read =
        readFirstRecordRow(QStringLiteral("select Q_number from %1 where TestId = ? and Answered = ? "
                                          "order by rowid desc limit 1")
                               .arg(questionTable(tables)),
                           {testId, shownMark()},
                           [&number](const QSqlQuery &query) { number = query.value(0).toInt(); });
    return RecordRead<int>(read, number);
}

RecordRead<int> questionCount(const PracticeTables &tables, int testId)
{
    int count = 0;
    const RecordReadOutcome read =
        readFirstRecordRow(QStringLiteral("select count(*) from %1 where TestId = ?")
                               .arg(questionTable(tables)),
                           {testId}, [&count](const QSqlQuery &query) { count = query.value(0).toInt(); });
    // An ungrouped count(*) returns a row even when nothing matches, so a set without questions is
    // found with 0, not missing.
    return read.failed() ? RecordRead<int>(read) : RecordRead<int>::of(count);
}

RecordWrite markSetFinished(const PracticeTables &tables, int testId)
{
    return updateSetStatus(tables, testId, QStringLiteral("完成"));
}

RecordWrite resetSetForRedo(const PracticeTables &tables, int testId)
{
    const QString empty;
    // The status goes first, and its failure ends the work before any question is touched. A
    // failure of either update is handed to the transaction as its result, which keeps a set from
    // being reopened with its old answers still in place.
    return runInRecordTransaction([&] {
        const RecordWrite status = updateSetStatus(tables, testId, empty);
        if (!status)
            return status;
        return QuestionStore::updateQuestionsOfTest(tables.questionTable, testId,
                                                    {{QStringLiteral("PersonalAnswer"), empty},
                                                     {QStringLiteral("Answered"), empty},
                                                     {QStringLiteral("Time"), empty}});
    });
}

} // namespace PracticeSetStore
