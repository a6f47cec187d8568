#pragma once

#include <QString>

// Rich text that comes from outside (the maker's announcement, release
// notes) is shown by QLabel/QTextBrowser, whose layout of deep tables and
// long documents can stall the screen for a minute. Only simple inline
// markup survives: <b>, <i>, <u>, <font color=...> and <br>; every other
// tag is dropped (its text stays), a block end becomes a line break, the
// text of <script>/<style>/<head> goes, and the visible text is capped.
class RichTextFilter
{
public:
    static constexpr int announcementChars = 300;
    static constexpr int releaseNotesChars = 2000;
    // Open tags kept at once; deeper markup loses its formatting, not its text.
    static constexpr int maxDepth = 8;

    // `html` reduced to the markup above, at most `maxVisibleChars` visible
    // characters (an entity or a line break counts as one), "..." added
    // when cut. Always well-formed: every kept tag is closed.
    static QString simpleInline(const QString &html, int maxVisibleChars);
};
