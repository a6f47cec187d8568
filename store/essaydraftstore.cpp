#include "store/essaydraftstore.h"

#include "store/appconfig.h"
#include "store/essaydraftkeeper.h"
#include "store/recorddatabase.h"
#include "store/recordfilestamp.h"
#include "store/recordschema.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Whether `db` has the drafts' table (a record file of an earlier version
// may not); the failure when that cannot be read.
RecordWrite findDraftTable(QSqlDatabase &db, bool *found)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    const RecordWrite ran = runRecordQuery(
        query,
        QStringLiteral("select count(*) from sqlite_master where type = 'table' and name = 'EssayDraft'"));
    *found = ran && query.next() && query.value(0).toInt() > 0;
    return ran;
}

} // namespace

namespace EssayDraftStore {

EssayDraftRead readDraft(int testId)
{
    const RecordWrite opened = tryOpenRecordDatabase();
    if (!opened)
        return EssayDraftRead::unreadable(opened);
    return readDraft(AppConfig::database, testId);
}

EssayDraftRead readDraft(QSqlDatabase &db, int testId)
{
    bool found = false;
    const RecordWrite looked = findDraftTable(db, &found);
    if (!looked)
        return EssayDraftRead::unreadable(looked);
    EssayDraftRead read;
    if (!found)
        return read;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    const RecordWrite ran =
        runRecordQuery(query, QStringLiteral("select Essay, SecondsLeft from EssayDraft where TestId = ?"),
                       {testId});
    if (!ran)
        return EssayDraftRead::unreadable(ran);
    if (!query.next())
        return read;
    read.state = EssayDraftRead::State::Found;
    read.draft.essay = query.value(0).toString();
    bool isNumber = false;
    const int seconds = query.value(1).toInt(&isNumber);
    if (!query.value(1).isNull() && isNumber)
        read.draft.secondsLeft = seconds;
    return read;
}

RecordWrite keepDraft(QSqlDatabase &db, const QString &path, int testId, const EssayDraft &draft)
{
    bool found = false;
    const RecordWrite looked = findDraftTable(db, &found);
    if (!looked)
        return looked;
    if (!found) {
        // Made here when the first entry could not make it; where it cannot
        // be made either, the write below says why.
        const OwnRecordWrite own(path);
        RecordSchema::addMissingTables(db);
    }
    // NULL, not 0, when no seconds are kept.
    const QVariant seconds = draft.secondsLeft ? QVariant(*draft.secondsLeft) : QVariant(QVariant::Int);
    return runRecordWriteOn(
        db, path, QStringLiteral("EssayDraft"), "TestId", testId,
        QStringLiteral("insert or replace into EssayDraft (TestId, Essay, SecondsLeft) values (?, ?, ?)"),
        {testId, draft.essay, seconds});
}

RecordWrite dropDraft(int testId)
{
    EssayDraftKeeper::settle(testId);
    const RecordWrite opened = tryOpenRecordDatabase();
    if (!opened)
        return opened;
    bool found = false;
    const RecordWrite looked = findDraftTable(AppConfig::database, &found);
    if (!looked || !found)
        return looked;
    return runRecordWrite(QStringLiteral("EssayDraft"), "TestId", testId,
                          QStringLiteral("delete from EssayDraft where TestId = ?"), {testId});
}

} // namespace EssayDraftStore
