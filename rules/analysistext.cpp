/*
 * Joins the candidate's answer, a right or wrong picture and the solution into one HTML string.
 * The true answer only decides the picture and is not shown.
 */
#include "rules/analysistext.h"

#include "rules/sectionflow.h"
#include "store/answercheck.h"

namespace AnalysisText {

QString answerPaneHtml(const QString &personalAnswer, const QString &trueAnswer, const QString &solution,
                       const QString &appDir)
{
    const QString mark = isAnswerCorrect(personalAnswer, trueAnswer)
                             ? QStringLiteral("<img src = ':/image/right.png'/>")
                             : QStringLiteral("<img src = ':/image/wrong.png'/>");
    // Only the solution passes through rewriteImagePaths(); the mark keeps its resource path.
    return QStringLiteral("您的回答为：") + personalAnswer.toHtmlEscaped() + QStringLiteral("    ") + mark
           + QStringLiteral("<br>") + SectionFlow::rewriteImagePaths(solution, appDir);
}

} // namespace AnalysisText
