/*
 * Turns name and value pairs into form bodies or URL queries and back; both outputs share one
 * encoder, so they escape alike.
 */
#include "platform/formencoding.h"

QByteArray FormEncoding::encodeComponent(const QString &text)
{
    return QUrl::toPercentEncoding(text);
}

QByteArray FormEncoding::encode(const Fields &fields)
{
    QByteArray body;
    for (const auto &field : fields) {
        // Each pair adds at least "=", so the body is empty only before the first.
        if (!body.isEmpty())
            body += '&';
        body += encodeComponent(field.first);
        body += '=';
        body += encodeComponent(field.second);
    }
    return body;
}

QUrl FormEncoding::withQuery(const QUrl &base, const Fields &fields)
{
    if (base.isEmpty() || !base.isValid())
        return QUrl();
    QUrl url = base;
    const QByteArray query = encode(fields);
    // Strict mode keeps the escapes as encoded.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

FormEncoding::Fields FormEncoding::decode(const QByteArray &body)
{
    Fields fields;
    if (body.isEmpty())
        return fields;
    const QList<QByteArray> pairs = body.split('&');
    for (QByteArray pair : pairs) {
        // Done before percent-decoding, so an escaped plus survives: "a+b%2Bc" gives "a b+c".
        pair.replace('+', ' ');
        const int eq = pair.indexOf('=');
        // Splits at the first "=": "a=b=c" gives "a" and "b=c"; without one the value is empty.
        const QByteArray name = eq < 0 ? pair : pair.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        fields.append(qMakePair(QString::fromUtf8(QByteArray::fromPercentEncoding(name)),
                                QString::fromUtf8(QByteArray::fromPercentEncoding(value))));
    }
    return fields;
}
