#include "store/essaydraftstore.h"

#include "store/recorddatabase.h"

#include <QSqlQuery>
#include <QVariant>

namespace EssayDraftStore {

std::optional<EssayDraft> loadDraft(int testId)
{
    EssayDraft draft;
    if (!readFirstRecordRow(QStringLiteral("select Essay, SecondsLeft from EssayDraft where TestId = ?"),
                            {testId}, [&draft](const QSqlQuery &query) {
                                draft.essay = query.value(0).toString();
                                bool isNumber = false;
                                const int seconds = query.value(1).toInt(&isNumber);
                                if (!query.value(1).isNull() && isNumber)
                                    draft.secondsLeft = seconds;
                            }))
        return std::nullopt;
    return draft;
}

RecordWrite keepDraft(int testId, const EssayDraft &draft)
{
    // NULL, not 0, when no seconds are kept.
    const QVariant seconds = draft.secondsLeft ? QVariant(*draft.secondsLeft) : QVariant(QVariant::Int);
    return runRecordWrite(
        QStringLiteral("EssayDraft"), "TestId", testId,
        QStringLiteral("insert or replace into EssayDraft (TestId, Essay, SecondsLeft) values (?, ?, ?)"),
        {testId, draft.essay, seconds});
}

RecordWrite dropDraft(int testId)
{
    return runRecordWrite(QStringLiteral("EssayDraft"), "TestId", testId,
                          QStringLiteral("delete from EssayDraft where TestId = ?"), {testId});
}

} // namespace EssayDraftStore
