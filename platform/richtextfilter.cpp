#include "platform/richtextfilter.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

enum class Kind : unsigned char { Other, Bold, Italic, Underline, Font, Break, Block, Cell, Hidden };

bool same(const char *name, const char *known, int length)
{
    return std::memcmp(name, known, size_t(length)) == 0;
}

// `name`: ASCII lower case, `length` characters.
Kind kindOf(const char *name, int length)
{
    switch (length) {
    case 1:
        switch (name[0]) {
        case 'b': return Kind::Bold;
        case 'i': return Kind::Italic;
        case 'u': return Kind::Underline;
        case 'p': return Kind::Block;
        default: return Kind::Other;
        }
    case 2:
        if (same(name, "br", 2))
            return Kind::Break;
        if (same(name, "td", 2) || same(name, "th", 2))
            return Kind::Cell;
        if ((name[0] == 'h' && name[1] >= '1' && name[1] <= '6') || same(name, "tr", 2) || same(name, "li", 2)
            || same(name, "ul", 2) || same(name, "ol", 2))
            return Kind::Block;
        return Kind::Other;
    case 3: return same(name, "div", 3) || same(name, "pre", 3) ? Kind::Block : Kind::Other;
    case 4:
        if (same(name, "font", 4))
            return Kind::Font;
        return same(name, "head", 4) ? Kind::Hidden : Kind::Other;
    case 5:
        if (same(name, "table", 5))
            return Kind::Block;
        return same(name, "style", 5) || same(name, "title", 5) ? Kind::Hidden : Kind::Other;
    case 6: return same(name, "script", 6) ? Kind::Hidden : Kind::Other;
    case 10: return same(name, "blockquote", 10) ? Kind::Block : Kind::Other;
    default: return Kind::Other;
    }
}

QLatin1String openTag(Kind kind)
{
    switch (kind) {
    case Kind::Bold: return QLatin1String("<b>");
    case Kind::Italic: return QLatin1String("<i>");
    case Kind::Underline: return QLatin1String("<u>");
    default: return QLatin1String("<font>");
    }
}

QLatin1String closeTag(Kind kind)
{
    switch (kind) {
    case Kind::Bold: return QLatin1String("</b>");
    case Kind::Italic: return QLatin1String("</i>");
    case Kind::Underline: return QLatin1String("</u>");
    default: return QLatin1String("</font>");
    }
}

bool isAsciiLetter(ushort c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiDigit(ushort c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit(ushort c)
{
    return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isBlank(ushort c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

uint digitValue(ushort hexDigit)
{
    return isAsciiDigit(hexDigit) ? uint(hexDigit - '0') : uint((hexDigit | 0x20) - 'a' + 10);
}

char lowerAscii(ushort c)
{
    return char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
}

// "#rgb", "#rrggbb" or a colour name.
bool isAllowedColor(QStringView value)
{
    if (value.isEmpty())
        return false;
    if (value.front() == QLatin1Char('#')) {
        if (value.size() != 4 && value.size() != 7)
            return false;
        return std::all_of(value.begin() + 1, value.end(), [](QChar c) { return isHexDigit(c.unicode()); });
    }
    return value.size() <= 20
           && std::all_of(value.begin(), value.end(), [](QChar c) { return isAsciiLetter(c.unicode()); });
}

// U+2028 and U+2029: a view breaks the line there (U+2029 even in plain
// HTML), so they count as line breaks and are written as one.
bool isLineSeparator(uint value)
{
    return value == 0x2028 || value == 0x2029;
}

// U+FDD0..U+FDEF, U+FFFE and U+FFFF: no text holds them, and a view takes
// some of them for its own frame marks (a new paragraph each).
bool isNonCharacter(uint value)
{
    return (value >= 0xfdd0 && value <= 0xfdef) || value == 0xfffe || value == 0xffff;
}

// Code points a numeric entity may stand for: no control character, no
// direction control, no surrogate, no non-character of the first plane.
bool isAllowedCodePoint(uint value)
{
    if (value < 0x20)
        return value == '\t' || value == '\n' || value == '\r';
    return value != 0x7f && !RichTextFilter::isDirectionControl(value) && (value < 0xd800 || value > 0xdfff)
           && !isNonCharacter(value) && value <= 0x10ffff;
}

class Filter
{
public:
    Filter(QStringView input, const RichTextFilter::Limits &limits)
        : m_in(input.data())
        , m_end(int(std::min<qsizetype>(input.size(), std::max(0, limits.inputChars))))
        , inputCut(input.size() > m_end)
        , m_limits(limits)
        , outputLimit(16 * std::max(0, limits.visibleChars) + 4096)
    {
        out.reserve(std::min(m_end + 16, outputLimit));
    }

    QString run()
    {
        int pos = 0;
        while (pos < m_end && !cut) {
            const ushort c = m_in[pos].unicode();
            if (c == '<' && (hiddenLength == 0 || !hiddenRaw || endsRawText(pos)))
                pos = markup(pos);
            else if (hiddenLength > 0)
                ++pos;
            else if (c == '&')
                pos = entity(pos);
            else
                pos = character(pos);
        }
        if (pos >= m_end && inputCut)
            cut = true;
        return finish();
    }

private:
    struct Open
    {
        Kind kind;
        QString color;
    };

    // ---- reading --------------------------------------------------------

    // The first '>' at or after `from` (before the end of what is read), or
    // -1. Searches only move forward, so the whole input is looked at once.
    int closingBracket(int from)
    {
        if (bracketFrom <= from && (bracket < 0 || bracket >= from))
            return bracket;
        bracketFrom = from;
        bracket = -1;
        for (int i = from; i < m_end; ++i) {
            if (m_in[i].unicode() == '>') {
                bracket = i;
                break;
            }
        }
        return bracket;
    }

    // At a '<': a tag, a comment or a declaration is consumed; anything
    // else is the text "<".
    int markup(int pos)
    {
        int p = pos + 1;
        const bool closing = p < m_end && m_in[p].unicode() == '/';
        if (closing)
            ++p;
        if (p < m_end && isAsciiLetter(m_in[p].unicode()))
            return tag(pos, p, closing);
        if (!closing && p < m_end && (m_in[p].unicode() == '!' || m_in[p].unicode() == '?')) {
            if (p + 2 < m_end && m_in[p + 1].unicode() == '-' && m_in[p + 2].unicode() == '-')
                return commentEnd(p + 3);
            const int end = closingBracket(p);
            return end >= 0 ? end + 1 : unfinished(pos);
        }
        if (p >= m_end)
            return unfinished(pos);
        if (hiddenLength == 0)
            character(pos);
        return pos + 1;
    }

    // Markup from `pos` that does not end before the end of what is read.
    // Where the input was cut, it is the start of what was cut off: the
    // text ends before it, so nothing of a tag or an entity shows. In a
    // whole input its first character is text.
    int unfinished(int pos)
    {
        if (inputCut) {
            cut = true;
            return m_end;
        }
        if (hiddenLength == 0)
            character(pos);
        return pos + 1;
    }

    // A start tag's attributes run from `from`; the '>' that ends the tag,
    // or -1 when it does not end before the end of what is read. A quoted
    // value is part of the tag, '>' and all, as a browser reads it: quotes
    // open a value only after "name=". Each call looks at each character
    // once, and the next one starts after it.
    int tagEnd(int from) const
    {
        enum { Between, AfterName, BeforeValue, Quoted, Unquoted } state = Between;
        ushort quote = 0;
        for (int i = from; i < m_end; ++i) {
            const ushort c = m_in[i].unicode();
            switch (state) {
            case Between:
            case AfterName:
                if (c == '>')
                    return i;
                if (c == '/')
                    state = Between;
                else if (c == '=' && state == AfterName)
                    state = BeforeValue;
                else if (!isBlank(c))
                    state = AfterName; // a name, or part of one; blanks after it keep it
                break;
            case BeforeValue:
                if (c == '"' || c == '\'') {
                    quote = c;
                    state = Quoted;
                } else if (c == '>') {
                    return i;
                } else if (!isBlank(c)) {
                    state = Unquoted;
                }
                break;
            case Quoted:
                if (c == quote)
                    state = Between;
                break;
            case Unquoted:
                if (c == '>')
                    return i;
                if (isBlank(c))
                    state = Between;
                break;
            }
        }
        return -1;
    }

    // A tag that does not end before the end of what is read holds the
    // rest of it: nothing more shows, neither its name nor its values.
    int unterminatedTag()
    {
        if (inputCut)
            cut = true;
        return m_end;
    }

    // At a '<' inside <script> and the like: whether it opens their end
    // tag ("</script" then a blank, '/', '>' or the end of what is read).
    bool endsRawText(int pos) const
    {
        int p = pos + 1;
        if (p >= m_end || m_in[p].unicode() != '/')
            return p >= m_end;
        ++p;
        for (int i = 0; i < hiddenLength; ++i, ++p) {
            if (p >= m_end)
                return true;
            if (lowerAscii(m_in[p].unicode()) != hiddenName[i])
                return false;
        }
        return p >= m_end || isBlank(m_in[p].unicode()) || m_in[p].unicode() == '/'
               || m_in[p].unicode() == '>';
    }

    // Past the "-->" that ends a comment opened before `from`; the end of
    // what is read when there is none.
    int commentEnd(int from)
    {
        for (int i = from; i + 2 < m_end; ++i) {
            if (m_in[i].unicode() == '-' && m_in[i + 1].unicode() == '-' && m_in[i + 2].unicode() == '>')
                return i + 3;
        }
        return m_end;
    }

    int tag(int pos, int nameStart, bool closing)
    {
        char name[12];
        int length = 0;
        int p = nameStart;
        while (p < m_end && (isAsciiLetter(m_in[p].unicode()) || isAsciiDigit(m_in[p].unicode()))) {
            if (length < int(sizeof name))
                name[length] = lowerAscii(m_in[p].unicode());
            ++length;
            ++p;
        }
        if (p >= m_end)
            return unterminatedTag();
        const ushort next = m_in[p].unicode();
        int end = -1;
        if (next == '>') {
            end = p;
        } else if (next == '/' || isBlank(next)) {
            end = tagEnd(p);
            if (end < 0)
                return unterminatedTag();
        } else {
            // Not a tag: its "<" is text.
            if (hiddenLength == 0)
                character(pos);
            return pos + 1;
        }
        const Kind kind = length <= int(sizeof name) ? kindOf(name, length) : Kind::Other;
        if (hiddenLength > 0) {
            if (closing && length == hiddenLength && same(name, hiddenName, length))
                hiddenLength = 0;
            return end + 1;
        }
        switch (kind) {
        case Kind::Hidden:
            if (!closing && m_in[end - 1].unicode() != '/') {
                std::memcpy(hiddenName, name, size_t(length));
                hiddenLength = length;
                hiddenRaw = !(length == 4 && same(name, "head", 4));
            }
            break;
        case Kind::Break: lineBreak(); break;
        case Kind::Bold:
        case Kind::Italic:
        case Kind::Underline:
        case Kind::Font:
            if (closing)
                close(kind);
            else
                open(kind, kind == Kind::Font ? colorOf(p, end) : QString());
            break;
        case Kind::Block: blockBoundary(); break;
        case Kind::Cell:
            if (closing)
                text(' ');
            break;
        case Kind::Other: break;
        }
        return end + 1;
    }

    // The value of the first "color" attribute in [from, to), when it is a
    // colour; else empty.
    QString colorOf(int from, int to) const
    {
        int p = from;
        while (p < to) {
            while (p < to && (isBlank(m_in[p].unicode()) || m_in[p].unicode() == '/'))
                ++p;
            const int nameStart = p;
            while (p < to && !isBlank(m_in[p].unicode()) && m_in[p].unicode() != '=')
                ++p;
            const QStringView attribute(m_in + nameStart, p - nameStart);
            while (p < to && isBlank(m_in[p].unicode()))
                ++p;
            QStringView value;
            if (p < to && m_in[p].unicode() == '=') {
                ++p;
                while (p < to && isBlank(m_in[p].unicode()))
                    ++p;
                if (p < to && (m_in[p].unicode() == '"' || m_in[p].unicode() == '\'')) {
                    const ushort quote = m_in[p].unicode();
                    const int start = ++p;
                    while (p < to && m_in[p].unicode() != quote)
                        ++p;
                    value = QStringView(m_in + start, p - start);
                    if (p < to)
                        ++p;
                } else {
                    const int start = p;
                    while (p < to && !isBlank(m_in[p].unicode()))
                        ++p;
                    value = QStringView(m_in + start, p - start);
                }
            }
            if (attribute.compare(QLatin1String("color"), Qt::CaseInsensitive) == 0) {
                value = value.trimmed();
                return isAllowedColor(value) ? value.toString() : QString();
            }
        }
        return QString();
    }

    int entity(int pos)
    {
        int p = pos + 1;
        if (p < m_end && m_in[p].unicode() == '#') {
            ++p;
            const bool hex = p < m_end && (m_in[p].unicode() == 'x' || m_in[p].unicode() == 'X');
            if (hex)
                ++p;
            const int digitsStart = p;
            uint value = 0;
            while (p < m_end && p - digitsStart < (hex ? 6 : 7)
                   && (hex ? isHexDigit(m_in[p].unicode()) : isAsciiDigit(m_in[p].unicode()))) {
                value = value * (hex ? 16 : 10) + digitValue(m_in[p].unicode());
                ++p;
            }
            if (p > digitsStart && p < m_end && m_in[p].unicode() == ';') {
                // A character no view should get is dropped with its entity.
                if (isLineSeparator(value))
                    lineBreak();
                else if (isAllowedCodePoint(value))
                    raw(pos, p + 1 - pos);
                return p + 1;
            }
        } else if (p < m_end && isAsciiLetter(m_in[p].unicode())) {
            const int nameStart = p;
            while (p < m_end && p - nameStart < 16
                   && (isAsciiLetter(m_in[p].unicode()) || isAsciiDigit(m_in[p].unicode())))
                ++p;
            if (p - nameStart >= 2 && p < m_end && m_in[p].unicode() == ';') {
                raw(pos, p + 1 - pos);
                return p + 1;
            }
        }
        if (p >= m_end)
            return unfinished(pos);
        text('&');
        return pos + 1;
    }

    int character(int pos)
    {
        const ushort c = m_in[pos].unicode();
        if (c < 0x20) {
            if (c == '\t' || c == '\n' || c == '\r')
                text(' ');
        } else if (QChar::isHighSurrogate(c)) {
            if (pos + 1 < m_end && QChar::isLowSurrogate(m_in[pos + 1].unicode())) {
                raw(pos, 2);
                return pos + 2;
            }
        } else if (isLineSeparator(c)) {
            lineBreak();
        } else if (!QChar::isLowSurrogate(c) && c != 0x7f && !isNonCharacter(c)
                   && !RichTextFilter::isDirectionControl(c)) {
            text(c);
        }
        return pos + 1;
    }

    // ---- writing --------------------------------------------------------

    bool roomForVisible()
    {
        if (m_visible < m_limits.visibleChars && out.size() < outputLimit)
            return true;
        cut = true;
        return false;
    }

    // Writes a break that waits and the tags opened since the last text.
    bool startText()
    {
        if (pendingBreak) {
            pendingBreak = false;
            // Only with room for the text after it.
            if (m_visible + 1 >= m_limits.visibleChars) {
                cut = true;
                return false;
            }
            writeBreak();
        }
        if (cut)
            return false;
        while (m_written < depth)
            writeOpen(m_open[m_written++]);
        return roomForVisible();
    }

    void text(ushort c)
    {
        if (!startText())
            return;
        switch (c) {
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '&': out += QLatin1String("&amp;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        default: out += QChar(c); break;
        }
        ++m_visible;
        afterBreak = false;
    }

    // One visible character written as it stands in the input (an entity,
    // a surrogate pair).
    void raw(int pos, int length)
    {
        if (!startText())
            return;
        out.append(m_in + pos, length);
        ++m_visible;
        afterBreak = false;
    }

    void writeBreak()
    {
        if (m_lines >= m_limits.lines) {
            cut = true;
            return;
        }
        if (!roomForVisible())
            return;
        out += QLatin1String("<br>");
        ++m_lines;
        ++m_visible;
        afterBreak = true;
    }

    void lineBreak()
    {
        if (!m_limits.keepBreaks) {
            blockBoundary();
            return;
        }
        pendingBreak = false;
        writeBreak();
    }

    // Runs of boundaries make one break, and none at the very start.
    void blockBoundary()
    {
        if (m_visible > 0 && !afterBreak)
            pendingBreak = true;
    }

    void open(Kind kind, const QString &color)
    {
        if (depth >= RichTextFilter::maxDepth)
            return;
        m_open[depth].kind = kind;
        m_open[depth].color = color;
        ++depth;
    }

    void close(Kind kind)
    {
        int at = depth - 1;
        while (at >= 0 && m_open[at].kind != kind)
            --at;
        if (at < 0)
            return;
        // What was opened inside it closes too, so the result nests.
        while (m_written > at)
            out += closeTag(m_open[--m_written].kind);
        depth = at;
    }

    void writeOpen(const Open &open)
    {
        if (open.kind == Kind::Font && !open.color.isEmpty())
            out += QLatin1String("<font color=\"") + open.color + QLatin1String("\">");
        else
            out += openTag(open.kind);
    }

    QString finish()
    {
        if (cut)
            out += QLatin1String("...");
        while (m_written > 0)
            out += closeTag(m_open[--m_written].kind);
        return out;
    }

    const QChar *m_in;
    const int m_end;
    const bool inputCut;
    const RichTextFilter::Limits m_limits;
    const int outputLimit;

    // The last search for '>': where it started and what it found.
    int bracketFrom = std::numeric_limits<int>::max();
    int bracket = -1;
    char hiddenName[12] = {};
    int hiddenLength = 0;   // inside <script> and the like while > 0
    bool hiddenRaw = false; // ... whose text holds no markup (all but <head>)

    QString out;
    int m_visible = 0;
    int m_lines = 1;
    bool cut = false;
    bool pendingBreak = false;
    bool afterBreak = false;
    Open m_open[RichTextFilter::maxDepth];
    int depth = 0;     // tags open
    int m_written = 0; // of them, written (a tag is written with the first text inside it)
};

} // namespace

RichTextFilter::Limits RichTextFilter::announcement()
{
    return {announcementChars, 6, 64 * 1024, false};
}

RichTextFilter::Limits RichTextFilter::releaseNotes()
{
    return {releaseNotesChars, 40, 128 * 1024, false};
}

RichTextFilter::Limits RichTextFilter::dictionaryAnswer()
{
    return {20000, 400, 256 * 1024, true};
}

bool RichTextFilter::isDirectionControl(uint codePoint)
{
    return (codePoint >= 0x202a && codePoint <= 0x202e) || (codePoint >= 0x2066 && codePoint <= 0x2069);
}

QString RichTextFilter::withoutDirectionControls(QString text)
{
    const auto kept =
        std::remove_if(text.begin(), text.end(), [](QChar c) { return isDirectionControl(c.unicode()); });
    text.truncate(int(kept - text.begin()));
    return text;
}

QString RichTextFilter::filter(QStringView html, const Limits &limits)
{
    return Filter(html, limits).run();
}
