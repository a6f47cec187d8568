#include "vocabulary/paraphrase.h"

#include "ui/resourceonlydocument.h"

QString paraphraseFromAnswerHtml(const QString &html)
{
    // The answer comes from outside: reading it loads no file.
    ResourceOnlyDocument document;
    document.setHtml(html);
    QString text = document.toPlainText();
    const int sentences = text.indexOf(QStringLiteral("例句："));
    if (sentences >= 0)
        text.truncate(sentences);
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.remove(QStringLiteral("译文："));
    // The heading's line break leaves a blank in front of the meaning.
    return text.trimmed();
}
