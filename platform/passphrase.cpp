/*
 * Keeps one text under a single settings key and creates it when first needed. read is the base:
 * ensure generates and stores a value only when read finds none, and ensureForNewBank puts a check
 * for an existing record database in front of ensure. Failure shows as an empty text throughout.
 */
#include "platform/passphrase.h"

#include "platform/appsettings.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

QString PassPhrase::settingKey()
{
    return QStringLiteral("database/passphrase");
}

QString PassPhrase::read(bool *ok)
{
    bool present = false;
    const QString value = AppSettings::value(settingKey(), QVariant(), &present).toString();
    // A stored empty text counts as none, so `ok` is true exactly when the result is not empty.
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
        // The value is read back before it is handed out: data encrypted with a phrase that was
        // not kept could not be opened again.
        if (!store(value) || read() != value)
            value.clear();
    }
    if (ok)
        *ok = !value.isEmpty();
    return value;
}

QString PassPhrase::ensureForNewBank(const QString &recordDatabasePath, QString *refusal)
{
    bool present = false;
    const QString stored = read(&present);
    if (present)
        return stored;
    const QFileInfo record(recordDatabasePath);
    // Reached only when no phrase could be read. An empty path skips this check.
    if (!recordDatabasePath.isEmpty() && record.exists()) {
        if (refusal) {
            *refusal =
                QStringLiteral("no database pass phrase is stored, but a record database exists at %1. "
                               "It is encrypted with the lost pass phrase: a new one would lock the "
                               "candidate's records out. Restore the setting \"%2\" with the old pass "
                               "phrase, or move the record database away first.")
                    .arg(QDir::toNativeSeparators(record.absoluteFilePath()), settingKey());
        }
        return QString();
    }
    bool ok = false;
    const QString created = ensure(&ok);
    if (!ok && refusal)
        *refusal = QStringLiteral("the database pass phrase setting cannot be read or created");
    return ok ? created : QString();
}

bool PassPhrase::store(const QString &passPhrase)
{
    if (passPhrase.isEmpty())
        return false;
    return AppSettings::setValue(settingKey(), passPhrase);
}

QString PassPhrase::generate()
{
    // The bound is exclusive, so the number runs from 0 to 999999; padding keeps six digits, and
    // 42 becomes "000042".
    const quint32 number = QRandomGenerator::system()->bounded(1000000u);
    return QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0'));
}

bool PassPhrase::isWellFormed(const QString &passPhrase)
{
    if (passPhrase.size() != 6)
        return false;
    // Comparing with the ASCII range turns away digits of other scripts, which a Unicode digit
    // test would accept.
    for (const QChar c : passPhrase) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}
