#include "app/sharedicon.h"

#include <QHash>
#include <QImageReader>
#include <QPixmap>

namespace {

QIcon loadIcon(const QString &path)
{
    const QPixmap picture = resourcePicture(path);
    return picture.isNull() ? QIcon(path) : QIcon(picture);
}

} // namespace

QPixmap resourcePicture(const QString &path)
{
    // Our pictures are PNG files: decoding them as such keeps Qt from
    // loading and asking every image plug-in what the file is, which costs
    // more than the decoding itself on the way to the first screen.
    if (!path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        return QPixmap(path);
    QImageReader reader(path, QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QIcon sharedIcon(const QString &path)
{
    // GUI thread only. Copies share the icon's data and cache key.
    static QHash<QString, QIcon> icons;
    auto found = icons.constFind(path);
    if (found == icons.constEnd())
        found = icons.insert(path, loadIcon(path));
    return *found;
}
