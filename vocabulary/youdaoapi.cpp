/*
 * Runs one dictionary look-up at a time: searchWord sends the request, and handleReply turns the
 * reply into one of two signals, or neither when the body parses to no answer. Phonetics and links
 * go into the shared WordLookup before the signal, so a connected slot can read them there.
 */
#include "vocabulary/youdaoapi.h"

#include "platform/serviceclient.h"
#include "platform/servicesettings.h"
#include "rules/dictionaryanswer.h"
#include "vocabulary/wordlookup.h"

YoudaoAPI::YoudaoAPI(QObject *parent)
    : QObject(parent)
{
}

YoudaoAPI::~YoudaoAPI()
{
    cancel();
}

void YoudaoAPI::searchWord(const QString &word)
{
    cancel();
    const QUrl url = ServiceSettings::dictionaryServiceUrl(QStringLiteral("/api/dictionary.php"));
    pending = ServiceClient::get(url,
                                 {{QStringLiteral("w"), word},
                                  {QStringLiteral("key"), ServiceSettings::dictionaryKey()}},
                                 this, [this](const ServiceReply &reply) { handleReply(reply); });
}

void YoudaoAPI::cancel()
{
    if (pending)
        pending->abort();
    pending = nullptr;
}

bool YoudaoAPI::isSearching() const
{
    return !pending.isNull();
}

void YoudaoAPI::handleReply(const ServiceReply &reply)
{
    // Cleared before a signal goes out, so a directly connected slot sees isSearching() as false
    // and can start a new look-up whose request is not overwritten here.
    pending = nullptr;
    if (!reply.ok) {
        emit searchWordFailed();
        return;
    }
    const std::optional<DictionaryAnswer> answer = parseDictionaryAnswer(reply.body);
    if (!answer)
        return;
    WordLookup::firstPronUrl = answer->firstPronUrl;
    WordLookup::lastPronUrl = answer->lastPronUrl;
    WordLookup::firstPhonetic = answer->firstPhonetic;
    WordLookup::lastPhonetic = answer->lastPhonetic;
    emit searchWordFinished(answer->key, answer->firstPronUrl, answer->lastPronUrl, answer->html);
}
