#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// Everything in a folder, hidden files included, with each file's hash:
// what "left byte-identical" compares. `withModes` adds each entry's kind,
// mode, owner and number of links, and the folder's own under "." (what a
// folder left exactly as it was keeps).
QMap<QString, QByteArray> folderSnapshot(const QString &folder, bool withModes = false);
