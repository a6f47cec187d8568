#pragma once

#include "store/essaydraftstore.h"

#include <QString>

#include <optional>

// How the essay being written is left, decided once for each of its ways
// out: what each has kept before the screen goes, whether it goes, waits
// for that keep or asks first, and what the screen says meanwhile. Only
// what is really not kept is ever said to be lost: where every character
// is kept and only the clock is not, nothing is asked.
namespace EssayLeave {

enum class Way {
    Close,  // the window's frame: the text and its clock, as a crash would find them
    End,    // End, YES: the text; the clock starts afresh the next time
    Quit,   // the program's end: as Close, within the end's bound
    HandIn, // Next, YES: the essay is stored as the answer once every keep of it has ended
};

// What leaving by `way` has kept as the draft before the screen goes. The
// hand-in keeps none: it stores the essay.
EssayDraft wantedDraft(Way way, const QString &essay, int secondsLeft);

struct Situation
{
    Way way = Way::Close;
    // What leaving has kept (wantedDraft()).
    EssayDraft wanted;
    // What the records hold of the draft.
    EssayDraft kept;
    // A keep of the paper is under way or waits to begin; for the hand-in,
    // one it must wait for.
    bool keeping = false;
    // The latest keep that failed since leaving began (one from before is
    // no answer: the file may be free by now), and why.
    std::optional<EssayDraft> failedDraft;
    QString failureReason;
    // The program end's bound has passed with a keep still under way.
    bool boundReached = false;
    // Why that keep is held up, where a record file was found held
    // (EssayDraftKeeper::heldUp()); empty where nothing holds it (a disk
    // that does not answer).
    QString heldUpReason;
};

enum class Step {
    Go,   // nothing written is lost: the screen goes, asking nothing
    Wait, // `wanted` is being kept (the hand-in: a keep it waits for ends)
    Ask,  // text would be lost: the candidate is asked, and may stay
};

struct Decision
{
    Step step = Step::Go;
    // Said on the screen while it waits.
    QString notice;
    // Ask: the question whether to leave without what is not kept, and why
    // it is not (said on the screen once the candidate stays).
    QString question;
    QString reason;
    // Go with the clock not kept: its keep is let go rather than waited for.
    bool clockLetGo = false;
};

Decision decide(const Situation &situation);

} // namespace EssayLeave
