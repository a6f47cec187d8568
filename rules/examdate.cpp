#include "rules/examdate.h"

#include "platform/boundedfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {
const QString kFormat = QStringLiteral("yyyy-MM-dd");
// A date is ten bytes; room for a few lines and line ends, never more.
const qint64 kMaxFileBytes = 256;
} // namespace

QString ExamDate::filePath(const QString &appDir)
{
    // No install folder, no file: never one at the root of the disk.
    if (appDir.isEmpty())
        return QString();
    return appDir + QStringLiteral("/date/date.txt");
}

QDate ExamDate::parse(const QString &text, const QDate &fallback)
{
    QDate result = fallback;
    QString content = text;
    QTextStream in(&content, QIODevice::ReadOnly);
    while (!in.atEnd()) {
        const QDate date = QDate::fromString(in.readLine(), kFormat);
        if (date.isValid())
            result = date;
    }
    return result;
}

QDate ExamDate::read(const QString &path, const QDate &fallback, bool *opened)
{
    const BoundedFile::Result file = BoundedFile::read(path, kMaxFileBytes);
    if (opened)
        *opened = file.isRead();
    if (!file.isRead())
        return fallback;
    return parse(QString::fromUtf8(file.bytes), fallback);
}

bool ExamDate::write(const QString &path, const QDate &date)
{
    if (path.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Never into a pipe (the open would wait for a reader) or a device.
    if (!BoundedFile::isWritableTarget(path))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray text = date.toString(kFormat).toLatin1();
    return file.write(text) == text.size();
}

int ExamDate::daysLeft(const QDate &today, const QDate &examDate)
{
    const qint64 days = today.daysTo(examDate);
    return days < 0 ? 0 : int(days);
}
