#include "platform/servicesettings.h"

#include "platform/appsettings.h"

QString ServiceSettings::makerServiceKey()
{
    return QStringLiteral("service/baseUrl");
}

QString ServiceSettings::dictionaryHostKey()
{
    return QStringLiteral("dictionary/host");
}

QString ServiceSettings::dictionaryKeyKey()
{
    return QStringLiteral("dictionary/key");
}

QString ServiceSettings::makerServiceBase()
{
    return AppSettings::value(makerServiceKey()).toString().trimmed();
}

bool ServiceSettings::setMakerServiceBase(const QString &base)
{
    return AppSettings::setValue(makerServiceKey(), base);
}

QString ServiceSettings::dictionaryHost()
{
    return AppSettings::value(dictionaryHostKey()).toString().trimmed();
}

bool ServiceSettings::setDictionaryHost(const QString &host)
{
    return AppSettings::setValue(dictionaryHostKey(), host);
}

QString ServiceSettings::dictionaryKey()
{
    return AppSettings::value(dictionaryKeyKey()).toString().trimmed();
}

bool ServiceSettings::setDictionaryKey(const QString &key)
{
    return AppSettings::setValue(dictionaryKeyKey(), key);
}

QUrl ServiceSettings::makerServiceUrl(const QString &path)
{
    return join(makerServiceBase(), path);
}

QUrl ServiceSettings::dictionaryServiceUrl(const QString &path)
{
    const QString host = dictionaryHost();
    if (host.isEmpty() || host.contains(QLatin1String("://")))
        return QUrl();
    return join(QStringLiteral("http://") + host, path);
}

QUrl ServiceSettings::join(const QString &base, const QString &path)
{
    QString text = base.trimmed();
    if (text.isEmpty())
        return QUrl();
    if (!text.contains(QLatin1String("://")))
        text.prepend(QLatin1String("http://"));
    // A base with a query or fragment is refused: the path set below would end up in front of
    // them.
    QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.hasQuery()
        || url.hasFragment())
        return QUrl();
    QString joined = url.path();
    while (joined.endsWith(QLatin1Char('/')))
        joined.chop(1);
    if (!path.isEmpty() && !path.startsWith(QLatin1Char('/')))
        joined += QLatin1Char('/');
    joined += path;
    url.setPath(joined);
    return url.isValid() ? url : QUrl();
}
