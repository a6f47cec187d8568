#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// Links and outside programs. Links (from the maker's service, for
// example) are opened only when they are http or https (the opening itself
// needs the desktop: ui/desktoplinks.h); programs are started directly with
// an argument list, never through a shell.
class DesktopLauncher
{
public:
    // True for an absolute http or https URL with a host.
    static bool isOpenableLink(const QUrl &url);

    // Starts `program` with `arguments` detached from this process, in
    // `workingDirectory` when given. No shell is involved.
    static bool startProgram(const QString &program, const QStringList &arguments = {},
                             const QString &workingDirectory = QString());
};
