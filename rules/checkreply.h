#pragma once
// The maker service's "check" exchange: the request body and the reading
// of the reply (announcement, latest version, release notes, links), plus
// the home screen's notice made from it. Plain functions, no widgets.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class CheckReply
{
public:
    QString releaseNotes;
    // The five characters after "<versionNo>", as received; empty when the
    // element holds no version.
    QString latestVersion;
    QString announcement;
    QString announcementLink;
    QString windowsLink;
    QString macLink;

    // Cuts the values out of a reply body by their markers (first
    // occurrence of each). A value whose markers are missing is empty.
    static CheckReply parse(const QByteArray &body);

    // Body text up to the first NUL byte, decoded as UTF-8.
    static QString decodeBody(const QByteArray &body);

    // The text between the first opening and the first closing marker;
    // empty when either is missing or the closing one comes first.
    static QString cut(const QString &text, const QString &open, const QString &close);

    // The text of a version element from `from` up to its end (the next
    // tag), read no further than a version can be long.
    static QString versionText(const QString &text, int from);
    // A version: digits, dots and "V", with a digit, at most maxVersionChars.
    static constexpr int maxVersionChars = 16;
    static bool isVersionText(const QString &version);

    // Versions compare as digit texts once "." and "V" are removed; a
    // remote text that is no version is never newer.
    static QString versionDigits(const QString &version);
    static bool isNewer(const QString &localVersion, const QString &remoteVersion);

    // Form body of the check request: method, softVersion, moudle, in this
    // order, each value percent-encoded on its own.
    static QByteArray requestBody(const QString &softVersion, const QString &module);
    static QList<QPair<QString, QString>> requestFields(const QString &softVersion, const QString &module);
};

// What the home screen makes of a check reply.
struct HomeNotice
{
    enum Kind { Hidden, Update, Announcement };
    Kind kind = Hidden;
    QString text;        // rich text for the notice label
    QString noticeUrl;   // announcement link without blanks; empty for an update
    QString downloadUrl; // Windows download link as cut

    static HomeNotice fromReply(const CheckReply &reply, const QString &softVersion);
};
