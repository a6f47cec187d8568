#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

// One answer of the online dictionary, cut out of its XML by plain string
// search (the service's layout is relied on, not validated).
struct DictionaryAnswer
{
    QString key;           // first <key>
    QString firstPhonetic; // first <ps>: British
    QString lastPhonetic;  // last <ps>: American
    QString firstPronUrl;  // first <pron>: British sound file
    QString lastPronUrl;   // last <pron>: American sound file
    QString html;          // meanings and example sentences for the result view
};

// Reads a reply body: UTF-8 up to its first NUL byte. Nothing (no answer)
// when that leaves an empty text.
std::optional<DictionaryAnswer> parseDictionaryAnswer(const QByteArray &body);

// The text between the first (or last) <tag> and the first (or last)
// </tag>. An absent tag does not give empty text: the cut follows
// QString::mid, which the dictionary window relies on ("version" in a link
// from an answer without <pron>).
QString firstElementText(const QString &answer, const QString &tag);
QString lastElementText(const QString &answer, const QString &tag);

// A pronunciation link as a URL to play: only http and https links; any
// other link gives an empty URL.
QUrl playablePronunciationUrl(const QString &link);
