/*
 * Stores the exam date as a line of text under the application folder and counts the days left to
 * it, with reading and writing sharing kFormat so that parse accepts what write puts down.
 */
#include "app/examdate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {
const QString kFormat = QStringLiteral("yyyy-MM-dd");
}

QString ExamDate::filePath(const QString &appDir)
{
    return appDir + QStringLiteral("/date/date.txt");
}

QDate ExamDate::parse(const QString &text, const QDate &fallback)
{
    QDate result = fallback;
    QString content = text;
    QTextStream in(&content, QIODevice::ReadOnly);
    while (!in.atEnd()) {
        const QDate date = QDate::fromString(in.readLine(), kFormat);
        // The last valid line wins: "2025-01-01", "abc", "2025-02-03" gives 3 February 2025, and
        // with no valid line the fallback stays.
        if (date.isValid())
            result = date;
    }
    return result;
}

QDate ExamDate::read(const QString &path, const QDate &fallback, bool *opened)
{
    QFile file(path);
    const bool ok = file.open(QIODevice::ReadOnly | QIODevice::Text);
    if (opened)
        *opened = ok;
    if (!ok)
        return fallback;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    return parse(in.readAll(), fallback);
}

bool ExamDate::write(const QString &path, const QDate &date)
{
    // Opening a file does not create its folder, so the folder has to exist first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray text = date.toString(kFormat).toLatin1();
    return file.write(text) == text.size();
}

int ExamDate::daysLeft(const QDate &today, const QDate &examDate)
{
    const qint64 days = today.daysTo(examDate);
    // A past date counts as 0: from 10 May to 8 May daysTo gives -2.
    return days < 0 ? 0 : int(days);
}
