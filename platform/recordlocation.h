#pragma once

#include <QString>

// Where the candidate's records live. On Windows this is %APPDATA%; elsewhere
// the per-user data folder stands in for it. A path is never built on an
// empty folder (that would put the records at the root of the drive).
class RecordLocation
{
public:
    // %APPDATA% when set to an absolute path, else the per-user generic data
    // folder (~/.local/share or $XDG_DATA_HOME). Empty only when neither
    // can be found.
    static QString appDataFolder();

    // <appDataFolder>/ZELK_RECORD, or empty when there is no data folder.
    static QString recordFolder();

    // <recordFolder>/ZELK.db, or empty when there is no data folder.
    static QString recordDatabasePath();

    // <recordFolder>/Version.txt, or empty when there is no data folder.
    static QString versionMarkerPath();
};
