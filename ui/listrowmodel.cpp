/*
 * Builds list cells and serves them to a table view through item roles. The ListCell factories
 * fill in the fields their kind needs, and data() turns kind and fields into answers for the view
 * and its delegate. Changes to the rows go through the setters, which pair each one with the
 * signal the view needs. Reads go through listRow() and cell(), which answer a place out of range
 * with a shared empty object, so a row may hold fewer cells than there are columns.
 */
#include "ui/listrowmodel.h"

#include <QBrush>

#include <utility>

ListCell ListCell::plain(const QString &text, Qt::Alignment alignment)
{
    ListCell cell;
    cell.text = text;
    cell.alignment = alignment;
    return cell;
}

ListCell ListCell::centred(const QString &text)
{
    return plain(text, Qt::AlignCenter);
}

ListCell ListCell::label(const QString &text)
{
    ListCell cell = centred(text);
    // Opaque black is 0xff000000, not 0, so data() takes it as a set colour and not as "keep the
    // view's".
    cell.colour = qRgb(0, 0, 0);
    return cell;
}

ListCell ListCell::number(Qt::Alignment alignment)
{
    ListCell cell;
    // No figure is stored: data() works it out from the row's position, which is why it stays
    // right when rows move.
    cell.kind = RowNumber;
    cell.alignment = alignment;
    return cell;
}

ListCell ListCell::button(const QString &picture, int action)
{
    ListCell cell;
    cell.kind = Button;
    cell.picture = picture;
    cell.value = action;
    return cell;
}

ListCell ListCell::progress(int value)
{
    ListCell cell;
    cell.kind = Progress;
    // Held to the bar's range: 130 becomes 100 and -5 becomes 0.
    cell.value = qBound(0, value, 100);
    return cell;
}

ListCell ListCell::mark(const QString &picture, const QString &words, QRgb colour)
{
    ListCell cell;
    cell.kind = Mark;
    cell.picture = picture;
    cell.text = words;
    cell.colour = colour;
    cell.alignment = Qt::AlignCenter;
    return cell;
}

ListRowModel::ListRowModel(const QStringList &headers, QObject *parent)
    : QAbstractTableModel(parent)
    , m_headers(headers)
{
}

int ListRowModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent, which is a cell, has none.
    return parent.isValid() ? 0 : m_rows.size();
}

int ListRowModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_headers.size();
}

QVariant ListRowModel::data(const QModelIndex &index, int role) const
{
    // Only the row is checked here; a column past the row's cells gets the empty cell from cell().
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const ListCell &c = cell(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        switch (c.kind) {
        case ListCell::RowNumber: return QString::number(index.row() + 1);
        case ListCell::Text:
        case ListCell::Mark: return c.text;
        case ListCell::Progress:
        case ListCell::Button: return QVariant();
        }
        return QVariant();
    case Qt::TextAlignmentRole: {
        const auto column = columnAlignment.constFind(index.column());
        // The column's setting wins over the cell's. It goes out as an int, the form in which
        // views read this role.
        return int(column != columnAlignment.constEnd() ? *column : c.alignment);
    }
    // An invalid variant leaves the choice of colour to the view.
    case Qt::ForegroundRole: return c.colour ? QVariant(QBrush(QColor::fromRgb(c.colour))) : QVariant();
    case Qt::ToolTipRole: return c.toolTip.isEmpty() ? QVariant() : QVariant(c.toolTip);
    case CellKindRole: return int(c.kind);
    case PictureRole: return c.picture.isEmpty() ? QVariant() : QVariant(c.picture);
    case ProgressRole: return c.kind == ListCell::Progress ? QVariant(c.value) : QVariant();
    case ActionRole: return c.kind == ListCell::Button ? QVariant(c.value) : QVariant();
    case RowIdRole: return m_rows.at(index.row()).id;
    default: return QVariant();
    }
}

QVariant ListRowModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < m_headers.size())
        return m_headers.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ListRowModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void ListRowModel::setHeaders(const QStringList &headers)
{
    // The same number of columns needs only new captions, and the view keeps its selection and
    // scroll position. Another number changes the table's shape, which takes a full reset.
    if (headers.size() == m_headers.size()) {
        m_headers = headers;
        if (!headers.isEmpty())
            emit headerDataChanged(Qt::Horizontal, 0, headers.size() - 1);
        return;
    }
    beginResetModel();
    m_headers = headers;
    endResetModel();
}

void ListRowModel::setRows(QVector<ListRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void ListRowModel::insertListRow(int row, ListRow value)
{
    // Clamped, not refused: in a list of 3 rows, row 9 becomes 3 and appends, and -1 becomes 0.
    row = qBound(0, row, m_rows.size());
    beginInsertRows(QModelIndex(), row, row);
    m_rows.insert(row, std::move(value));
    endInsertRows();
    // The new row is painted by the insert itself; those behind it now show a number one higher.
    numbersChangedFrom(row + 1);
}

void ListRowModel::removeListRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.remove(row);
    endRemoveRows();
    // After the removal `row` is the first one that moved up. If the last row went, it equals the
    // row count and nothing is signalled.
    numbersChangedFrom(row);
}

void ListRowModel::setListRow(int row, ListRow value)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row] = std::move(value);
    if (!m_headers.isEmpty())
        emit dataChanged(index(row, 0), index(row, m_headers.size() - 1));
}

void ListRowModel::setCell(int row, int column, const ListCell &value)
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_headers.size())
        return;
    // Non-const access detaches the vector, so a copy taken earlier from rows() keeps its old
    // cells.
    QVector<ListCell> &cells = m_rows[row].cells;
    if (cells.size() <= column)
        cells.resize(column + 1);
    cells[column] = value;
    emit dataChanged(index(row, column), index(row, column));
}

// The reference points into the model's own vector, so it must not be held across a change of the
// rows.
const ListRow &ListRowModel::listRow(int row) const
{
    static const ListRow none;
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : none;
}

const ListCell &ListRowModel::cell(int row, int column) const
{
    static const ListCell empty;
    const QVector<ListCell> &cells = listRow(row).cells;
    return column >= 0 && column < cells.size() ? cells.at(column) : empty;
}

QVariant ListRowModel::rowId(int row) const
{
    return listRow(row).id;
}

// A linear search from the top, so with equal ids the uppermost row is found.
int ListRowModel::rowOf(const QVariant &id) const
{
    for (int r = 0; r < m_rows.size(); ++r) {
        if (m_rows.at(r).id == id)
            return r;
    }
    return -1;
}

void ListRowModel::setColumnAlignment(int column, Qt::Alignment alignment)
{
    // An alignment without flags is false here and takes the column's entry out, so data() falls
    // back to the cells' own.
    if (alignment)
        columnAlignment.insert(column, alignment);
    else
        columnAlignment.remove(column);
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, column), index(m_rows.size() - 1, column), {Qt::TextAlignmentRole});
}

// Accepts a row past the end, which lets the callers pass the row after their change without
// checking it.
void ListRowModel::numbersChangedFrom(int row)
{
    // One signal for the rows that moved: the view repaints those on screen.
    if (row < m_rows.size() && !m_headers.isEmpty())
        emit dataChanged(index(row, 0), index(m_rows.size() - 1, m_headers.size() - 1), {Qt::DisplayRole});
}
