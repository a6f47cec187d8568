#include "app/sharedicon.h"

#include <QHash>

QIcon sharedIcon(const QString &path)
{
    // GUI thread only. Copies share the icon's data and cache key.
    static QHash<QString, QIcon> icons;
    auto found = icons.constFind(path);
    if (found == icons.constEnd())
        found = icons.insert(path, QIcon(path));
    return *found;
}
