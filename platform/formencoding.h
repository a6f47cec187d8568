#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

// Bodies of "application/x-www-form-urlencoded" requests and URL queries.
// Every name and value is UTF-8 and percent-encoded on its own, so "+", "&",
// "=", "#" and blanks inside a value never change the meaning of the body;
// the pairs are joined by hand in the order given.
class FormEncoding
{
public:
    using Fields = QList<QPair<QString, QString>>;

    // One name or value: UTF-8, then every byte except A-Z a-z 0-9 - . _ ~
    // percent-encoded.
    static QByteArray encodeComponent(const QString &text);

    // "name=value&name=value" in the order of `fields`.
    static QByteArray encode(const Fields &fields);

    // `base` with its query replaced by the encoded `fields`; the encoding is
    // kept as it is when the request goes out. An invalid or empty `base`
    // stays invalid.
    static QUrl withQuery(const QUrl &base, const Fields &fields);

    // Reverse of encode() (for readers of bodies, e.g. test servers):
    // "+" is read as a blank, as HTML forms send it.
    static Fields decode(const QByteArray &body);
};
