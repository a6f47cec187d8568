#include "platform/passphrase.h"

#include "platform/appsettings.h"

#include <QRandomGenerator>

QString PassPhrase::settingKey()
{
    return QStringLiteral("database/passphrase");
}

QString PassPhrase::read(bool *ok)
{
    bool present = false;
    const QString value = AppSettings::value(settingKey(), QVariant(), &present).toString();
    const bool usable = present && !value.isEmpty();
    if (ok)
        *ok = usable;
    return usable ? value : QString();
}

QString PassPhrase::ensure(bool *ok)
{
    bool present = false;
    QString value = read(&present);
    // An unreadable store may hold the real pass phrase: never replace it.
    if (!present && AppSettings::isReadable()) {
        value = generate();
        if (!store(value) || read() != value)
            value.clear();
    }
    if (ok)
        *ok = !value.isEmpty();
    return value;
}

bool PassPhrase::store(const QString &passPhrase)
{
    if (passPhrase.isEmpty())
        return false;
    return AppSettings::setValue(settingKey(), passPhrase);
}

QString PassPhrase::generate()
{
    const quint32 number = QRandomGenerator::system()->bounded(1000000u);
    return QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0'));
}

bool PassPhrase::isWellFormed(const QString &passPhrase)
{
    if (passPhrase.size() != 6)
        return false;
    for (const QChar c : passPhrase) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}
