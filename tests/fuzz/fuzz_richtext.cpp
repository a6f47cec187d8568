// libFuzzer target for the filter of outside rich text: whatever comes in,
// the result holds only the kept tags, properly nested and never deeper than
// the bound, no direction control, no raw line or paragraph separator, and
// stays within its limits of visible characters, lines and size; never a
// crash or a sanitizer report. The same text, put inside a quoted attribute
// value after a '>', never shows. The first four bytes choose small limits,
// so that every cap is reached; the rest is the text (UTF-8).

#include "platform/richtextfilter.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Characters a view would break a line at (or take for its own frame
// marks) by themselves: the filter writes a <br> or nothing for them.
bool breaksLines(uint c)
{
    return c == 0x2028 || c == 0x2029 || (c >= 0xfdd0 && c <= 0xfdef) || c == 0xfffe || c == 0xffff;
}

// A private-use character the filter keeps as text: it marks what must not show.
const QChar kMarker(0xe000);

// Walks the filter's output: tags, entities and text. Aborts on anything
// the filter must never give.
void checkOutput(const QString &out, const RichTextFilter::Limits &limits)
{
    static const QStringList allowed = {QStringLiteral("b"), QStringLiteral("i"), QStringLiteral("u"),
                                        QStringLiteral("font")};
    QStringList open;
    int visible = 0;
    int lines = 1;
    int pos = 0;
    while (pos < out.size()) {
        const QChar c = out.at(pos);
        if (c == QLatin1Char('<')) {
            const int end = out.indexOf(QLatin1Char('>'), pos);
            check(end > pos);
            const QString tag = out.mid(pos + 1, end - pos - 1);
            pos = end + 1;
            if (tag == QLatin1String("br")) {
                ++visible;
                ++lines;
            } else if (tag.startsWith(QLatin1Char('/'))) {
                check(!open.isEmpty() && open.takeLast() == tag.mid(1));
            } else {
                const QString name = tag.section(QLatin1Char(' '), 0, 0);
                check(allowed.contains(name));
                if (name != tag) {
                    check(name == QLatin1String("font") && tag.startsWith(QLatin1String("font color=\""))
                          && tag.endsWith(QLatin1Char('"')));
                }
                open << name;
                check(open.size() <= RichTextFilter::maxDepth);
            }
            continue;
        }
        if (c == QLatin1Char('&')) {
            const int end = out.indexOf(QLatin1Char(';'), pos);
            check(end > pos && end - pos <= 17);
            // A numeric entity never stands for a direction control.
            if (out.at(pos + 1) == QLatin1Char('#')) {
                const bool hex = out.at(pos + 2).toLower() == QLatin1Char('x');
                bool number = false;
                const uint value =
                    out.mid(pos + (hex ? 3 : 2), end - pos - (hex ? 3 : 2)).toUInt(&number, hex ? 16 : 10);
                check(number && !RichTextFilter::isDirectionControl(value) && !breaksLines(value));
            }
            pos = end + 1;
        } else {
            check(c != QLatin1Char('>') && c != QLatin1Char('"') && c.unicode() >= 0x20
                  && !RichTextFilter::isDirectionControl(c.unicode()) && !breaksLines(c.unicode()));
            pos += c.isHighSurrogate() ? 2 : 1;
        }
        ++visible;
    }
    check(open.isEmpty());
    // "..." marks a cut.
    check(visible <= limits.visibleChars + 3);
    check(lines <= limits.lines);
    check(out.size() <= 16 * limits.visibleChars + 4096 + 64);
}

// `text` inside a quoted attribute value, after a '>', behind plain text:
// nothing of the value shows, whole or cut anywhere.
void checkQuotedValue(const QString &text, const uint8_t *data, const RichTextFilter::Limits &limits)
{
    static const char *const names[] = {"img", "font", "b", "p", "script", "x"};
    const QChar quote = data[3] & 2 ? QLatin1Char('\'') : QLatin1Char('"');
    QString plain = text.left(data[1]);
    plain.remove(QLatin1Char('<')).remove(QLatin1Char('&')).remove(kMarker);
    QString value = text;
    value.remove(quote);
    const QString html = plain + QLatin1Char('<') + QLatin1String(names[(data[3] >> 3) % 6])
                         + QLatin1String(data[3] & 4 ? " title = " : " title=") + quote + QLatin1Char('>')
                         + kMarker + value + QLatin1Char('>') + kMarker + quote
                         + QLatin1String(" color=red>z");
    for (const RichTextFilter::Limits &each :
         {limits, RichTextFilter::announcement(), RichTextFilter::releaseNotes(),
          RichTextFilter::dictionaryAnswer()}) {
        const QString out = RichTextFilter::filter(html, each);
        checkOutput(out, each);
        check(!out.contains(kMarker));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4 || size > 64 * 1024)
        return 0;
    RichTextFilter::Limits limits;
    limits.visibleChars = 1 + data[0] % 64;
    limits.lines = 1 + data[1] % 8;
    limits.inputChars = 1 + data[2] * 16;
    limits.keepBreaks = data[3] & 1;
    const QString html = QString::fromUtf8(reinterpret_cast<const char *>(data + 4), int(size - 4));
    checkOutput(RichTextFilter::filter(html, limits), limits);
    for (const RichTextFilter::Limits &preset :
         {RichTextFilter::announcement(), RichTextFilter::releaseNotes(), RichTextFilter::dictionaryAnswer()})
        checkOutput(RichTextFilter::filter(html, preset), preset);
    checkQuotedValue(html, data, limits);
    return 0;
}
