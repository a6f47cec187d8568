#pragma once

#include "rules/sectionflow.h"

#include <QString>

#include <optional>

// What the essay screen decides without a widget: its word count, its mode,
// its clock, when what is written is kept and where each of its ways out
// leads.
namespace EssayFlow {

// Words of an essay: white space runs (line breaks included) count as one
// blank and the ends are trimmed; an empty result has 0 words. Otherwise
// every blank and every one of ! : ; ' ? , . before the last character
// starts a new word. So a mark followed by a blank counts twice, and
// hyphens, dashes and Chinese punctuation do not separate.
int wordCount(const QString &essay);

// "Word Count: " followed by the count.
QString wordCountText(int count);

// The stored essay is shown for reading (no clock, nothing stored) when the
// screen is opened from the analysis viewer, from the score report or by a
// browse of the paper.
bool isViewingMode(const QString &currentScreen, const QString &listOrigin, int browseMode);

enum class Target {
    None,
    Runner,          // test, on the first question after the essay
    AnalysisViewer,  // test_jiexi
    PaperList,       // test_list
    ScoreReport,     // test_pingfen
    WrongAnswerBook, // test_ctb
    CollectionBook,  // test_scb
};

// Where the viewing mode's Next (`fromNext`) or its return button leads.
Target viewingTarget(bool fromNext, int position, const QString &currentScreen, const QString &listOrigin,
                     int browseMode);

// Where a submitted essay leads: the runner when the essay opened the order
// (position 1), else the score report.
Target submitTarget(int position);

// Where End leads, by the list the run was started from.
Target endTarget(const QString &listOrigin);

// The getanswers fields of an essay upload.
SectionFlow::GetAnswersRequest essayUpload(const QString &essay, int testId, const QString &moudle,
                                           const QString &softVersion);

// The essay clock's seconds when the screen opens for writing: what the
// opener set (1799 at a section start, the paper's stored seconds on
// Continue), but never more than the essay had when it was last kept
// (`keptSeconds`, none when no clock was kept), and never below -1.
int openingSeconds(int openerSeconds, std::optional<int> keptSeconds);

// Whether the essay being written is due to be kept again: its text is not
// the one kept, no seconds are kept, or the clock moved a few seconds away
// from the kept ones.
bool draftKeepDue(const QString &essay, int seconds, const QString &keptEssay,
                  std::optional<int> keptSeconds);

// What is typed is on the disk within this time of the key (a crash loses
// no more); the screen looks whether a keep is due twice as often.
constexpr int keptWithinMs = 2000;

// What the essay screen says on the screen itself, never in a box that
// would take the keys from the essay (`reason` as recordFailureText gives
// it): while what is written cannot be kept, until a keep succeeds; while
// the draft kept before cannot be read (nothing is written then, and
// nothing kept over it); while a keep under way holds up leaving.
QString keepFailureNotice(const QString &reason);
QString draftUnreadableNotice(const QString &reason);
// Said while the essay's own row or its prompt cannot be read.
QString essayUnreadableNotice(const QString &reason);
QString keepingNotice();
// While a hand-in waits for a keep held up by a slow disk.
QString handInWaitNotice();
// The question before the screen goes while what is written is not kept:
// OK leaves, anything else stays. It tells what the latest keep met, never
// how the file is now: the keeps go on while it is open, and it closes once
// one of them succeeds.
QString leaveUnkeptQuestion(const QString &reason);
// The reason given when the program's end found a keep still under way at
// its bound with no record file found held (a disk that does not answer).
QString keepStuckReason();

} // namespace EssayFlow
