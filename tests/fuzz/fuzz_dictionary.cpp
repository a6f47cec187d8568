// libFuzzer target for the dictionary answer parser: any reply body (empty,
// cut, NUL-first, CRLF, garbage) must give no answer or an answer whose
// parts are plain texts, never a crash or a sanitizer report.

#include "rules/dictionaryanswer.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QByteArray body(reinterpret_cast<const char *>(data), int(size));
    const std::optional<DictionaryAnswer> answer = parseDictionaryAnswer(body);
    const int nul = body.indexOf('\0');
    const bool emptyText = QString::fromUtf8(nul < 0 ? body : body.left(nul)).isEmpty();
    if (bool(answer) == emptyText)
        std::abort();
    if (answer) {
        // Every cut lies inside the answer; the HTML never keeps a raw "#".
        const int limit = body.size() * 4 + 1024;
        if (answer->key.size() > limit || answer->firstPronUrl.size() > limit
            || answer->lastPhonetic.size() > limit)
            std::abort();
        if (answer->html.contains(QLatin1Char('#')))
            std::abort();
        playablePronunciationUrl(answer->firstPronUrl);
        playablePronunciationUrl(answer->lastPronUrl);
    }
    return 0;
}
