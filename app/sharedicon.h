#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The icon of a resource picture, built once per process: every screen
// that shows it shares the one icon, so the pixmaps Qt caches for drawing
// it are made once instead of once per screen.
QIcon sharedIcon(const QString &path);

// A resource picture decoded by its known format (null when unreadable).
QPixmap resourcePicture(const QString &path);
