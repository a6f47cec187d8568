/*
 * Describes the direct entries of a folder as a map from name to bytes, so two snapshots can be
 * compared with ==. Subfolders are noted but not entered.
 */
#include "support/foldersnapshot.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

QByteArray modes(const QString &path)
{
    struct stat info = {};
    // lstat describes a link itself, not its target. The mode is octal with the file type bits: a
    // plain 0600 file with one link and owner 1000 gives "100600 1 1000".
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QByteArray("<gone>");
    return QByteArray::number(uint(info.st_mode), 8) + ' ' + QByteArray::number(quint64(info.st_nlink)) + ' '
           + QByteArray::number(uint(info.st_uid));
}

QByteArray contentHash(const QString &path)
{
    QFile file(path);
    return QCryptographicHash::hash(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(),
                                    QCryptographicHash::Sha256);
}

} // namespace

QMap<QString, QByteArray> folderSnapshot(const QString &folder, bool withModes)
{
    QMap<QString, QByteArray> snapshot;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        QByteArray seen = entry.isFile() ? contentHash(entry.filePath()) : QByteArray("<folder>");
        if (withModes)
            seen += ' ' + modes(entry.filePath());
        snapshot.insert(entry.fileName(), seen);
    }
    // "." cannot clash with an entry, as NoDotAndDotDot keeps it out of the list.
    if (withModes)
        snapshot.insert(QStringLiteral("."), modes(folder));
    return snapshot;
}
