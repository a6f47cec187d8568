#pragma once

#include <QString>

// The meaning kept with an added word or sentence, from a dictionary answer's
// HTML: its plain text (line breaks as line feeds) before the first "例句：",
// every line feed turned into one blank, every "译文：" removed, and no
// white space left at either end.
QString paraphraseFromAnswerHtml(const QString &html);
