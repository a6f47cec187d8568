#include "ui/sharedicon.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

#include <png.h>

#include <cstring>
#include <future>
#include <map>
#include <utility>
#include <system_error>
#include <vector>

namespace {

// Straight from libpng's simplified reader: Qt's reader first lists the
// image plug-ins (reading each one's metadata, under a lock), which on the
// way to the first screen costs more than the decoding itself. Null when
// libpng cannot read the data.
QImage decodePngData(const QByteArray &data)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data.constData(), size_t(data.size())))
        return QImage();
    const bool opaque = !(png.format & PNG_FORMAT_FLAG_ALPHA);
    // 8-bit sRGB with straight alpha, laid out as QImage's 32-bit pixels.
    png.format = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    QImage image(int(png.width), int(png.height), opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    if (image.isNull()
        || !png_image_finish_read(&png, nullptr, image.bits(), image.bytesPerLine(), nullptr)) {
        png_image_free(&png);
        return QImage();
    }
    return image;
}

// In the form a pixmap keeps (alpha premultiplied), so that making the
// pixmap on the GUI thread copies and converts nothing.
QImage forPixmap(QImage image)
{
    if (image.format() == QImage::Format_ARGB32)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image;
}

QImage decodePng(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    QImage image = decodePngData(file.readAll());
    if (!image.isNull())
        return forPixmap(std::move(image));
    // Whatever libpng could not read, Qt's own reader tries, still told
    // the format so that it asks no plug-in what the file is.
    QImageReader reader(path, QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    return forPixmap(reader.read());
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

// What `make` makes of `path`, made once per process (GUI thread only).
// Copies of a pixmap or an icon share its data and its cache key.
template<typename Picture>
Picture sharedByPath(const QString &path, Picture (*make)(const QString &))
{
    static QHash<QString, Picture> made;
    auto found = made.constFind(path);
    if (found == made.constEnd())
        found = made.insert(path, make(path));
    return *found;
}

} // namespace

QPixmap resourcePicture(const QString &path)
{
    if (!path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        return QPixmap(path);
    QImage image;
    if (!takePreloaded(path, &image))
        image = decodePng(path);
    return QPixmap::fromImage(std::move(image));
}

void preloadPictures(const QStringList &paths)
{
    auto &pending = pendingPictures();
    QStringList wanted;
    std::vector<std::promise<QImage>> promises;
    std::vector<std::future<QImage>> futures;
    for (const QString &path : paths) {
        if (!path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) || pending.count(path)
            || wanted.contains(path))
            continue;
        wanted << path;
        promises.emplace_back();
        futures.push_back(promises.back().get_future());
    }
    if (wanted.isEmpty())
        return;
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

QPixmap sharedPicture(const QString &path)
{
    return sharedByPath<QPixmap>(path, resourcePicture);
}

QIcon sharedIcon(const QString &path)
{
    return sharedByPath<QIcon>(path, loadIcon);
}
