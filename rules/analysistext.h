#pragma once

#include <QString>

// The texts of the analysis viewers that need no widget.
namespace AnalysisText {

// The analysis pane: "您的回答为：" with the stored answer exactly as stored
// (HTML-escaped, so it never turns into markup), four blanks, the right or
// wrong picture (judged by isAnswerCorrect), a line break and the solution
// with its image paths pointing into `appDir`.
QString answerPaneHtml(const QString &personalAnswer, const QString &trueAnswer, const QString &solution,
                       const QString &appDir);

} // namespace AnalysisText
