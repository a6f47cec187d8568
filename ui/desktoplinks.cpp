/*
 * Checks a link or folder path before handing it to the desktop's default handler.
 */
#include "ui/desktoplinks.h"

#include "platform/desktoplauncher.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace DesktopLinks {

bool openLink(const QUrl &url)
{
    if (!DesktopLauncher::isOpenableLink(url))
        return false;
    return QDesktopServices::openUrl(url);
}

bool openFolder(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isDir())
        return false;
    // A file URL needs the full path, whatever the working directory.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

} // namespace DesktopLinks
