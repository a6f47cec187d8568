#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

// The icon of a resource picture, built once per process: every screen
// that shows it shares the one icon, so the pixmaps Qt caches for drawing
// it are made once instead of once per screen.
QIcon sharedIcon(const QString &path);

// A resource picture decoded by its known format (null when unreadable).
QPixmap resourcePicture(const QString &path);

// The same picture, decoded once per process and shared by every label
// that shows it, as sharedIcon() shares icons: a screen made again shows
// the pixmap it showed before instead of a new one. GUI thread only.
QPixmap sharedPicture(const QString &path);

// Starts decoding these resource pictures, in this order, on a worker
// thread; the next resourcePicture() (or first sharedIcon()) of each takes
// the decoded picture, waiting for the worker if it is not done yet. For
// the first screen, whose pictures can be decoded while the program is
// still setting up. GUI thread only.
void preloadPictures(const QStringList &paths);

// Frees the preloaded pictures nobody asked for (waiting for the worker).
void dropPreloadedPictures();
