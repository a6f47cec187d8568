#include "rules/checkreply.h"

#include "platform/formencoding.h"
#include "platform/richtextfilter.h"

CheckReply CheckReply::parse(const QByteArray &body)
{
    const QString text = decodeBody(body);
    CheckReply reply;
    reply.releaseNotes = cut(text, QStringLiteral("<tip><![CDATA["), QStringLiteral("]]></tip>"));
    const QString versionMarker = QStringLiteral("<versionNo>");
    const int version = text.indexOf(versionMarker);
    // A version that is no version (empty, markup, words, too long) is no
    // newer version either.
    if (version >= 0 && isVersionText(versionText(text, version + versionMarker.size())))
        reply.latestVersion = text.mid(version + versionMarker.size(), 5);
    reply.announcement = cut(text, QStringLiteral("<ptip><![CDATA["), QStringLiteral("]]></ptip>"));
    reply.announcementLink = cut(text, QStringLiteral("<ptipUrl><![CDATA["), QStringLiteral("]]></ptipUrl>"));
    reply.windowsLink = cut(text, QStringLiteral("<![CDATA[[windows]"), QStringLiteral("[mac]"));
    reply.macLink = cut(text, QStringLiteral("[mac]"), QStringLiteral("]]></versionUrl>"));
    return reply;
}

QString CheckReply::decodeBody(const QByteArray &body)
{
    const int nul = body.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? body : body.left(nul));
}

QString CheckReply::cut(const QString &text, const QString &open, const QString &close)
{
    const int c = text.indexOf(close);
    const int o = text.indexOf(open);
    // A value exists only between two markers in order; without them the
    // text is not a check reply (an error page, say) and yields nothing.
    if (o < 0 || c < o + open.size())
        return QString();
    return text.mid(o + open.size(), c - o - open.size());
}

QString CheckReply::versionDigits(const QString &version)
{
    QString digits = version;
    digits.remove(QLatin1Char('.'));
    digits.remove(QLatin1Char('V'));
    return digits;
}

QString CheckReply::versionText(const QString &text, int from)
{
    // Read no further than a version's length can be, plus one to tell.
    QString version = text.mid(from, maxVersionChars + 1);
    const int end = version.indexOf(QLatin1Char('<'));
    if (end >= 0)
        version.truncate(end);
    return version;
}

bool CheckReply::isVersionText(const QString &version)
{
    if (version.isEmpty() || version.size() > maxVersionChars)
        return false;
    bool digit = false;
    for (const QChar c : version) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digit = true;
        else if (c != QLatin1Char('.') && c != QLatin1Char('V'))
            return false;
    }
    return digit;
}

bool CheckReply::isNewer(const QString &localVersion, const QString &remoteVersion)
{
    if (!isVersionText(remoteVersion))
        return false;
    // Plain text order on purpose: the service and older clients agree on it.
    return versionDigits(localVersion) < versionDigits(remoteVersion);
}

QByteArray CheckReply::requestBody(const QString &softVersion, const QString &module)
{
    return FormEncoding::encode(requestFields(softVersion, module));
}

QList<QPair<QString, QString>> CheckReply::requestFields(const QString &softVersion, const QString &module)
{
    return {{QStringLiteral("method"), QStringLiteral("check")},
            {QStringLiteral("softVersion"), softVersion},
            {QStringLiteral("moudle"), module}};
}

HomeNotice HomeNotice::fromReply(const CheckReply &reply, const QString &softVersion)
{
    HomeNotice notice;
    notice.noticeUrl = reply.announcementLink;
    notice.noticeUrl.remove(QLatin1Char(' '));
    notice.downloadUrl = reply.windowsLink;
    if (CheckReply::isNewer(softVersion, reply.latestVersion)) {
        notice.kind = Update;
        notice.text = QStringLiteral("<font color='red'>软件更新提示：</font>您当前的软件版本为")
                      + softVersion + QStringLiteral("，最新版本为") + reply.latestVersion.toHtmlEscaped()
                      + QStringLiteral("。<br>更新内容：<br>")
                      + RichTextFilter::filter(reply.releaseNotes, RichTextFilter::releaseNotes())
                      + QStringLiteral("<br><font color='blue'><u>点击此处进行软件下载更新</u></font>");
        // A click on an update notice goes to the download question.
        notice.noticeUrl.clear();
    } else {
        // Outside markup is reduced before a label lays it out.
        const QString announcement =
            RichTextFilter::filter(reply.announcement, RichTextFilter::announcement());
        if (!announcement.isEmpty()) {
            notice.kind = Announcement;
            notice.text = QStringLiteral("<font color='red'>公告：</font>") + announcement;
        }
    }
    return notice;
}
