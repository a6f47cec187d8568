#include "store/paperstore.h"

#include "store/answercheck.h"
#include "store/appconfig.h"
#include "store/questionstore.h"
#include "store/recorddatabase.h"
#include "store/recordtransaction.h"
#include "store/storeutil.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// `record`: the query's columns (the same for every row).
PaperRow readPaper(const QSqlQuery &query, const QSqlRecord &record)
{
    PaperRow row;
    row.testId = StoreUtil::intValue(query, record, "TestId");
    row.testName = StoreUtil::textValue(query, record, "TestName");
    row.testKind = StoreUtil::textValue(query, record, "TestKind");
    row.score = StoreUtil::textValue(query, record, "Score");
    row.testDate = StoreUtil::textValue(query, record, "TestDate");
    row.choice = StoreUtil::textValue(query, record, "Choice");
    return row;
}

const QStringList &writablePaperColumns()
{
    static const QStringList columns = {QStringLiteral("TestKind"), QStringLiteral("Score"),
                                        QStringLiteral("TestDate"), QStringLiteral("Choice")};
    return columns;
}

// The paper list's counts of the papers `where` selects (all when empty).
PaperTally tallyPapers(const QString &where, const QVariantList &values)
{
    PaperTally tally;
    const QString filter = where.isEmpty() ? QString() : QStringLiteral(" where ") + where;
    const QString andFilter = where.isEmpty() ? QString() : QStringLiteral(" and ") + where;
    // Sums need no stored order. Ids are added up, not set, so ids that read
    // alike (NULL and 0, "7" and 7) end in one entry as they do row by row.
    readRecordRows(QStringLiteral("select TestId, count(*), "
                                  "sum(case when Answered = ? then 1 else 0 end) "
                                  "from TestContext%1 group by TestId")
                       .arg(filter),
                   QVariantList{QStringLiteral("已做")} + values, [&tally](const QSqlQuery &query) {
                       PaperCounts &counts = tally[query.value(0).toInt()];
                       counts.total += query.value(1).toInt();
                       counts.answered += query.value(2).toInt();
                   });
    // Only a non-empty answer can be right, and the essay is never judged.
    // The judgement itself is isAnswerCorrect's, so the few answered rows
    // come out of the partial index on answers; the literals let SQLite
    // match that index.
    readRecordRows(QStringLiteral("select TestId, PersonalAnswer, TrueAnswer from TestContext "
                                  "where PersonalAnswer <> '' and QuestionType is not 'WR'%1")
                       .arg(andFilter),
                   values, [&tally](const QSqlQuery &query) {
                       if (isAnswerCorrect(query.value(1).toString(), query.value(2).toString()))
                           ++tally[query.value(0).toInt()].correct;
                   });
    return tally;
}

} // namespace

namespace PaperStore {

QVector<PaperRow> listPapers()
{
    QVector<PaperRow> papers;
    readRecordRows(QStringLiteral("select * from Test order by rowid"), {},
                   [&papers, record = QSqlRecord()](const QSqlQuery &query) mutable {
                       // Taken once: every row has the same columns.
                       if (record.isEmpty())
                           record = query.record();
                       papers << readPaper(query, record);
                   });
    return papers;
}

PaperTally readPaperTally()
{
    return tallyPapers(QString(), {});
}

PaperCounts readPaperCounts(int testId)
{
    // Every id that reads as this one, as in the whole tally.
    return tallyPapers(QStringLiteral("TestId = ?"), {testId}).value(testId);
}

std::optional<PaperRow> loadPaper(int testId)
{
    PaperRow paper;
    if (!readFirstRecordRow(QStringLiteral("select * from Test where TestId = ? order by rowid limit 1"),
                            {testId},
                            [&paper](const QSqlQuery &query) { paper = readPaper(query, query.record()); }))
        return std::nullopt;
    return paper;
}

RecordWrite updatePaper(int testId, const QVariantMap &columns)
{
    return updateRecordColumns(QStringLiteral("Test"), "TestId", testId, columns, writablePaperColumns());
}

RecordWrite resetPaperForRedo(int testId, const QString &choice)
{
    const QString empty;
    return runInRecordTransaction([&] {
        const RecordWrite paper = updatePaper(testId, {{QStringLiteral("TestKind"), QStringLiteral("1")},
                                                       {QStringLiteral("Score"), empty},
                                                       {QStringLiteral("TestDate"), empty},
                                                       {QStringLiteral("Choice"), choice}});
        if (!paper)
            return paper;
        return QuestionStore::updateQuestionsOfTest(QuestionTable::Mock, testId,
                                                    {{QStringLiteral("PersonalAnswer"), empty},
                                                     {QStringLiteral("Answered"), empty},
                                                     {QStringLiteral("Time"), empty}});
    });
}

} // namespace PaperStore
