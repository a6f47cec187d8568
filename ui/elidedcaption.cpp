#include "ui/elidedcaption.h"

#include <QFontMetrics>
#include <QWidget>

QString elidedCaption(const QFontMetrics &metrics, const QString &caption, int room)
{
    // Measured as the widgets measure their size hints: elidedText compares
    // unrounded widths and would cut a caption that fits.
    if (metrics.horizontalAdvance(caption) <= room)
        return caption;
    return metrics.elidedText(caption, Qt::ElideRight, qMax(room, 0));
}

QString fitCaptionAndToolTip(QWidget *widget, const QString &caption, int room)
{
    const QString shown = elidedCaption(widget->fontMetrics(), caption, room);
    widget->setToolTip(shown == caption ? QString() : caption);
    return shown;
}
