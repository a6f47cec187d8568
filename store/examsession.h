#pragma once

#include "store/sectionorder.h"

#include <QString>
#include <QStringList>

// The paper or practice set being worked on and the place in it. Screens
// keep no pointers to each other: the opener writes these fields and then
// constructs the next screen, which reads them. GUI thread only.
namespace ExamSession {

inline int testId = 0;
inline QString testName;
inline QString testKind;
inline QString choice;
// Copied from a constant-initialised table, so this is constant-initialised
// too and safe to read from any other global initialiser.
inline SectionOrders sectionOrders = defaultSectionOrders;
inline SectionOrder activeOrder{};
inline int position = 1;
inline int questionNumber = 1;
inline int clockSeconds = 3899;
inline QString section = QStringLiteral("Reading");
inline QString location;
inline QString locationTotal;
inline int browseMode = 0;
inline QString listOrigin;
inline QString currentScreen;
inline QString postedSections;
inline int introPage = 0;
inline int questionSeconds = 0;
inline int answerChosen = 0;
inline int answerConfirmed = 0;
inline QStringList twoPartChoices;
inline QString twoPartAnswer;
inline QStringList yesNoChoices;
inline QString yesNoAnswer;
inline int optionRowsDetached = 0;

} // namespace ExamSession

// Every field above back to its start value, as at program start.
void resetExamSession();
