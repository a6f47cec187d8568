#pragma once

#include <QString>
#include <QVariant>

class QSettings;

// The program's settings store: QSettings with organisation and application
// "zelk" in the platform's native format (~/.config/zelk/zelk.conf on Linux).
// The store holds secrets (the database pass phrase, the dictionary key), so
// every write made through this class leaves the file readable by the user
// only.
class AppSettings
{
public:
    static QString organisationName(); // "zelk"
    static QString applicationName();  // "zelk"

    // Reads a value; `ok` is false when the store cannot be read or the
    // key is absent.
    static QVariant value(const QString &key, const QVariant &defaultValue = QVariant(), bool *ok = nullptr);

    // Writes a value, flushes it to disk and restricts the file to the user.
    // Returns false when the store could not be written.
    static bool setValue(const QString &key, const QVariant &value);

    static bool remove(const QString &key);

    // False when the store exists but cannot be read (or is damaged):
    // writing then would replace what it holds.
    static bool isReadable();

    // Creates the settings folder (0700) and an empty settings file (0600)
    // when they are missing, so that no write, also a plain QSettings one,
    // ever leaves the file readable by others for a moment. Call once at
    // start before anything writes settings; setValue() calls it too.
    static bool prepareUserOnlyStore();

    // Path of the settings file.
    static QString fileName();

    // Makes the file behind `settings` readable and writable by its owner
    // only. Call after sync(); returns false when the permissions could not
    // be set (a missing file counts as a failure).
    static bool restrictToUser(const QSettings &settings);
    static bool restrictFileToUser(const QString &path);
};
