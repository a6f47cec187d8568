#include "store/essaydraftstore.h"

#include "store/appconfig.h"
#include "store/ownrecordhold.h"
#include "store/recorddatabase.h"
#include "store/recordfilestamp.h"
#include "store/recordschema.h"
#include "store/recordtransaction.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Which of the drafts' tables `db` has (a record file of an earlier version
// may have neither, or no clock); the failure when that cannot be read.
struct DraftTables
{
    bool drafts = false;
    bool clock = false;
};

RecordWrite findDraftTables(QSqlDatabase &db, DraftTables *found)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    const RecordWrite ran =
        runRecordQuery(query, QStringLiteral("select name from sqlite_master where type = 'table' "
                                             "and name in ('EssayDraft', 'EssayDraftClock')"));
    *found = DraftTables();
    while (ran && query.next()) {
        const QString name = query.value(0).toString();
        found->drafts = found->drafts || name == QLatin1String("EssayDraft");
        found->clock = found->clock || name == QLatin1String("EssayDraftClock");
    }
    return ran;
}

// NULL, not 0, when no seconds are kept.
QVariant secondsValue(const EssayDraft &draft)
{
    return draft.secondsLeft ? QVariant(*draft.secondsLeft) : QVariant(QVariant::Int);
}

// The writes of one keep, inside its transaction; `hold` is begun once its
// first write has taken the file.
RecordWrite writeDraft(QSqlDatabase &db, const QString &path, int testId, const EssayDraft &draft,
                       OwnRecordHold &hold)
{
    const QVariant seconds = secondsValue(draft);
    // The text as it is kept already: only the clock's row is written, so
    // that an essay left standing costs what its clock costs, however long
    // it is.
    int clockOnly = 0;
    const RecordWrite clock =
        runRecordWriteOn(db, path, QStringLiteral("EssayDraftClock"), "TestId", testId,
                         QStringLiteral(
                             "insert or replace into EssayDraftClock (TestId, SecondsLeft) select ?, ? "
                             "where exists (select 1 from EssayDraft where TestId = ? and Essay = ?)"),
                         {testId, seconds, testId, draft.essay}, &clockOnly);
    if (!clock)
        return clock;
    hold.begin();
    if (clockOnly > 0)
        return clock;
    const RecordWrite text = runRecordWriteOn(
        db, path, QStringLiteral("EssayDraft"), "TestId", testId,
        QStringLiteral("insert or replace into EssayDraft (TestId, Essay, SecondsLeft) values (?, ?, ?)"),
        {testId, draft.essay, seconds});
    if (!text)
        return text;
    return runRecordWriteOn(db, path, QStringLiteral("EssayDraftClock"), "TestId", testId,
                            QStringLiteral(
                                "insert or replace into EssayDraftClock (TestId, SecondsLeft) values (?, ?)"),
                            {testId, seconds});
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
    DraftTables found;
    const RecordWrite looked = findDraftTables(db, &found);
    if (!looked)
        return EssayDraftRead::unreadable(looked);
    if (!found.drafts)
        return EssayDraftRead::notThere();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The clock's own row, where there is one, holds the latest seconds.
    const QString sql =
        found.clock ? QStringLiteral("select d.Essay, case when c.TestId is null then d.SecondsLeft "
                                     "else c.SecondsLeft end from EssayDraft d left join EssayDraftClock c "
                                     "on c.TestId = d.TestId where d.TestId = ?")
                    : QStringLiteral("select Essay, SecondsLeft from EssayDraft where TestId = ?");
    const RecordWrite ran = runRecordQuery(query, sql, {testId});
    if (!ran)
        return EssayDraftRead::unreadable(ran);
    if (!query.next())
        return EssayDraftRead::notThere();
    EssayDraft draft;
    draft.essay = query.value(0).toString();
    bool isNumber = false;
    const int seconds = query.value(1).toInt(&isNumber);
    if (!query.value(1).isNull() && isNumber)
        draft.secondsLeft = seconds;
    return EssayDraftRead::of(draft);
}

RecordWrite keepDraft(QSqlDatabase &db, const QString &path, int testId, const EssayDraft &draft)
{
    DraftTables found;
    const RecordWrite looked = findDraftTables(db, &found);
    if (!looked)
        return looked;
    if (!found.drafts || !found.clock) {
        // Made here when the first entry could not make them; where they
        // cannot be made either, the write below says why.
        const OwnRecordWrite own(db, path);
        RecordSchema::addMissingTables(db);
    }
    // The text and its clock are kept together or not at all.
    const OwnRecordWrite own(db, path); // to the commit or rollback
    // The file is this keep's from its first write to the commit or
    // rollback (a disk that stalls there holds it whole).
    OwnRecordHold hold;
    if (!db.transaction())
        return recordQueryFailure(db.lastError());
    const RecordWrite kept = writeDraft(db, path, testId, draft, hold);
    if (kept && db.commit())
        return kept;
    const RecordWrite failed = kept ? recordQueryFailure(db.lastError()) : kept;
    db.rollback();
    return failed;
}

RecordWrite dropDraft(int testId)
{
    const RecordWrite opened = tryOpenRecordDatabase();
    if (!opened)
        return opened;
    DraftTables found;
    const RecordWrite looked = findDraftTables(AppConfig::database, &found);
    if (!looked || (!found.drafts && !found.clock))
        return looked;
    // Both rows, or neither.
    return runInRecordTransaction([&found, testId] {
        RecordWrite dropped = RecordWrite::success();
        if (found.drafts)
            dropped = runRecordWrite(QStringLiteral("EssayDraft"), "TestId", testId,
                                     QStringLiteral("delete from EssayDraft where TestId = ?"), {testId});
        if (dropped && found.clock)
            dropped =
                runRecordWrite(QStringLiteral("EssayDraftClock"), "TestId", testId,
                               QStringLiteral("delete from EssayDraftClock where TestId = ?"), {testId});
        return dropped;
    });
}

} // namespace EssayDraftStore
