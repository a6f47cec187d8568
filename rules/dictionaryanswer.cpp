#include "rules/dictionaryanswer.h"

#include "platform/richtextfilter.h"

namespace {

QString openingTag(const QString &tag)
{
    return QLatin1Char('<') + tag + QLatin1Char('>');
}

QString closingTag(const QString &tag)
{
    return QLatin1String("</") + tag + QLatin1Char('>');
}

QString cut(const QString &answer, int start, int end, int tagLength)
{
    return answer.mid(start + tagLength, end - start - tagLength);
}

// The stretch from the first `from` up to, not including, the last `to`.
QString stretch(const QString &answer, const QString &from, const QString &to)
{
    const int start = answer.indexOf(from);
    const int end = answer.lastIndexOf(to);
    return answer.mid(start, end - start);
}

// The service's meanings or example sentences with their elements turned
// into line breaks and bold, as rules applied in this order; then through
// the filter of outside rich text, which keeps exactly that markup of a
// well-formed answer.
QString answerPart(QString part)
{
    static const struct
    {
        const char *text;
        const char *replacement;
    } rules[] = {
        {"\r\n", ""},           {"<pos>", ""},
        {"<orig>", "#<b>"},     {"</orig><trans>", "</b>#"},
        {"<sent>", ""},         {"</sent>", ""},
        {"</trans>", "##"},     {"</pos>", ""},
        {"<acceptation>", " "}, {"</acceptation>", "##"},
        {"#", "<br>"},
    };
    for (const auto &rule : rules)
        part.replace(QLatin1String(rule.text), QLatin1String(rule.replacement));
    return RichTextFilter::filter(part, RichTextFilter::dictionaryAnswer());
}

QString answerHtml(const QString &answer)
{
    const QString meanings = stretch(answer, QStringLiteral("<pos>"), QStringLiteral("</acceptation>"));
    const QString sentences = stretch(answer, QStringLiteral("<sent>"), QStringLiteral("</sent>"));
    // The headings' own "#" marks are already line breaks here: no rule
    // could match across a heading's edge.
    QString html = QStringLiteral("<h3><div style='color:red'>译文：</div></h3><br>") + answerPart(meanings)
                   + QStringLiteral("<br><br><h3><div style='color:red'>例句：</div></h3>")
                   + answerPart(sentences);
    if (meanings.isEmpty())
        html.remove(QStringLiteral("译文："));
    if (sentences.isEmpty())
        html.remove(QStringLiteral("例句："));
    return html;
}

} // namespace

QString firstElementText(const QString &answer, const QString &tag)
{
    const QString open = openingTag(tag);
    return cut(answer, answer.indexOf(open), answer.indexOf(closingTag(tag)), open.size());
}

QString lastElementText(const QString &answer, const QString &tag)
{
    const QString open = openingTag(tag);
    return cut(answer, answer.lastIndexOf(open), answer.lastIndexOf(closingTag(tag)), open.size());
}

std::optional<DictionaryAnswer> parseDictionaryAnswer(const QByteArray &body)
{
    const int nul = body.indexOf('\0');
    const QString answer = QString::fromUtf8(nul < 0 ? body : body.left(nul));
    if (answer.isEmpty())
        return std::nullopt;

    const QString key = QStringLiteral("key");
    const QString pron = QStringLiteral("pron");
    const QString ps = QStringLiteral("ps");
    DictionaryAnswer result;
    result.key = firstElementText(answer, key);
    result.firstPronUrl = firstElementText(answer, pron);
    result.lastPronUrl = lastElementText(answer, pron);
    result.firstPhonetic = firstElementText(answer, ps);
    result.lastPhonetic = lastElementText(answer, ps);
    result.html = answerHtml(answer);
    return result;
}

QUrl playablePronunciationUrl(const QString &link)
{
    const QUrl url(link, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        return QUrl();
    }
    return url;
}
