/*
 * Reads and updates the rows of table Test through shared record helpers. Reads turn each row into
 * a PaperRow, while writes go through updatePaper, which hands the helper a fixed list of writable
 * columns. A redo joins updatePaper with the question store's update in one transaction on
 * AppConfig::database, so both have to write on that connection for the rollback to cover them.
 */
#include "app/paperstore.h"

#include "app/appconfig.h"
#include "app/questionstore.h"
#include "app/recorddatabase.h"
#include "app/storeutil.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Fields are asked for by column name, so the column order behind "select *" does not matter.
PaperRow readPaper(const QSqlQuery &query)
{
    const QSqlRecord record = query.record();
    PaperRow row;
    row.testId = StoreUtil::intValue(query, record, "TestId");
    row.testName = StoreUtil::textValue(query, record, "TestName");
    row.testKind = StoreUtil::textValue(query, record, "TestKind");
    row.score = StoreUtil::textValue(query, record, "Score");
    row.testDate = StoreUtil::textValue(query, record, "TestDate");
    row.choice = StoreUtil::textValue(query, record, "Choice");
    return row;
}

// TestId and TestName are not in the list, so an update cannot change which paper a row stands
// for.
const QStringList &writablePaperColumns()
{
    static const QStringList columns = {QStringLiteral("TestKind"), QStringLiteral("Score"),
                                        QStringLiteral("TestDate"), QStringLiteral("Choice")};
    return columns;
}

} // namespace

namespace PaperStore {

QVector<PaperRow> listPapers()
{
    QVector<PaperRow> papers;
    readRecordRows(QStringLiteral("select * from Test order by rowid"), {},
                   [&papers](const QSqlQuery &query) { papers << readPaper(query); });
    return papers;
}

std::optional<PaperRow> loadPaper(int testId)
{
    PaperRow paper;
    if (!readFirstRecordRow(QStringLiteral("select * from Test where TestId = ? order by rowid limit 1"),
                            {testId}, [&paper](const QSqlQuery &query) { paper = readPaper(query); }))
        return std::nullopt;
    return paper;
}

bool updatePaper(int testId, const QVariantMap &columns)
{
    return updateRecordColumns(QStringLiteral("Test"), "TestId", testId, columns,
                               writablePaperColumns());
}

bool resetPaperForRedo(int testId, const QString &choice)
{
    if (!openRecordDatabase())
        return false;
    // Without a transaction nothing is written, since a failure between the two updates could not
    // be undone.
    if (!AppConfig::database.transaction()) {
        qDebug() << "sql_query.lastError" << AppConfig::database.lastError().text();
        return false;
    }
    const QString empty;
    // The && stops at the first failure: if the paper's row cannot be written, its questions are
    // not touched.
    const bool written =
        updatePaper(testId, {{QStringLiteral("TestKind"), QStringLiteral("1")},
                             {QStringLiteral("Score"), empty},
                             {QStringLiteral("TestDate"), empty},
                             {QStringLiteral("Choice"), choice}})
        && QuestionStore::updateQuestionsOfTest(QuestionTable::Mock, testId,
                                                {{QStringLiteral("PersonalAnswer"), empty},
                                                 {QStringLiteral("Answered"), empty},
                                                 {QStringLiteral("Time"), empty}});
    // A failed commit also falls through to the rollback, so the shared connection is not left
    // inside an open transaction.
    if (written && AppConfig::database.commit())
        return true;
    AppConfig::database.rollback();
    return false;
}

} // namespace PaperStore
