#pragma once

#include <QSqlDatabase>
#include <QString>

// Constants and start-up values shared by every screen. GUI thread only.
namespace AppConfig {

// Plain character constants so that other globals built from them never
// depend on the initialisation order of QString globals.
inline constexpr char productLabelText[] = "ZELK";
inline constexpr char appNameText[] = "zelk";
inline constexpr char softVersionText[] = "V1.0.3";

inline const QString productLabel = QLatin1String(productLabelText);
inline const QString appName = QLatin1String(appNameText);
// Not const: the update dialogs may drop its "V" in place.
inline QString softVersion = QLatin1String(softVersionText);

inline QString appDir;
inline QString appDataDir;
inline QString shippedDbPath;
inline QString recordDbPath;
inline QString dbPassPhrase;
// Handle of the shared connection "QBond" (see recorddatabase.h).
inline QSqlDatabase database;
// Connect options given to "QBond" whenever it is made; empty in the
// program. A test shortens the wait for a busy file with
// "QSQLITE_BUSY_TIMEOUT=<ms>".
inline QString recordConnectOptions;
inline QString noticeUrl;
inline QString downloadUrl;

inline const QString selectAllTest = QStringLiteral("select * from Test");
inline const QString selectAllTestContext = QStringLiteral("select * from TestContext");
inline const QString selectAllTestContextIR = QStringLiteral("select * from TestContextIR");
inline const QString selectAllTestContext_R = QStringLiteral("select * from TestContext_R");
inline const QString selectAllTestContext_W = QStringLiteral("select * from TestContext_W");
inline const QString selectAllTestContext_M = QStringLiteral("select * from TestContext_M");
inline const QString selectAllPractice_R = QStringLiteral("select * from Practice_R");
inline const QString selectAllPractice_W = QStringLiteral("select * from Practice_W");
inline const QString selectAllPractice_M = QStringLiteral("select * from Practice_M");
inline const QString selectAllJuziben = QStringLiteral("select * from Juziben");
inline const QString selectAllDictionary_Us = QStringLiteral("select * from Dictionary_Us");
inline const QString selectAllDictionary = QStringLiteral("select * from Dictionary");
inline const QString selectAllCount = QStringLiteral("select * from Count");
inline const QString selectAllPassageContext = QStringLiteral("select * from PassageContext");

// shippedDbPath := appDir/resource/ZELK.db and
// recordDbPath := appDataDir/ZELK_RECORD/ZELK.db.
void setDatabasePaths();
// appDataDir/ZELK_RECORD: the folder of the record database and its marker.
QString recordFolder();
// recordFolder()/Version.txt
QString versionMarkerPath();

} // namespace AppConfig
