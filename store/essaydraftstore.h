#pragma once

#include "store/recorddatabaseerror.h"

#include <QString>

#include <optional>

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
};

// Data access for EssayDraft on the shared connection (see
// recorddatabase.h). Every write is the program's own (runRecordWrite), so
// the paper list's kept figures stay valid.
namespace EssayDraftStore {

// The draft of paper `testId`; nothing when there is none or it cannot be
// read.
std::optional<EssayDraft> loadDraft(int testId);

// Keeps `draft` as the draft of paper `testId`, in place of the one before.
RecordWrite keepDraft(int testId, const EssayDraft &draft);

// Removes the draft of paper `testId` (the essay was handed in, or the
// paper is done again from scratch). No draft is no failure.
RecordWrite dropDraft(int testId);

} // namespace EssayDraftStore
