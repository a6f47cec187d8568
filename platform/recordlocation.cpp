#include "platform/recordlocation.h"

#include <QDir>
#include <QStandardPaths>

namespace {
const char kRecordFolderName[] = "ZELK_RECORD";
const char kRecordDatabaseName[] = "ZELK.db";
const char kVersionMarkerName[] = "Version.txt";

QString inRecordFolder(const char *fileName)
{
    const QString folder = RecordLocation::recordFolder();
    if (folder.isEmpty())
        return QString();
    return folder + QLatin1Char('/') + QLatin1String(fileName);
}
} // namespace

QString RecordLocation::appDataFolder()
{
    const QString appData = QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA"));
    // A relative value would put the records under whatever folder the
    // program happens to start in.
    if (!appData.trimmed().isEmpty() && QDir::isAbsolutePath(appData))
        return appData;
    // The generic data folder is the closest match to the roaming
    // application-data root: the record folder goes straight under it.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString RecordLocation::recordFolder()
{
    QString base = appDataFolder();
    if (base.isEmpty())
        return QString();
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (base == QLatin1String("/"))
        return base + QLatin1String(kRecordFolderName);
    return base + QLatin1Char('/') + QLatin1String(kRecordFolderName);
}

QString RecordLocation::recordDatabasePath()
{
    return inRecordFolder(kRecordDatabaseName);
}

QString RecordLocation::versionMarkerPath()
{
    return inRecordFolder(kVersionMarkerName);
}
