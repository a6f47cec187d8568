#include "store/paperstore.h"

#include "store/appconfig.h"
#include "store/listedtext.h"
#include "store/paperfigures.h"
#include "store/questionstore.h"
#include "store/recorddatabase.h"
#include "store/recordfilestamp.h"
#include "store/recordtransaction.h"
#include "store/storeutil.h"

#include <QDebug>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>
#include <functional>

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
// they do row by row. `oddIds`, when given, is set when a group's TestId is
// not stored as an integer.
bool addGroupedCounts(const QString &sql, const QVariantList &values, PaperTally *tally,
                      bool *oddIds = nullptr)
{
    return readRecordRows(sql, values, [tally, oddIds](const QSqlQuery &query) {
        PaperCounts &counts = (*tally)[query.value(0).toInt()];
        counts.total += query.value(1).toInt();
        counts.answered += query.value(2).toInt();
        counts.correct += query.value(3).toInt();
        if (oddIds && query.value(4).toInt() != 0)
            *oddIds = true;
    });
}

// The papers' counts of the record file last read whole. The program never
// adds or removes question rows, so their numbers hold while the file is
// the same; the shown and right ones are read again for the papers the
// program wrote since. Another file, or a change the program did not make
// (RecordFileChanges), drops them all.
struct KeptFigures
{
    QString path;
    quint64 outsideChanges = 0; // RecordFileChanges::outsideChanges() at the read
    PaperTally tally;
    // Some TestId is NULL, text or a real: "TestId in (...)" would not pick
    // all the rows a tally entry counts, so every paper is read again.
    bool oddIds = false;
    QSet<int> changedAnswers; // AnswerIds
    QSet<int> changedPapers;  // TestIds
    quint64 forgetCount = 0;  // g_forgetCount at the read
};

// Counts the calls of forgetRowCounts(). The records are prepared on a
// worker thread, which may say that the file is another one now; only the
// GUI thread touches the kept figures, and drops them when the count moved.
std::atomic<quint64> g_forgetCount{0};

std::optional<KeptFigures> &keptFigures()
{
    static std::optional<KeptFigures> kept;
    if (kept && kept->forgetCount != g_forgetCount.load())
        kept.reset();
    return kept;
}

// Bound values per statement, well below SQLite's oldest limit of 999.
constexpr int kIdsPerStatement = 500;

// Runs `read` over `ids` in statements of at most kIdsPerStatement bound
// values, each given its "?, ?, ..." list and the values.
bool forIdChunks(const QList<int> &ids,
                 const std::function<bool(const QString &, const QVariantList &)> &read)
{
    for (int from = 0; from < ids.size(); from += kIdsPerStatement) {
        const QList<int> chunk = ids.mid(from, kIdsPerStatement);
        QStringList marks;
        QVariantList values;
        for (int id : chunk) {
            marks << QStringLiteral("?");
            values << id;
        }
        if (!read(marks.join(QLatin1Char(',')), values))
            return false;
    }
    return true;
}

// Reads the shown and right rows again for the papers written since the
// counts were kept; false when the records cannot be read.
bool refreshChangedPapers(KeptFigures &kept)
{
    if (kept.changedAnswers.isEmpty() && kept.changedPapers.isEmpty())
        return true;
    QSet<int> papers = kept.changedPapers;
    const bool everyPaper = kept.oddIds;
    if (!everyPaper) {
        const bool read = forIdChunks(kept.changedAnswers.values(), [&papers](const QString &marks,
                                                                              const QVariantList &values) {
            return readRecordRows(
                QStringLiteral("select distinct TestId from TestContext where AnswerId in (%1)").arg(marks),
                values, [&papers](const QSqlQuery &query) { papers.insert(query.value(0).toInt()); });
        });
        if (!read)
            return false;
    }
    PaperTally progress;
    const bool read =
        everyPaper
            ? addGroupedCounts(progressQuery(QString()), {}, &progress)
            : forIdChunks(papers.values(), [&progress](const QString &marks, const QVariantList &values) {
                  return addGroupedCounts(progressQuery(QStringLiteral("TestId in (%1)").arg(marks)), values,
                                          &progress);
              });
    if (!read)
        return false;
    for (auto it = kept.tally.begin(); it != kept.tally.end(); ++it) {
        if (everyPaper || papers.contains(it.key()))
            it->answered = it->correct = 0;
    }
    for (auto it = progress.cbegin(); it != progress.cend(); ++it) {
        PaperCounts &counts = kept.tally[it.key()];
        counts.answered += it->answered;
        counts.correct += it->correct;
    }
    kept.changedAnswers.clear();
    kept.changedPapers.clear();
    return true;
}

} // namespace

namespace PaperStore {

QVector<PaperRow> listPapers()
{
    QVector<PaperRow> papers;
    QVector<qint64> rowids;
    readRecordRows(QStringLiteral("select rowid, TestId, Score from Test order by rowid"), {},
                   [&papers, &rowids, record = QSqlRecord()](const QSqlQuery &query) mutable {
                       // Taken once: every row has the same columns.
                       if (record.isEmpty())
                           record = query.record();
                       PaperRow paper;
                       paper.testId = StoreUtil::intValue(query, record, "TestId");
                       paper.score = StoreUtil::textValue(query, record, "Score");
                       papers << paper;
                       rowids << query.value(0).toLongLong();
                   });
    const QHash<qint64, QString> names = readListedTextStarts("Test", "TestName", rowids);
    for (int i = 0; i < papers.size(); ++i)
        papers[i].testName = names.value(rowids.at(i));
    return papers;
}

PaperTally readPaperTally()
{
    const QString path = AppConfig::recordDbPath;
    const quint64 changes = RecordFileChanges::outsideChanges(path);
    std::optional<KeptFigures> &kept = keptFigures();
    if (kept && kept->path == path && kept->outsideChanges == changes) {
        if (refreshChangedPapers(*kept))
            return kept->tally;
        kept.reset();
        return {};
    }
    kept.reset();
    // One statement for all papers: their rows, then their progress.
    KeptFigures read;
    read.path = path;
    read.outsideChanges = changes;
    read.forgetCount = g_forgetCount.load();
    if (!addGroupedCounts(rowCountQuery(QString()) + QStringLiteral(" union all ") + progressQuery(QString()),
                          {}, &read.tally, &read.oddIds))
        return {};
    kept = std::move(read);
    return kept->tally;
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
    ++g_forgetCount;
}

bool changesFigures(const QVariantMap &columns)
{
    return columns.contains(QStringLiteral("Answered")) || columns.contains(QStringLiteral("PersonalAnswer"));
}

void noteAnswerChanged(int answerId)
{
    if (std::optional<KeptFigures> &kept = keptFigures())
        kept->changedAnswers.insert(answerId);
}

void notePaperChanged(int testId)
{
    if (std::optional<KeptFigures> &kept = keptFigures())
        kept->changedPapers.insert(testId);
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
