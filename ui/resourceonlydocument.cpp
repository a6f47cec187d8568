#include "ui/resourceonlydocument.h"

#include "ui/sharedicon.h"

#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QUrl>

namespace {

// The resource path (":/...") that `name` stands for; empty for anything
// that is not one of the program's resources. Resource paths never reach
// the disk, whatever ".." they hold.
QString resourcePath(const QUrl &name)
{
    // "qrc:/image/a.png" has the path "/image/a.png" and becomes ":/image/a.png".
    if (name.scheme() == QLatin1String("qrc"))
        return QLatin1Char(':') + name.path();
    if (name.scheme().isEmpty() && name.path().startsWith(QLatin1String(":/")))
        return name.path();
    return QString();
}

QVariant emptyStandIn(int type)
{
    // Empty but not null, unlike QByteArray().
    if (type != QTextDocument::ImageResource)
        return QByteArray("");
    static const QImage blank = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        return image;
    }();
    return blank;
}

} // namespace

ResourceOnlyDocument::ResourceOnlyDocument(QObject *parent)
    : QTextDocument(parent)
{
}

QVariant ResourceOnlyDocument::loadInto(QTextDocument *document, int type, const QUrl &name)
{
    const QString path = resourcePath(name);
    if (path.isEmpty())
        return emptyStandIn(type);
    QVariant value;
    if (type == QTextDocument::ImageResource) {
        const QPixmap picture = resourcePicture(path);
        if (!picture.isNull())
            value = picture;
    } else {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            value = file.readAll();
    }
    if (value.isNull())
        return emptyStandIn(type);
    document->addResource(type, name, value);
    return value;
}

QVariant ResourceOnlyDocument::loadResource(int type, const QUrl &name)
{
    return loadInto(this, type, name);
}
