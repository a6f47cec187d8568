/*
 * Puts the session's shared globals back by plain assignment; nothing is signalled, so the reset
 * reaches only code that reads the fields afterwards.
 */
#include "store/examsession.h"

// Keep in step with the initialisers in the header.
void resetExamSession()
{
    using namespace ExamSession;
    testId = 0;
    testName.clear();
    testKind.clear();
    choice.clear();
    // A copy, so changes to the session's orders leave the default table as it was.
    sectionOrders = defaultSectionOrders;
    activeOrder = SectionOrder{};
    position = 1;
    questionNumber = 1;
    clockSeconds = 3899;
    section = QStringLiteral("Reading");
    location.clear();
    locationTotal.clear();
    browseMode = 0;
    listOrigin.clear();
    currentScreen.clear();
    postedSections.clear();
    introPage = 0;
    questionSeconds = 0;
    answerChosen = 0;
    answerConfirmed = 0;
    twoPartChoices.clear();
    twoPartAnswer.clear();
    yesNoChoices.clear();
    yesNoAnswer.clear();
    optionRowsDetached = 0;
}
