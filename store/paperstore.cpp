#include "store/paperstore.h"

#include "store/appconfig.h"
#include "store/paperfigures.h"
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

// The paper list's figures of the papers `where` selects (all when empty):
// the essay's answer is never judged.
QString progressQuery(const QString &where)
{
    return figureProgressSql(QStringLiteral("TestContext"), where,
                             QStringLiteral("QuestionType is not 'WR'"));
}

QString rowCountQuery(const QString &where)
{
    return figureRowCountSql(QStringLiteral("TestContext"), where);
}

// Reads the grouped counts of `sql` into `tally`. They are added up, not
// set, so ids that read alike (NULL and 0, "7" and 7) end in one entry as
// they do row by row.
bool addGroupedCounts(const QString &sql, const QVariantList &values, PaperTally *tally)
{
    return readRecordRows(sql, values, [tally](const QSqlQuery &query) {
        PaperCounts &counts = (*tally)[query.value(0).toInt()];
        counts.total += query.value(1).toInt();
        counts.answered += query.value(2).toInt();
        counts.correct += query.value(3).toInt();
    });
}

// The papers' row counts of the record file last read whole. The program
// never adds or removes question rows (it only updates them), so they hold
// until the records are another file: a first copy or a migration, which
// forget them (forgetRowCounts()), or another path.
struct KeptRowCounts
{
    QString path;
    QHash<int, int> rows; // by TestId as the tally keys it
};

std::optional<KeptRowCounts> &keptRowCounts()
{
    static std::optional<KeptRowCounts> kept;
    return kept;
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
    std::optional<KeptRowCounts> &kept = keptRowCounts();
    PaperTally tally;
    if (kept && kept->path == AppConfig::recordDbPath) {
        // Only the shown and answered rows are read: a small index.
        if (!addGroupedCounts(progressQuery(QString()), {}, &tally))
            return {};
        for (auto it = kept->rows.cbegin(); it != kept->rows.cend(); ++it)
            tally[it.key()].total += it.value();
        return tally;
    }
    // One statement for all papers: their rows, then their progress.
    if (!addGroupedCounts(rowCountQuery(QString()) + QStringLiteral(" union all ") + progressQuery(QString()),
                          {}, &tally))
        return {};
    KeptRowCounts counted{AppConfig::recordDbPath, {}};
    for (auto it = tally.cbegin(); it != tally.cend(); ++it)
        counted.rows.insert(it.key(), it.value().total);
    kept = counted;
    return tally;
}

PaperCounts readPaperCounts(int testId)
{
    // Every id that reads as this one, as in the whole tally.
    const QString paper = QStringLiteral("TestId = ?");
    PaperTally tally;
    addGroupedCounts(rowCountQuery(paper) + QStringLiteral(" union all ") + progressQuery(paper),
                     {testId, testId}, &tally);
    return tally.value(testId);
}

void forgetRowCounts()
{
    keptRowCounts().reset();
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
