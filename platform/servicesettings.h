#pragma once

#include <QString>
#include <QUrl>

// Addresses of the outside services, kept in the settings store: the
// maker's web service (announcements, updates, answer uploads, error
// reports) and the online dictionary (host and key). All are empty until
// configured; a URL built on an empty address is invalid, and handing it to
// QNetworkAccessManager gives a reply that fails like a network error.
class ServiceSettings
{
public:
    static QString makerServiceKey();   // "service/baseUrl"
    static QString dictionaryHostKey(); // "dictionary/host"
    static QString dictionaryKeyKey();  // "dictionary/key"

    // Base address of the maker's service: "http://host[:port][/prefix]"
    // or just "host[:port]" (plain HTTP then).
    static QString makerServiceBase();
    static bool setMakerServiceBase(const QString &base);

    // Host (with port where needed) of the dictionary service, plain HTTP.
    static QString dictionaryHost();
    static bool setDictionaryHost(const QString &host);

    // API key of the dictionary service. Never written to debug output.
    static QString dictionaryKey();
    static bool setDictionaryKey(const QString &key);

    // makerServiceBase() followed by `path` (for example "/zep/softcheck").
    // Invalid (empty) when the base is unset or not an http(s) address.
    static QUrl makerServiceUrl(const QString &path);

    // "http://" + dictionaryHost() followed by `path`; invalid when unset.
    // Add the query with FormEncoding::withQuery so "&", "#" and "+" in a
    // looked-up word stay part of the value.
    static QUrl dictionaryServiceUrl(const QString &path);

    // `base` (an address as above) followed by `path`; invalid when `base`
    // is empty, malformed or not http(s).
    static QUrl join(const QString &base, const QString &path);
};
