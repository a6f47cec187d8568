#include "ui/elidedbutton.h"

#include "ui/elidedcaption.h"

#include <QEvent>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionButton>

ElidedButton::ElidedButton(QWidget *parent)
    : QPushButton(parent)
{
    // Narrower than its caption when the row has no more room.
    setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
}

void ElidedButton::setCaption(const QString &caption)
{
    m_caption = caption;
    fitCaption();
    updateGeometry();
}

QSize ElidedButton::sizeFor(const QString &text) const
{
    // As QPushButton measures its text, for a text it may not show.
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = text;
    const QSize content = fontMetrics().size(Qt::TextShowMnemonic, text);
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, content, this);
}

QSize ElidedButton::sizeHint() const
{
    return sizeFor(m_caption);
}

QSize ElidedButton::minimumSizeHint() const
{
    return sizeFor(m_caption.isEmpty() ? QString() : QString(QChar(0x2026)));
}

void ElidedButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    fitCaption();
}

void ElidedButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitCaption();
}

void ElidedButton::fitCaption()
{
    QStyleOptionButton option;
    initStyleOption(&option);
    // The room the style draws the caption in.
    const int room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width();
    const QString shown = fitCaptionAndToolTip(this, m_caption, room);
    if (shown != text())
        setText(shown);
}
