/*
 * Draws the current choice cut to the text field while the items and currentText() keep the whole
 * text. captionRoom() supplies the width for both the painting and the tool tip, so the two agree
 * on when a choice is cut.
 */
#include "ui/elidedcombobox.h"

#include "ui/elidedcaption.h"

#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace {

// What the box keeps room for however narrow it gets.
const QString kShortest = QStringLiteral("Xxxx") + QChar(0x2026);

} // namespace

ElidedComboBox::ElidedComboBox(QWidget *parent)
    : QComboBox(parent)
{
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ElidedComboBox::updateToolTip);
}

QSize ElidedComboBox::minimumSizeHint() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QFontMetrics metrics = fontMetrics();
    const QSize text(metrics.horizontalAdvance(kShortest), metrics.height());
    // Takes the smaller size in each direction: if the five characters ask for 70 pixels and
    // QComboBox for 50, the width is 50.
    return style()
        ->sizeFromContents(QStyle::CT_ComboBox, &option, text, this)
        .boundedTo(QComboBox::minimumSizeHint());
}

int ElidedComboBox::captionRoom() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The label is drawn a pixel in from each side of the field.
    return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width()
           - 2;
}

void ElidedComboBox::paintEvent(QPaintEvent *event)
{
    // An editable box shows its text in a line edit, so there is no label to cut.
    if (isEditable()) {
        QComboBox::paintEvent(event);
        return;
    }
    // As QComboBox paints itself, with the choice cut to its field.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        // The label takes its colour from ButtonText, so the placeholder's colour is put there, in
        // this option only.
        option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
        option.currentText = placeholderText();
    } else {
        option.currentText = elidedCaption(fontMetrics(), currentText(), captionRoom());
    }
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void ElidedComboBox::resizeEvent(QResizeEvent *event)
{
    QComboBox::resizeEvent(event);
    // A new width changes what fits, though the choice stays the same.
    updateToolTip();
}

void ElidedComboBox::updateToolTip()
{
    fitCaptionAndToolTip(this, currentText(), captionRoom());
}
