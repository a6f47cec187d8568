#include "app/sharedicon.h"

#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

#include <future>
#include <map>
#include <system_error>
#include <vector>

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

// Pictures being decoded (or decoded) on a worker thread, taken by the GUI
// thread on request, and the workers (their futures wait for them).
std::map<QString, std::future<QImage>> &pendingPictures()
{
    static std::map<QString, std::future<QImage>> pending;
    return pending;
}

std::vector<std::future<void>> &pictureWorkers()
{
    static std::vector<std::future<void>> workers;
    return workers;
}

bool takePreloaded(const QString &path, QImage *image)
{
    auto &pending = pendingPictures();
    const auto found = pending.find(path);
    if (found == pending.end())
        return false;
    bool decoded = true;
    try {
        *image = found->second.get();
    } catch (const std::exception &) {
        decoded = false; // the worker failed: decoded here instead
    }
    pending.erase(found);
    return decoded;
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
    QStringList wanted;
    std::vector<std::promise<QImage>> promises;
    for (const QString &path : paths) {
        if (!path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) || pending.count(path)
            || wanted.contains(path))
            continue;
        wanted << path;
        promises.emplace_back();
    }
    if (wanted.isEmpty())
        return;
    std::vector<std::future<QImage>> futures;
    for (auto &promise : promises)
        futures.push_back(promise.get_future());
    // One worker per call decodes them in the order given, each handed over
    // as soon as it is done (a thread per picture costs the GUI thread more
    // to start than it gains). QImage and the PNG reader may be used on any
    // thread; the pixmaps are made on the GUI thread when asked for.
    auto decodeAll = [wanted, promises = std::move(promises)]() mutable {
        for (int i = 0; i < wanted.size(); ++i)
            promises[size_t(i)].set_value(decodePng(wanted.at(i)));
    };
    try {
        pictureWorkers().push_back(std::async(std::launch::async, std::move(decodeAll)));
    } catch (const std::system_error &) {
        return; // no thread to be had: decoded when asked for
    }
    for (int i = 0; i < wanted.size(); ++i)
        pending.emplace(wanted.at(i), std::move(futures[size_t(i)]));
}

void dropPreloadedPictures()
{
    pendingPictures().clear();
    // Waits for the workers still decoding.
    pictureWorkers().clear();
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
