#pragma once

#include <QByteArray>
#include <QString>

// The online dictionary of the local stand-in: a small word list answered
// in the dictionary service's XML (key, phonetics, pronunciation links,
// meanings, example sentences), and one short tone served for every
// pronunciation link it hands out.
namespace StandInDictionary {

inline constexpr char lookupPath[] = "/api/dictionary.php";

// The answer to a look-up; `rawQuery` is the request's query ("w=go&key=...")
// and `baseUrl` the stand-in's own address for the sound links. A word not
// in the list gets an answer with its key alone.
QByteArray answer(const QByteArray &rawQuery, const QString &baseUrl);

// "/sound/<word>-uk.wav" and "/sound/<word>-us.wav".
bool isSoundPath(const QByteArray &path);

// A short WAV tone (8 kHz, 8 bit, mono).
QByteArray sound();

} // namespace StandInDictionary
