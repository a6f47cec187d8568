#pragma once

#include <QString>
#include <QUrl>

// What the program hands to the desktop. Tests can watch opened links
// without a browser through QDesktopServices::setUrlHandler("http"/"https",
// receiver, "slot").
namespace DesktopLinks {

// Opens `url` in the default browser when DesktopLauncher::isOpenableLink();
// otherwise opens nothing and returns false.
bool openLink(const QUrl &url);

// Shows an existing local folder in the desktop's file manager.
bool openFolder(const QString &path);

} // namespace DesktopLinks
