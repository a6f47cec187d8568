#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// Links and outside programs. Links (from the maker's service, for
// example) are opened only when they are http or https; programs are
// started directly with an argument list, never through a shell.
//
// Tests can watch opened links without a browser through
// QDesktopServices::setUrlHandler("http"/"https", receiver, "slot").
class DesktopLauncher
{
public:
    // True for an absolute http or https URL with a host.
    static bool isOpenableLink(const QUrl &url);

    // Opens `url` in the default browser when isOpenableLink(); otherwise
    // opens nothing and returns false.
    static bool openLink(const QUrl &url);

    // Shows an existing local folder in the desktop's file manager.
    static bool openFolder(const QString &path);

    // Starts `program` with `arguments` detached from this process, in
    // `workingDirectory` when given. No shell is involved.
    static bool startProgram(const QString &program, const QStringList &arguments = {},
                             const QString &workingDirectory = QString());
};
