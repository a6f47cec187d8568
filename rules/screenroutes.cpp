/*
 * Looks up a stored origin text, by exact and case-sensitive match, in a fixed table built on the
 * first call and hands back the screen it names.
 */
#include "rules/screenroutes.h"

#include <QHash>
#include <QString>

bool screenForOrigin(const QString &origin, Screen *screen)
{
    static const QHash<QString, Screen> origins = {
        {QStringLiteral("test_List"), Screen::PaperList},
        {QStringLiteral("test_Ctb"), Screen::WrongBook},
        {QStringLiteral("test_Scb"), Screen::CollectBook},
        {QStringLiteral("test_Pingfen"), Screen::ScoreReport},
        {QStringLiteral("test_Jiexi"), Screen::AnalysisViewer},
        {QStringLiteral("test"), Screen::Runner},
        {QStringLiteral("practice_List"), Screen::PracticeList},
        {QStringLiteral("practice_Ctb"), Screen::PracticeWrongBook},
        {QStringLiteral("practice_Scb"), Screen::PracticeCollectBook},
        {QStringLiteral("practice_Pingfen"), Screen::PracticeReport},
        {QStringLiteral("practice_Jiexi"), Screen::PracticeViewer},
        {QStringLiteral("practice"), Screen::PracticeRunner},
    };
    const auto it = origins.constFind(origin);
    // An unknown text leaves *screen as the caller set it.
    if (it == origins.constEnd())
        return false;
    // A null pointer is allowed, for callers that only ask whether the text is known.
    if (screen)
        *screen = it.value();
    return true;
}
