#include "support/lookchecks.h"

#include "ui/listrowmodel.h"

#include <QFontMetrics>
#include <QHash>
#include <QTableView>

#include <cmath>

namespace {

double luminance(const QColor &colour)
{
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF())
           + 0.0722 * channel(colour.blueF());
}

} // namespace

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

double strongestContrast(const QImage &image, const QRect &rect, const QColor &background)
{
    double strongest = 1.0;
    const QRect area = rect.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            strongest = qMax(strongest, contrast(QColor(image.pixel(x, y)), background));
    }
    return strongest;
}

QColor dominantColour(const QImage &image, const QRect &rect)
{
    QHash<QRgb, int> counts;
    const QRect area = rect.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    }
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    return QColor(best);
}

namespace {

bool differs(QRgb a, QRgb b, int tolerance)
{
    return qAbs(qRed(a) - qRed(b)) > tolerance || qAbs(qGreen(a) - qGreen(b)) > tolerance
           || qAbs(qBlue(a) - qBlue(b)) > tolerance;
}

} // namespace

int differingPixels(const QImage &a, const QImage &b, int tolerance)
{
    if (a.size() != b.size())
        return qMax(a.width() * a.height(), b.width() * b.height());
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            count += differs(a.pixel(x, y), b.pixel(x, y), tolerance);
    }
    return count;
}

QRect inkBounds(const QImage &image, const QColor &background, int tolerance)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (differs(image.pixel(x, y), background.rgb(), tolerance))
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

QImage grabWithRect(QWidget *widget, QRect *rect)
{
    QWidget *window = widget->window();
    *rect = QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
    return window->grab().toImage();
}

QRect cellRectInWindow(QTableView *table, int row, int column)
{
    const QRect inViewport = table->visualRect(table->model()->index(row, column));
    return QRect(table->viewport()->mapTo(table->window(), inViewport.topLeft()), inViewport.size());
}

bool reportMarkFits(QTableView *table, int row)
{
    const QModelIndex mark = table->model()->index(row, 6);
    const QSize picture = QImage(mark.data(ListRowModel::PictureRole).toString()).size();
    const QString words = QLatin1Char(' ') + mark.data(Qt::DisplayRole).toString();
    if (picture.isEmpty() || words.trimmed().isEmpty())
        return false;
    const QFontMetrics metrics(table->font());
    const QRect room = table->visualRect(mark);
    return picture.width() + metrics.horizontalAdvance(words) <= room.width()
           && qMax(picture.height(), metrics.height()) <= room.height();
}
