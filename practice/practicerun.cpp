/*
 * Picks the screen End opens purely from the origin string, without touching session state.
 */
#include "practice/practicerun.h"

namespace PracticeRun {

Screen endTarget(const QString &listOrigin)
{
    if (listOrigin == QLatin1String("practice_Ctb"))
        return Screen::PracticeWrongBook;
    if (listOrigin == QLatin1String("practice_Scb"))
        return Screen::PracticeCollectBook;
    // An empty or differently cased origin also lands here.
    return Screen::PracticeList;
}

} // namespace PracticeRun
