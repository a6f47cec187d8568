/*
 * Shows a cut copy of the text and keeps the original in m_fullText. fitText() rebuilds the copy
 * from that original on a resize, font or style change, so text cut in a narrow label comes back
 * when it widens.
 */
#include "ui/elidedlabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QStringList>

namespace {

const QChar kEllipsis(0x2026);

int widestLine(const QFontMetrics &metrics, const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    return widest;
}

} // namespace

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
    , m_fullText(text)
{
    // Keeps tags in the text from being read as markup, which a cut could break in half.
    setTextFormat(Qt::PlainText);
}

void ElidedLabel::setFullText(const QString &text)
{
    m_fullText = text;
    setText(text);
    fitText();
}

QSize ElidedLabel::sizeHint() const
{
    // What the whole text asks for, however much of it shows.
    const QFontMetrics metrics(font());
    // QLabel measures the shown text, so the missing width is added: a hint of 90 with 80 of 200
    // pixels showing becomes 210.
    return QLabel::sizeHint() + QSize(widestLine(metrics, m_fullText) - widestLine(metrics, text()), 0);
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    return QSize(fontMetrics().horizontalAdvance(kEllipsis) + margins.left() + margins.right() + 2 * margin(),
                 QLabel::minimumSizeHint().height());
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    fitText();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitText();
}

void ElidedLabel::fitText()
{
    const QFontMetrics metrics(font());
    const int room = contentsRect().width() - 2 * margin();
    QStringList lines = m_fullText.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        // A line's own end ("\r" before the "\n") is kept as it is.
        const bool carriageReturn = line.endsWith(QLatin1Char('\r'));
        const QString words = carriageReturn ? line.left(line.size() - 1) : line;
        if (metrics.horizontalAdvance(words) <= room)
            continue;
        line = metrics.elidedText(words, Qt::ElideRight, room);
        if (carriageReturn)
            line += QLatin1Char('\r');
    }
    const QString shown = lines.join(QLatin1Char('\n'));
    // setText() makes the layout measure again, so unchanged text is left alone to avoid needless
    // rounds of resizing.
    if (shown != text())
        setText(shown);
}
