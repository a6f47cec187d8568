#include "platform/richtextfilter.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

bool isAllowedColor(const QString &value)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(#[0-9a-fA-F]{3}|#[0-9a-fA-F]{6}|[a-zA-Z]{1,20})$"));
    return pattern.match(value).hasMatch();
}

QString colorOf(const QString &attributes)
{
    static const QRegularExpression pattern(
        QStringLiteral("(?:^|\\s)color\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'>]+))"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(attributes);
    if (!match.hasMatch())
        return QString();
    QString value = match.captured(1);
    if (value.isNull())
        value = match.captured(2);
    if (value.isNull())
        value = match.captured(3);
    value = value.trimmed();
    return isAllowedColor(value) ? value : QString();
}

bool isBlockTag(const QString &name)
{
    static const QStringList blocks = {
        QStringLiteral("p"), QStringLiteral("div"), QStringLiteral("tr"), QStringLiteral("li"),
        QStringLiteral("table"), QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"),
        QStringLiteral("h4"), QStringLiteral("h5"), QStringLiteral("h6"), QStringLiteral("ul"),
        QStringLiteral("ol"), QStringLiteral("blockquote"), QStringLiteral("pre")};
    return blocks.contains(name);
}

bool isHiddenContentTag(const QString &name)
{
    return name == QLatin1String("script") || name == QLatin1String("style")
           || name == QLatin1String("head") || name == QLatin1String("title");
}

// Length of a well-formed entity ("&amp;", "&#20013;", "&#x4e2d;") at `pos`, else 0.
int entityLength(const QString &text, int pos)
{
    static const QRegularExpression pattern(
        QStringLiteral("&(?:[a-zA-Z][a-zA-Z0-9]{1,15}|#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6});"));
    const QRegularExpressionMatch match =
        pattern.match(text, pos, QRegularExpression::NormalMatch,
                      QRegularExpression::AnchoredMatchOption);
    return match.hasMatch() ? match.capturedLength() : 0;
}

class Writer
{
public:
    explicit Writer(int limit) : m_limit(qMax(0, limit)) {}

    bool full() const { return m_cut; }

    void text(QChar c)
    {
        if (!room())
            return;
        switch (c.unicode()) {
        case '<': m_out += QLatin1String("&lt;"); break;
        case '>': m_out += QLatin1String("&gt;"); break;
        case '&': m_out += QLatin1String("&amp;"); break;
        case '"': m_out += QLatin1String("&quot;"); break;
        default: m_out += c; break;
        }
        ++m_visible;
    }

    void entity(const QString &e)
    {
        if (!room())
            return;
        m_out += e;
        ++m_visible;
    }

    void lineBreak()
    {
        // Runs of block ends make one break, and none at the very start.
        if (m_visible == 0 || m_out.endsWith(QLatin1String("<br>")) || !room())
            return;
        m_out += QLatin1String("<br>");
        ++m_visible;
    }

    void open(const QString &name, const QString &color)
    {
        if (m_open.size() >= RichTextFilter::maxDepth || m_cut)
            return;
        m_open.append(name);
        if (name == QLatin1String("font"))
            m_out += color.isEmpty() ? QStringLiteral("<font>")
                                     : QStringLiteral("<font color=\"%1\">").arg(color);
        else
            m_out += QLatin1Char('<') + name + QLatin1Char('>');
    }

    void close(const QString &name)
    {
        const int at = m_open.lastIndexOf(name);
        if (at < 0)
            return;
        // Close what was opened inside it as well, so the result nests.
        while (m_open.size() > at)
            m_out += QLatin1String("</") + m_open.takeLast() + QLatin1Char('>');
    }

    QString finish()
    {
        while (m_out.endsWith(QLatin1String("<br>")))
            m_out.chop(4);
        if (m_cut)
            m_out += QLatin1String("...");
        while (!m_open.isEmpty())
            m_out += QLatin1String("</") + m_open.takeLast() + QLatin1Char('>');
        return m_out;
    }

private:
    bool room()
    {
        if (m_visible < m_limit)
            return true;
        m_cut = true;
        return false;
    }

    int m_limit;
    int m_visible = 0;
    bool m_cut = false;
    QStringList m_open;
    QString m_out;
};

} // namespace

QString RichTextFilter::simpleInline(const QString &html, int maxVisibleChars)
{
    static const QRegularExpression tagPattern(
        QStringLiteral("<(/?)([a-zA-Z][a-zA-Z0-9]*)(\\s[^>]*|/)?>"));
    Writer out(maxVisibleChars);
    QString hiddenUntil; // inside <script> etc.: skip to its end tag
    int pos = 0;
    const int size = html.size();
    while (pos < size && !out.full()) {
        const QChar c = html.at(pos);
        if (c == QLatin1Char('<')) {
            if (html.midRef(pos, 4) == QLatin1String("<!--")) {
                const int end = html.indexOf(QLatin1String("-->"), pos + 4);
                pos = end < 0 ? size : end + 3;
                continue;
            }
            const QRegularExpressionMatch tag = tagPattern.match(
                html, pos, QRegularExpression::NormalMatch, QRegularExpression::AnchoredMatchOption);
            if (!tag.hasMatch()) {
                if (hiddenUntil.isEmpty())
                    out.text(c);
                ++pos;
                continue;
            }
            pos += tag.capturedLength();
            const bool closing = !tag.captured(1).isEmpty();
            const QString name = tag.captured(2).toLower();
            if (!hiddenUntil.isEmpty()) {
                if (closing && name == hiddenUntil)
                    hiddenUntil.clear();
                continue;
            }
            if (isHiddenContentTag(name)) {
                if (!closing && !tag.captured(3).trimmed().endsWith(QLatin1Char('/')))
                    hiddenUntil = name;
            } else if (name == QLatin1String("br")) {
                out.lineBreak();
            } else if (name == QLatin1String("b") || name == QLatin1String("i")
                       || name == QLatin1String("u") || name == QLatin1String("font")) {
                if (closing)
                    out.close(name);
                else
                    out.open(name, name == QLatin1String("font") ? colorOf(tag.captured(3)) : QString());
            } else if (isBlockTag(name)) {
                out.lineBreak();
            } else if (name == QLatin1String("td") || name == QLatin1String("th")) {
                if (closing)
                    out.text(QLatin1Char(' '));
            }
            continue;
        }
        if (!hiddenUntil.isEmpty()) {
            ++pos;
            continue;
        }
        if (c == QLatin1Char('&')) {
            const int length = entityLength(html, pos);
            if (length > 0) {
                out.entity(html.mid(pos, length));
                pos += length;
                continue;
            }
        }
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
            out.text(QLatin1Char(' '));
        else
            out.text(c);
        ++pos;
    }
    return out.finish();
}
