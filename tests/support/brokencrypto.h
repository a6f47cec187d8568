#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// A machine whose OpenSSL libcrypto is broken, for a child process: a
// folder to put first on its library path, holding a file named like the
// library. Kinds:
//   "empty file"    the file holds nothing;
//   "no functions"  a real library without the functions the records need
//                   (built with the tests);
//   "failing functions"  a real library with all of those functions, each
//                   of which fails (built with the tests).
QStringList brokenCryptoKinds();

// The folder for `kind`; an "empty file" folder is made in `scratchFolder`.
// Empty when it cannot be made.
QString brokenCryptoFolder(const QString &kind, const QString &scratchFolder);

// `environment` with `folder` first on the library path.
void putLibraryFolderFirst(QProcessEnvironment &environment, const QString &folder);
