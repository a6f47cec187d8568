/*
 * Joins the start-up folders and product label into database and marker paths, without touching
 * the disk.
 */
#include "store/appconfig.h"

#include <QDir>

namespace AppConfig {

// Call after appDir and appDataDir are set; the stored paths don't follow later changes.
void setDatabasePaths()
{
    shippedDbPath = appDir + QLatin1String("/resource/") + productLabel + QLatin1String(".db");
    recordDbPath = recordFolder() + QLatin1Char('/') + productLabel + QLatin1String(".db");
}

QString recordFolder()
{
    return appDataDir + QLatin1Char('/') + productLabel + QLatin1String("_RECORD");
}

QString versionMarkerPath()
{
    return recordFolder() + QLatin1String("/Version.txt");
}

} // namespace AppConfig
