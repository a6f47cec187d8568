/*
 * Paints list cells that hold a button, a bar or a mark without a widget per cell. paint() draws
 * the cell's background first, then hands over to the painter for its kind. Buttons and bars fill
 * a style option from a hidden template widget, replace what belongs to the cell (place, picture,
 * value, state) and let the template's style draw it; marks are drawn directly. Other cells go to
 * the base class, their text cut to one line. Looks and templates are kept by column, with a
 * default for the columns that have none.
 */
#include "ui/rowdelegate.h"

#include "ui/listrowmodel.h"
#include "ui/sharedicon.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionProgressBar>
#include <QtMath>

namespace {

// The widgets whose looks the cells take; never shown.
class TemplateButton : public QPushButton
{
public:
    using QPushButton::initStyleOption;
    using QPushButton::QPushButton;
};

// initStyleOption is protected in QProgressBar; the using line lets paintBar call it.
class TemplateBar : public QProgressBar
{
public:
    using QProgressBar::initStyleOption;
    using QProgressBar::QProgressBar;
};

// No real column is -1, so the default look can share the hashes with the looks of single columns.
const int kDefaultLook = -1;

bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator
           || c == QChar::ParagraphSeparator;
}

// The first line of `text`, at most `maxChars` of it (never half a
// surrogate pair), with "…" when anything but blanks was left out. Reads at
// most twice as much of the text as it keeps.
QString firstLineOf(const QString &text, int maxChars)
{
    const int size = text.size();
    int end = 0;
    while (end < size && end < maxChars && !isLineEnd(text.at(end)))
        ++end;
    // The whole text is one line within the limit, so it goes back unchanged.
    if (end == size)
        return text;
    // The limit may fall between the two halves of a surrogate pair; the first half is then
    // dropped as well.
    if (end == maxChars && end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    // Looks past the cut for anything but blanks, line ends counting as blanks: "abc\n\n" shows as
    // "abc", "abc\ndef" as "abc…". The search stops after maxChars characters, so a longer run of
    // blanks also gets the "…".
    int rest = end;
    while (rest < size && rest < end + maxChars && text.at(rest).isSpace())
        ++rest;
    QString line = text.left(end);
    if (rest < size)
        line += QChar(0x2026);
    return line;
}

int cellKind(const QModelIndex &index)
{
    return index.data(ListRowModel::CellKindRole).toInt();
}

} // namespace

RowDelegate::RowDelegate(QAbstractItemView *view)
    : QStyledItemDelegate(view)
    , m_view(view)
{
    // Sets up the entry that buttonLook and buttonTemplate fall back to. It needs m_view, which
    // the initialiser list has set by now.
    setButtonLook(kDefaultLook, RowButtonLook());
    // As the bar a list put in a cell: 0..100, its text at the right (the
    // style sheet may say otherwise), in a holder with 5-pixel margins.
    auto *bar = new TemplateBar(view->viewport());
    // The viewport owns the bar and may delete it before the delegate goes; m_bar is a QPointer
    // and turns null then, which paintBar checks.
    bar->setObjectName(QStringLiteral("rowBarLook"));
    bar->setRange(0, 100);
    bar->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Hidden explicitly, or showing the viewport later would show its child too.
    bar->hide();
    m_bar = bar;
}

void RowDelegate::setButtonLook(int column, const RowButtonLook &look)
{
    m_looks.insert(column, look);
    // A second look for the same column replaces the first, template included. Without this the
    // old template would stay a child of the viewport as long as that lives.
    if (QPushButton *old = m_buttons.value(column))
        old->deleteLater();
    auto *button = new TemplateButton(m_view->viewport());
    button->setObjectName(QStringLiteral("rowButtonLook"));
    button->setFlat(true);
    // Set before the button is first polished: Qt does not match a style sheet's property
    // selectors again by itself when a property changes later.
    button->setProperty("pictureButton", true);
    // The sheet's rules for focus-less buttons depend on this.
    button->setFocusPolicy(look.takesFocus ? Qt::StrongFocus : Qt::NoFocus);
    button->setIconSize(look.iconSize);
    if (!look.styleSheet.isEmpty())
        button->setStyleSheet(look.styleSheet);
    button->hide();
    m_buttons.insert(column, button);
    m_view->viewport()->update();
}

RowButtonLook RowDelegate::buttonLook(int column) const
{
    const auto found = m_looks.constFind(column);
    return found != m_looks.constEnd() ? *found : m_looks.value(kDefaultLook);
}

void RowDelegate::setTextElideMode(int column, Qt::TextElideMode mode)
{
    m_elideModes.insert(column, mode);
    m_view->viewport()->update();
}

// The base class fills the option first; a column without a mode of its own keeps the one the
// option came with.
void RowDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const auto mode = m_elideModes.constFind(index.column());
    if (mode != m_elideModes.constEnd())
        option->textElideMode = *mode;
}

QRect RowDelegate::buttonRect(const QRect &cell, int column) const
{
    // An empty size fills the cell. Otherwise a button of 111 x 33 in a cell of 151 x 43 starts 20
    // pixels from the left and 5 from the top.
    const QSize size = buttonLook(column).size;
    if (size.isEmpty())
        return cell;
    // Centred as a layout centres a fixed-size widget in the cell.
    return QRect(cell.left() + (cell.width() - size.width()) / 2,
                 cell.top() + (cell.height() - size.height()) / 2, size.width(), size.height());
}

void RowDelegate::setButtonState(const QModelIndex &hovered, const QModelIndex &pressed)
{
    // Copied before the members are overwritten: the cells that lose the hover or pressed look
    // need a repaint as much as those that gain it.
    const QModelIndex before[] = {m_hovered, m_pressed};
    m_hovered = hovered;
    m_pressed = pressed;
    // The same cell may stand here several times, which costs only a repeated update request. The
    // persistent index of a row removed meanwhile is invalid and skipped.
    for (const QModelIndex &index : {before[0], before[1], hovered, pressed}) {
        if (index.isValid())
            m_view->update(index);
    }
}

QPushButton *RowDelegate::buttonTemplate(int column) const
{
    // Null both for a column without a look of its own and for a template already deleted.
    QPushButton *button = m_buttons.value(column);
    return button ? button : m_buttons.value(kDefaultLook).data();
}

void RowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int kind = cellKind(index);
    if (kind != ListCell::Button && kind != ListCell::Progress && kind != ListCell::Mark) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The cell's own background (alternating colour, selection), as under
    // a widget placed in the cell.
    QStyleOptionViewItem background = option;
    // Fills in the selection and the colours of the cell; its text and icon are taken out again
    // below, or they would show under the button, bar or mark.
    initStyleOption(&background, index);
    background.text.clear();
    background.icon = QIcon();
    background.features &= ~(QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration);
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    // paintMark changes the pen and the font, which must not carry over to the next cell.
    painter->save();
    if (kind == ListCell::Button)
        paintButton(painter, option, index);
    else if (kind == ListCell::Progress)
        paintBar(painter, option, index);
    else
        paintMark(painter, option, index);
    painter->restore();
}

void RowDelegate::paintButton(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    // The cast holds because setButtonLook, the one place that fills m_buttons, puts in nothing
    // but TemplateButton objects.
    auto *button = static_cast<TemplateButton *>(buttonTemplate(index.column()));
    if (!button)
        return;
    // Qt polishes a widget when it is first shown, and this one never is; without the call the
    // style sheet might not have been applied yet.
    button->ensurePolished();
    QStyleOptionButton look;
    button->initStyleOption(&look);
    look.rect = buttonRect(option.rect, index.column());
    look.text.clear();
    look.icon = sharedIcon(index.data(ListRowModel::PictureRole).toString());
    look.iconSize = buttonLook(index.column()).iconSize;
    // The option describes the template, not this cell: its mouse and focus states are cleared,
    // then set again from the view's option and the tracked indexes.
    look.state &=
        ~(QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_On | QStyle::State_HasFocus);
    look.state |= QStyle::State_Enabled;
    if (option.state & QStyle::State_Active)
        look.state |= QStyle::State_Active;
    const bool hovered = m_hovered.isValid() && m_hovered == index;
    if (hovered)
        look.state |= QStyle::State_MouseOver;
    // A button held down while the mouse has moved off it is drawn unpressed, and sinks again when
    // the mouse returns.
    if (hovered && m_pressed == index)
        look.state |= QStyle::State_Sunken;
    button->style()->drawControl(QStyle::CE_PushButton, &look, painter, button);
}

void RowDelegate::paintBar(QPainter *painter, const QStyleOptionViewItem &option,
                           const QModelIndex &index) const
{
    auto *bar = static_cast<TemplateBar *>(m_bar.data());
    if (!bar)
        return;
    bar->ensurePolished();
    const int value = index.data(ListRowModel::ProgressRole).toInt();
    QStyleOptionProgressBar look;
    bar->initStyleOption(&look);
    // The 5-pixel margins of the holder: a cell of 100 x 30 leaves a bar of 90 x 20.
    look.rect = option.rect.adjusted(5, 5, -5, -5);
    // The value goes into the option, not the template, which every row shares. As the range is 0
    // to 100, the value is also the percentage in the text.
    look.progress = value;
    // QProgressBar's own "%p%".
    look.text = bar->locale().toString(value) + QLatin1Char('%');
    look.state |= QStyle::State_Enabled;
    bar->style()->drawControl(QStyle::CE_ProgressBar, &look, painter, bar);
}

void RowDelegate::paintMark(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    // A picture on the words' base line, then the words, centred as a
    // label holding "<img src=...> words" would show them.
    const QPixmap picture =
        sharedIcon(index.data(ListRowModel::PictureRole).toString()).pixmap(QSize(20, 20));
    const QString words = QLatin1Char(' ') + index.data(Qt::DisplayRole).toString();
    const QFontMetricsF metrics(option.font);
    const int pictureHeight = picture.isNull() ? 0 : picture.height() / int(picture.devicePixelRatio());
    const int pictureWidth = picture.isNull() ? 0 : picture.width() / int(picture.devicePixelRatio());
    // Whole pixels, rounded up as a label's size is.
    const int ascent = qMax(pictureHeight, qCeil(metrics.ascent()));
    const int height = ascent + qCeil(metrics.descent());
    const int width = pictureWidth + qCeil(metrics.horizontalAdvance(words));
    const QRect cell = option.rect;
    const int left = cell.left() + (cell.width() - width) / 2;
    // With a 20-pixel picture, an ascent of 11.2 and a descent of 3.1, the height is 20 + 4 = 24.
    // In a cell 40 pixels high the mark starts 8 below the top, and the base line lies at 28,
    // where the picture ends and the words stand.
    const int top = cell.top() + (cell.height() - height) / 2;
    if (!picture.isNull())
        painter->drawPixmap(QPoint(left, top + ascent - pictureHeight), picture);
    // A colour the model gives for the cell wins over the palette's text colour.
    const QVariant colour = index.data(Qt::ForegroundRole);
    painter->setPen(colour.isValid() ? colour.value<QBrush>().color() : option.palette.color(QPalette::Text));
    painter->setFont(option.font);
    painter->drawText(QPoint(left + pictureWidth, top + ascent), words);
}

// The base class calls this from its initStyleOption, so both the painting and the size hint of a
// text cell work on the cut line. Values other than strings keep the base class's formatting.
QString RowDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    if (value.userType() == QMetaType::QString)
        return firstLineOf(value.toString(), maxShownChars);
    return QStyledItemDelegate::displayText(value, locale);
}

QSize RowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int kind = cellKind(index);
    if (kind == ListCell::Button) {
        const RowButtonLook look = buttonLook(index.column());
        // A button that fills its cell has no size of its own, so the cell asks for room for the
        // picture: 111 x 33 with the default look.
        return look.size.isEmpty() ? look.iconSize : look.size;
    }
    if (kind == ListCell::Mark) {
        // Keeps 20 pixels for the picture even when there is none; paintMark then centres the
        // words alone.
        const QFontMetrics metrics(option.font);
        const QString words = QLatin1Char(' ') + index.data(Qt::DisplayRole).toString();
        return QSize(20 + metrics.horizontalAdvance(words), qMax(20, metrics.height()));
    }
    return QStyledItemDelegate::sizeHint(option, index);
}
