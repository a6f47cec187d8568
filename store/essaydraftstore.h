#pragma once

#include "store/recorddatabaseerror.h"
#include "store/recordread.h"

#include <QString>

#include <optional>

class QSqlDatabase;

// The essay of a paper as it was last kept while it was being written. It
// lives in a table of its own (EssayDraft, see RecordSchema), apart from the
// handed-in essay (TestContext.PersonalAnswer) and the paper's shown marks
// and clock, which the paper list, Continue and the books read: keeping it
// never finishes a paper nor moves where Continue opens.
struct EssayDraft
{
    QString essay;
    // The essay clock's seconds when it was kept; none when they were let go
    // (End gives the essay its full time again).
    std::optional<int> secondsLeft;

    bool operator==(const EssayDraft &other) const
    {
        return essay == other.essay && secondsLeft == other.secondsLeft;
    }
};

// What a read of a paper's draft found: the draft, none (also: a file
// without the drafts' table), or a read that failed. A draft that could not
// be read is not "no draft": nothing may be kept over it.
using EssayDraftRead = RecordRead<EssayDraft>;

// Data access for EssayDraft. Every write is the program's own
// (runRecordWrite, runRecordWriteOn), so the paper list's kept figures stay
// valid. Keeps are made off the GUI thread (EssayDraftKeeper) on a
// connection of their own; reads and drops on the shared connection too.
namespace EssayDraftStore {

// The draft of paper `testId`, on the shared connection.
EssayDraftRead readDraft(int testId);
// The same on `db`, a connection of the caller's own.
EssayDraftRead readDraft(QSqlDatabase &db, int testId);

// Keeps `draft` as the draft of paper `testId` in place of the one before,
// on `db`, a connection of the caller's own to the record file at `path`.
// When its text is the one kept already, only the clock's row is written
// (EssayDraftClock), so that an essay left standing writes as much however
// long it is. A file without the drafts' tables gets them first.
RecordWrite keepDraft(QSqlDatabase &db, const QString &path, int testId, const EssayDraft &draft);

// Removes the draft of paper `testId` on the shared connection (the essay
// was handed in, or the paper is done again from scratch). The caller has
// settled the keeps of it handed over before (EssayDraftKeeper::settle),
// so that none brings it back. No draft, and no drafts' table, is no
// failure.
RecordWrite dropDraft(int testId);

} // namespace EssayDraftStore
