/*
 * Chooses a folder that holds a file named like the crypto library and puts it at the head of a
 * child process's library path, so that the dynamic loader meets that file before the system's.
 */
#include "support/brokencrypto.h"

#include "platform/cryptoondemand.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QStringList brokenCryptoKinds()
{
    return {QStringLiteral("empty file"), QStringLiteral("no functions"),
            QStringLiteral("failing functions")};
}

QString brokenCryptoFolder(const QString &kind, const QString &scratchFolder)
{
    // Only these two kinds use built libraries; other text, a misspelt kind included, takes the
    // empty file path below.
    const bool built = kind == QLatin1String("no functions") || kind == QLatin1String("failing functions");
    if (built) {
        const QString folder =
            qEnvironmentVariable("ZELK_BINARY_DIR")
            + (kind == QLatin1String("no functions") ? QStringLiteral("/tests/brokencryptolib")
                                                     : QStringLiteral("/tests/failingcryptolib"));
        return QFileInfo::exists(folder + QLatin1Char('/') + CryptoOnDemand::libraryName()) ? folder
                                                                                            : QString();
    }
    const QString folder = scratchFolder + QStringLiteral("/empty-crypto");
    // This only names the file. The folder must exist before open(), which creates files but not
    // folders.
    QFile file(folder + QLatin1Char('/') + CryptoOnDemand::libraryName());
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    return folder;
}

void putLibraryFolderFirst(QProcessEnvironment &environment, const QString &folder)
{
    const QString current = environment.value(QStringLiteral("LD_LIBRARY_PATH"));
    // A trailing colon would add an empty entry, which the loader reads as the current directory.
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"),
                       current.isEmpty() ? folder : folder + QLatin1Char(':') + current);
}
