/*
 * Screens links and starts detached programs, keeping no state between calls.
 */
#include "platform/desktoplauncher.h"

#include <QProcess>

bool DesktopLauncher::isOpenableLink(const QUrl &url)
{
    // A web scheme alone is not enough: "http:page" is absolute but has no host, so it stops here.
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool DesktopLauncher::startProgram(const QString &program, const QStringList &arguments,
                                   const QString &workingDirectory)
{
    if (program.isEmpty())
        return false;
    // True means only that the program started, not how it ended.
    return QProcess::startDetached(program, arguments, workingDirectory);
}
