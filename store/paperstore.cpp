#include "store/paperstore.h"

#include "store/appconfig.h"
#include "store/listedtext.h"
#include "store/paperfigures.h"
#include "store/questionstore.h"
#include "store/recorddatabase.h"
#include "store/recordfilestamp.h"
#include "store/recordreadtransaction.h"
#include "store/recordtransaction.h"
#include "store/storeutil.h"

#include <QDebug>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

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
RecordWrite addGroupedCounts(const QString &sql, const QVariantList &values, PaperTally *tally,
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
    quint64 ownChanges = 0;     // RecordFileChanges::ownChangeCount() the tally follows
    PaperTally tally;
    // Some TestId is NULL, text or a real: "TestId in (...)" would not pick
    // all the rows a tally entry counts, so every paper is read again.
    bool oddIds = false;
};

std::optional<KeptFigures> &keptFigures()
{
    static std::optional<KeptFigures> kept;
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

// What the own changes since the tally was read touch of its figures.
struct ChangedFigures
{
    QSet<int> answers;       // AnswerIds
    QSet<int> papers;        // TestIds
    bool everyPaper = false; // rows the changes do not name by either
};

// False when the record no longer holds them all.
bool changedFiguresSince(quint64 ownChanges, ChangedFigures *changed)
{
    QVector<OwnRecordChange> changes;
    if (!RecordFileChanges::ownChangesSince(ownChanges, &changes))
        return false;
    for (const OwnRecordChange &change : qAsConst(changes)) {
        if (change.table != QLatin1String("TestContext"))
            continue;
        // The figures count the shown mark and judge the answer.
        if (!change.columns.isEmpty() && !change.columns.contains(QLatin1String("Answered"))
            && !change.columns.contains(QLatin1String("PersonalAnswer")))
            continue;
        if (change.keyColumn == QLatin1String("AnswerId"))
            changed->answers.insert(change.key.toInt());
        else if (change.keyColumn == QLatin1String("TestId"))
            changed->papers.insert(change.key.toInt());
        else
            changed->everyPaper = true;
    }
    return true;
}

enum class Refresh { Done, Failed, Lost };

// Reads the shown and right rows again for the papers written since the
// counts were kept. Failed when the records cannot be read (`failure` says
// why), Lost when the record of changes no longer reaches back to the read.
Refresh refreshChangedPapers(KeptFigures &kept, RecordWrite *failure)
{
    ChangedFigures changed;
    if (!changedFiguresSince(kept.ownChanges, &changed))
        return Refresh::Lost;
    const quint64 followed = RecordFileChanges::ownChangeCount();
    if (changed.answers.isEmpty() && changed.papers.isEmpty() && !changed.everyPaper) {
        kept.ownChanges = followed;
        return Refresh::Done;
    }
    QSet<int> papers = changed.papers;
    const bool everyPaper = kept.oddIds || changed.everyPaper;
    if (!everyPaper) {
        const bool read = forIdChunks(changed.answers.values(), [&papers,
                                                                 failure](const QString &marks,
                                                                          const QVariantList &values) {
            *failure = readRecordRows(
                QStringLiteral("select distinct TestId from TestContext where AnswerId in (%1)").arg(marks),
                values, [&papers](const QSqlQuery &query) { papers.insert(query.value(0).toInt()); });
            return bool(*failure);
        });
        if (!read)
            return Refresh::Failed;
    }
    PaperTally progress;
    const auto readChunk = [&progress, failure](const QString &marks, const QVariantList &values) {
        *failure =
            addGroupedCounts(progressQuery(QStringLiteral("TestId in (%1)").arg(marks)), values, &progress);
        return bool(*failure);
    };
    if (everyPaper)
        *failure = addGroupedCounts(progressQuery(QString()), {}, &progress);
    const bool read = everyPaper ? bool(*failure) : forIdChunks(papers.values(), readChunk);
    if (!read)
        return Refresh::Failed;
    for (auto it = kept.tally.begin(); it != kept.tally.end(); ++it) {
        if (everyPaper || papers.contains(it.key()))
            it->answered = it->correct = 0;
    }
    for (auto it = progress.cbegin(); it != progress.cend(); ++it) {
        PaperCounts &counts = kept.tally[it.key()];
        counts.answered += it->answered;
        counts.correct += it->correct;
    }
    kept.ownChanges = followed;
    return Refresh::Done;
}

} // namespace

namespace PaperStore {

RecordRead<QVector<PaperRow>> listPapers()
{
    QVector<PaperRow> papers;
    // The rows and the starts of their names in one transaction: a file
    // taken between them would leave rows without names.
    const RecordWrite read = readRecordsTogether([&papers]() -> RecordWrite {
        QVector<qint64> rowids;
        const RecordWrite rows =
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
        if (!rows)
            return rows;
        const RecordRead<QHash<qint64, QString>> names = readListedTextStarts("Test", "TestName", rowids);
        if (names.failed())
            return names.failure;
        for (int i = 0; i < papers.size(); ++i)
            papers[i].testName = names->value(rowids.at(i));
        return RecordWrite::success();
    });
    if (!read)
        return RecordRead<QVector<PaperRow>>::unreadable(read);
    return RecordRead<QVector<PaperRow>>::of(papers);
}

RecordRead<PaperTally> readPaperTally()
{
    const QString path = AppConfig::recordDbPath;
    const quint64 changes = RecordFileChanges::outsideChanges(path);
    std::optional<KeptFigures> &kept = keptFigures();
    if (kept && kept->path == path && kept->outsideChanges == changes) {
        RecordWrite failure;
        switch (refreshChangedPapers(*kept, &failure)) {
        case Refresh::Done: return RecordRead<PaperTally>::of(kept->tally);
        case Refresh::Failed: kept.reset(); return RecordRead<PaperTally>::unreadable(failure);
        case Refresh::Lost: break; // read whole below
        }
    }
    kept.reset();
    // One statement for all papers: their rows, then their progress.
    KeptFigures read;
    read.path = path;
    read.outsideChanges = changes;
    read.ownChanges = RecordFileChanges::ownChangeCount();
    const RecordWrite counted =
        addGroupedCounts(rowCountQuery(QString()) + QStringLiteral(" union all ") + progressQuery(QString()),
                         {}, &read.tally, &read.oddIds);
    if (!counted)
        return RecordRead<PaperTally>::unreadable(counted);
    kept = std::move(read);
    return RecordRead<PaperTally>::of(kept->tally);
}

RecordRead<PaperCounts> readPaperCounts(int testId)
{
    // Every id that reads as this one, as in the whole tally.
    const QString paper = QStringLiteral("TestId = ?");
    PaperTally tally;
    const RecordWrite read =
        addGroupedCounts(rowCountQuery(paper) + QStringLiteral(" union all ") + progressQuery(paper),
                         {testId, testId}, &tally);
    if (!read)
        return RecordRead<PaperCounts>::unreadable(read);
    return RecordRead<PaperCounts>::of(tally.value(testId));
}

RecordRead<PaperRow> loadPaper(int testId)
{
    PaperRow paper;
    const RecordReadOutcome read =
        readFirstRecordRow(QStringLiteral("select * from Test where TestId = ? order by rowid limit 1"),
                           {testId},
                           [&paper](const QSqlQuery &query) { paper = readPaper(query, query.record()); });
    return RecordRead<PaperRow>(read, paper);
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
