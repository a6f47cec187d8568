#include "rules/essayleave.h"

#include "rules/essayflow.h"

namespace EssayLeave {

EssayDraft wantedDraft(Way way, const QString &essay, int secondsLeft)
{
    EssayDraft draft{essay, std::nullopt};
    if (way == Way::Close || way == Way::Quit)
        draft.secondsLeft = secondsLeft;
    return draft;
}

Decision decide(const Situation &situation)
{
    const Situation &s = situation;
    Decision waiting;
    waiting.step = Step::Wait;
    if (s.way == Way::HandIn) {
        if (!s.keeping)
            return {};
        waiting.notice = EssayFlow::handInWaitNotice();
        return waiting;
    }
    waiting.notice = EssayFlow::keepingNotice();
    // A keep under way may still change what the records hold.
    if (!s.keeping && s.wanted == s.kept)
        return {};
    if (s.kept.essay == s.wanted.essay) {
        // Every character is kept; the clock is worth one wait, no more.
        // Each keep after one of this text is of this text too.
        const bool failedOnce = s.failedDraft && s.failedDraft->essay == s.wanted.essay;
        if (!failedOnce && !s.boundReached)
            return waiting;
        Decision go;
        go.clockLetGo = true;
        return go;
    }
    Decision ask;
    ask.step = Step::Ask;
    if (s.boundReached)
        ask.reason = s.heldUpReason.isEmpty() ? EssayFlow::keepStuckReason() : s.heldUpReason;
    else if (!s.keeping && s.failedDraft && *s.failedDraft == s.wanted)
        ask.reason = s.failureReason;
    else
        return waiting;
    ask.question = EssayFlow::leaveUnkeptQuestion(ask.reason);
    return ask;
}

} // namespace EssayLeave
