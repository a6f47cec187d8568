/*
 * Keeps the program's settings in one per-user store, opening a new QSettings object for each
 * operation, so the class holds no state of its own. A write first makes the folder and file with
 * private modes, then saves and flushes the value, and last sets the file's permissions.
 */
#include "platform/appsettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
const char kName[] = "zelk";
}

QString AppSettings::organisationName()
{
    return QString::fromLatin1(kName);
}

QString AppSettings::applicationName()
{
    return QString::fromLatin1(kName);
}

QVariant AppSettings::value(const QString &key, const QVariant &defaultValue, bool *ok)
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, organisationName(), applicationName());
    const QFileInfo info(settings.fileName());
    // A store that does not exist yet counts as readable and merely holds no keys.
    const bool readable = settings.status() == QSettings::NoError && (!info.exists() || info.isReadable());
    const bool present = readable && settings.contains(key);
    if (ok)
        *ok = present;
    return present ? settings.value(key, defaultValue) : defaultValue;
}

bool AppSettings::setValue(const QString &key, const QVariant &value)
{
    prepareUserOnlyStore();
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, organisationName(), applicationName());
    settings.setValue(key, value);
    // QSettings may hold a change in memory, so the status tells whether the write worked only
    // after this.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return false;
    // The value is already saved here: false now means that only the permissions failed.
    return restrictToUser(settings);
}

// Keys below the given one go too: removing "a" also removes "a/b", and an empty key clears the
// whole store. An absent key is no failure.
bool AppSettings::remove(const QString &key)
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, organisationName(), applicationName());
    settings.remove(key);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool AppSettings::isReadable()
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, organisationName(), applicationName());
    if (settings.status() != QSettings::NoError)
        return false;
    const QFileInfo info(settings.fileName());
    return !info.exists() || info.isReadable();
}

QString AppSettings::fileName()
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, organisationName(), applicationName());
    return settings.fileName();
}

bool AppSettings::restrictToUser(const QSettings &settings)
{
#ifdef Q_OS_WIN
    // The native store there is the registry, which is per-user already.
    if (settings.format() == QSettings::NativeFormat)
        return true;
#endif
    return restrictFileToUser(settings.fileName());
}

bool AppSettings::restrictFileToUser(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool AppSettings::prepareUserOnlyStore()
{
#ifdef Q_OS_UNIX
    const QString path = fileName();
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    const QByteArray folderBytes = QFile::encodeName(folder);
    if (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (!QDir().mkpath(parent))
            return false;
        // Only this last folder gets 0700; mkpath makes the ones above it with default modes.
        // EEXIST means another process made it since the check.
        if (::mkdir(folderBytes.constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    if (info.exists())
        return true;
    // Created empty and private before QSettings writes the first byte: its
    // later saves keep the mode of the file they replace.
    const QByteArray bytes = QFile::encodeName(path);
    // O_EXCL leaves alone a file that appeared since the check, and EEXIST then counts as success.
    const int fd = ::open(bytes.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EEXIST;
    ::close(fd);
    return true;
#else
    return true;
#endif
}
