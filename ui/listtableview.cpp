#include "ui/listtableview.h"

#include "ui/listrowmodel.h"

#include <QHeaderView>
#include <QMouseEvent>

ListTableView::ListTableView(QWidget *parent)
    : QTableView(parent)
    , delegate(new RowDelegate(this))
{
    setItemDelegate(delegate);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A heading wider than its column ends with "…" (a header draws it cut
    // through a glyph otherwise).
    horizontalHeader()->setTextElideMode(Qt::ElideRight);
    // A row shows one line: a cut text ends where its room does, not after
    // its last whole word, which leaves "The …" in a narrow column.
    setWordWrap(false);
    // Hover looks and the pointing hand follow the mouse.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
}

ListRowModel *ListTableView::rowModel() const
{
    return qobject_cast<ListRowModel *>(model());
}

void ListTableView::setColumnWidths(const QVector<int> &widths)
{
    QHeaderView *header = horizontalHeader();
    stretching.clear();
    for (int c = 0; c < widths.size() && c < header->count(); ++c) {
        if (widths[c] <= 0) {
            stretching << c;
            header->setSectionResizeMode(c, QHeaderView::Stretch);
        } else {
            header->setSectionResizeMode(c, QHeaderView::Fixed);
            setColumnWidth(c, widths[c]);
        }
    }
    keepStretchingColumnsReadable();
}

void ListTableView::updateGeometries()
{
    keepStretchingColumnsReadable();
    QTableView::updateGeometries();
}

void ListTableView::keepStretchingColumnsReadable()
{
    if (stretching.isEmpty())
        return;
    QHeaderView *header = horizontalHeader();
    int room = viewport()->width();
    int shown = 0;
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        if (stretching.contains(c))
            ++shown;
        else
            room -= header->sectionSize(c);
    }
    // A header left to stretch into too little room keeps a column's old
    // width, however narrow; held at the readable width instead, the
    // columns reach past the viewport and the scroll bar brings them in.
    const bool tooNarrow = shown > 0 && room / shown < kReadableTextWidth;
    for (const int c : qAsConst(stretching)) {
        if (c >= header->count())
            continue;
        if (tooNarrow) {
            if (header->sectionResizeMode(c) != QHeaderView::Fixed)
                header->setSectionResizeMode(c, QHeaderView::Fixed);
            if (header->sectionSize(c) != kReadableTextWidth)
                header->resizeSection(c, kReadableTextWidth);
        } else if (header->sectionResizeMode(c) != QHeaderView::Stretch) {
            header->setSectionResizeMode(c, QHeaderView::Stretch);
        }
    }
}

void ListTableView::setButtonLook(int column, const RowButtonLook &look)
{
    delegate->setButtonLook(column, look);
}

QRect ListTableView::buttonRect(int row, int column) const
{
    const QModelIndex index = model() ? model()->index(row, column) : QModelIndex();
    if (!index.isValid() || index.data(ListRowModel::CellKindRole).toInt() != ListCell::Button)
        return QRect();
    const QRect cell = visualRect(index);
    return cell.isEmpty() ? QRect() : delegate->buttonRect(cell, column);
}

QModelIndex ListTableView::buttonAt(const QPoint &position) const
{
    const QModelIndex index = indexAt(position);
    if (!index.isValid())
        return QModelIndex();
    return buttonRect(index.row(), index.column()).contains(position) ? index : QModelIndex();
}

void ListTableView::setHovered(const QModelIndex &index)
{
    // Kept apart from the hovered index, which a change of the rows may
    // drop while the hand is still shown.
    const bool overButton = index.isValid();
    if (overButton != m_pointing) {
        m_pointing = overButton;
        if (overButton)
            viewport()->setCursor(Qt::PointingHandCursor);
        else
            viewport()->unsetCursor();
    }
    if (index == m_hovered)
        return;
    m_hovered = index;
    delegate->setButtonState(m_hovered, m_pressed);
}

void ListTableView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex button = buttonAt(event->pos());
    if (!button.isValid() || event->button() != Qt::LeftButton) {
        // Other buttons go past a cell's button to the table, as they did.
        QTableView::mousePressEvent(event);
        return;
    }
    // The button takes the press: the row under it is not selected.
    m_pressed = button;
    setHovered(button);
    delegate->setButtonState(m_hovered, m_pressed);
    event->accept();
}

void ListTableView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // On a button a second click is a click, as for a QPushButton.
    if (buttonAt(event->pos()).isValid() && event->button() == Qt::LeftButton) {
        mousePressEvent(event);
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void ListTableView::mouseMoveEvent(QMouseEvent *event)
{
    setHovered(buttonAt(event->pos()));
    if (m_pressed.isValid()) {
        event->accept();
        return;
    }
    QTableView::mouseMoveEvent(event);
}

void ListTableView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed.isValid() || event->button() != Qt::LeftButton) {
        if (!m_pressed.isValid())
            QTableView::mouseReleaseEvent(event);
        return;
    }
    const QPersistentModelIndex pressed = m_pressed;
    m_pressed = QPersistentModelIndex();
    delegate->setButtonState(m_hovered, m_pressed);
    event->accept();
    if (!pressed.isValid() || buttonAt(event->pos()) != pressed)
        return;
    // Released before the click is told: a slot may ask a question in a
    // dialog of its own, change the rows or close the list.
    const QVariant id = pressed.data(ListRowModel::RowIdRole);
    const int action = pressed.data(ListRowModel::ActionRole).toInt();
    emit buttonClicked(id, action);
}

bool ListTableView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Leave)
        setHovered(QModelIndex());
    return QTableView::viewportEvent(event);
}
