#pragma once

#include <QString>
#include <QStringView>

// Rich text that comes from outside (the maker's announcement and release
// notes, the dictionary's answers) reaches a view only through this filter:
// laying out deep tables or megabytes of markup stalls a screen for minutes.
// Only simple inline markup survives: <b>, <i>, <u>, <font color=...> and
// <br>; every other tag is dropped (its text stays), a block boundary becomes
// a line break, the text of <script>/<style>/<head>/<title> goes, and so do
// control characters and direction controls. U+2028 and U+2029 are line
// breaks like <br>. A quoted attribute value is part of its tag, '>' and
// all; a tag that does not end takes the rest of the input with it. Where
// the input is cut, the text ends before a tag or entity the cut runs
// through.
//
// One pass over the input, which stops after a bounded stretch of it; the
// result is bounded in visible characters, lines, nesting and size, and is
// always well-formed (every kept tag closed). "..." marks a cut.
class RichTextFilter
{
public:
    struct Limits
    {
        int visibleChars = 0; // text characters; an entity or a line break counts as one
        int lines = 1;        // line breaks + 1
        int inputChars = 0;   // input read at most; anything beyond is cut
        // Every <br> stays where it is (the dictionary lays its answer out
        // with them); otherwise runs of breaks become one and none begins
        // or ends the text.
        bool keepBreaks = false;
    };

    static constexpr int announcementChars = 300;
    static constexpr int releaseNotesChars = 2000;
    // Open tags kept at once; deeper markup loses its formatting, not its text.
    static constexpr int maxDepth = 8;

    static Limits announcement();
    static Limits releaseNotes();
    static Limits dictionaryAnswer();

    static QString filter(QStringView html, const Limits &limits);

    // U+202A..U+202E and U+2066..U+2069: outside text never keeps them (they
    // would turn the text after them around, up to the end of the line).
    static bool isDirectionControl(uint codePoint);
    // Outside text shown as plain text (a label), without them.
    static QString withoutDirectionControls(QString text);
};
