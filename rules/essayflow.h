#pragma once

#include "rules/sectionflow.h"

#include <QString>

// What the essay screen decides without a widget: its word count, its mode
// and where each of its ways out leads.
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

// An essay is sent on End only when it holds more than white space.
bool uploadOnEnd(const QString &essay);

} // namespace EssayFlow
