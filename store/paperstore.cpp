#include "store/paperstore.h"

#include "store/answercheck.h"
#include "store/appconfig.h"
#include "store/questionstore.h"
#include "store/recorddatabase.h"
#include "store/recordschema.h"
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

// The paper list's counts of the papers `where` selects (all when empty),
// in one statement: every paper's rows counted on its narrow index, then its
// shown rows counted and its right answers judged (isAnswerCorrect's rule,
// in SQL; the essay never counts) on the partial index of the rows shown or
// answered, which holds all they need (see RecordSchema). The grouped
// figures are added up, not set, so ids that read alike (NULL and 0, "7"
// and 7) end in one entry as they do row by row.
PaperTally tallyPapers(const QString &where, const QVariantList &values)
{
    const QString filter = where.isEmpty() ? QString() : QStringLiteral(" where ") + where;
    const QString andFilter = where.isEmpty() ? QString() : QStringLiteral(" and ") + where;
    const QString sql =
        QStringLiteral("select TestId, count(*), 0, 0 from TestContext%1 group by TestId "
                       "union all "
                       "select TestId, 0, sum(Answered = '已做'), sum(QuestionType is not 'WR' and %3) "
                       "from TestContext where (%4)%2 group by TestId")
            .arg(filter, andFilter,
                 answerCorrectSql(QStringLiteral("PersonalAnswer"), QStringLiteral("TrueAnswer")),
                 RecordSchema::progressRows());
    PaperTally tally;
    readRecordRows(sql, values + values, [&tally](const QSqlQuery &query) {
        PaperCounts &counts = tally[query.value(0).toInt()];
        counts.total += query.value(1).toInt();
        counts.answered += query.value(2).toInt();
        counts.correct += query.value(3).toInt();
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
