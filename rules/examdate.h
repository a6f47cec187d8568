#pragma once
// The candidate's exam date, kept in <install folder>/date/date.txt as one
// "yyyy-MM-dd" text, and the days left until it.
#include <QDate>
#include <QString>

class ExamDate
{
public:
    // <appDir>/date/date.txt; empty when there is no install folder.
    static QString filePath(const QString &appDir);

    // The last valid "yyyy-MM-dd" line of `text`; `fallback` when none.
    static QDate parse(const QString &text, const QDate &fallback);

    // Reads the file; `fallback` when it is missing, unreadable, not a
    // regular file, larger than a few lines or holds no valid line.
    // `opened` tells whether the file could be read.
    static QDate read(const QString &path, const QDate &fallback, bool *opened = nullptr);

    // Writes exactly "yyyy-MM-dd" (no line end), creating the folder; false
    // when something other than a regular file is in the way.
    static bool write(const QString &path, const QDate &date);

    // Days from `today` to `examDate`; a date in the past gives 0.
    static int daysLeft(const QDate &today, const QDate &examDate);
};
