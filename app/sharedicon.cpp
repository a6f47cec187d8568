#include "app/sharedicon.h"

#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

#include <future>
#include <map>
#include <system_error>

namespace {

QImage decodePng(const QString &path)
{
    // Our pictures are PNG files: decoding them as such keeps Qt from
    // loading and asking every image plug-in what the file is, which costs
    // more than the decoding itself on the way to the first screen.
    QImageReader reader(path, QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// Pictures being decoded (or decoded) on worker threads, one each, taken
// by the GUI thread on request.
std::map<QString, std::future<QImage>> &pendingPictures()
{
    static std::map<QString, std::future<QImage>> pending;
    return pending;
}

bool takePreloaded(const QString &path, QImage *image)
{
    auto &pending = pendingPictures();
    const auto found = pending.find(path);
    if (found == pending.end())
        return false;
    *image = found->second.get();
    pending.erase(found);
    return true;
}

QIcon loadIcon(const QString &path)
{
    const QPixmap picture = resourcePicture(path);
    return picture.isNull() ? QIcon(path) : QIcon(picture);
}

} // namespace

QPixmap resourcePicture(const QString &path)
{
    if (!path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        return QPixmap(path);
    QImage image;
    if (!takePreloaded(path, &image))
        image = decodePng(path);
    return QPixmap::fromImage(image);
}

void preloadPictures(const QStringList &paths)
{
    auto &pending = pendingPictures();
    for (const QString &path : paths) {
        if (!path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) || pending.count(path))
            continue;
        // QImage and the PNG reader may be used on any thread; the pixmaps
        // are made on the GUI thread when the pictures are asked for.
        try {
            pending.emplace(path, std::async(std::launch::async, decodePng, path));
        } catch (const std::system_error &) {
            return; // no thread to be had: decoded when asked for
        }
    }
}

void dropPreloadedPictures()
{
    // Waits for the workers still decoding.
    pendingPictures().clear();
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
