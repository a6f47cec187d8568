/*
 * Turns question HTML into plain text for the list tables by pointing its images at appDir and
 * letting a QTextDocument strip the markup.
 */
#include "results/questionplaintext.h"

#include "rules/sectionflow.h"

#include <QTextDocument>

namespace ReportTexts {

QString questionPlainText(const QString &html, const QString &appDir, bool dropHashes)
{
    QString source = SectionFlow::rewriteImagePaths(html, appDir);
    if (dropHashes)
        source.remove(QLatin1Char('#'));
    QTextDocument document;
    document.setHtml(source);
    return document.toPlainText();
}

} // namespace ReportTexts
