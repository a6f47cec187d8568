#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVector>

// One cell of a list row: text, the row's running number, a picture
// button, a progress bar or a mark (a picture beside a word). Buttons,
// bars and marks are drawn by RowDelegate; nothing per row is a widget.
struct ListCell
{
    enum Kind : quint8 { Text, RowNumber, Button, Progress, Mark };

    QString text;    // Text, Mark: the words
    QString picture; // Button, Mark: the resource picture (decoded once per process)
    QString toolTip;
    int value = 0;   // Progress: 0..100; Button: the action the list gave it
    QRgb colour = 0; // the words' colour; 0 keeps the view's
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    Kind kind = Text;

    static ListCell plain(const QString &text, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
    static ListCell centred(const QString &text);
    // Centred black words, as the lists' rate and score labels.
    static ListCell label(const QString &text);
    // The row's place in the list from 1; follows inserts and removals.
    static ListCell number(Qt::Alignment alignment = Qt::AlignCenter);
    static ListCell button(const QString &picture, int action);
    static ListCell progress(int value);
    static ListCell mark(const QString &picture, const QString &words, QRgb colour);
};

// Moved by memory copy in the models' vectors: inserting or removing a row
// of a long list shifts the others without copying each one.
Q_DECLARE_TYPEINFO(ListCell, Q_MOVABLE_TYPE);

// One row as the store read it: its key (a TestId, an AnswerId, a word)
// and its cells, one per column; missing cells are empty.
struct ListRow
{
    QVariant id;
    QVector<ListCell> cells;
};

Q_DECLARE_TYPEINFO(ListRow, Q_MOVABLE_TYPE);

// The rows of a list, kept as read: a list asks the model for a row's id,
// never a widget. Changes touch what they change: an insert or a removal
// moves the rows after it (their numbers follow), a new row's figures
// repaint that row only.
class ListRowModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role {
        CellKindRole = Qt::UserRole + 1, // ListCell::Kind
        PictureRole,                     // the picture's resource path
        ProgressRole,                    // a bar's value
        ActionRole,                      // what a button stands for
        RowIdRole                        // the row's id
    };

    explicit ListRowModel(const QStringList &headers, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void setHeaders(const QStringList &headers);
    QStringList headers() const { return m_headers; }

    // A new list: every row replaced.
    void setRows(QVector<ListRow> rows);
    void insertListRow(int row, ListRow value);
    void removeListRow(int row);
    // The same row with new figures.
    void setListRow(int row, ListRow value);
    void setCell(int row, int column, const ListCell &cell);

    const ListRow &listRow(int row) const;
    // Every row, in order (shared, not copied).
    const QVector<ListRow> &rows() const { return m_rows; }
    const ListCell &cell(int row, int column) const;
    QVariant rowId(int row) const;
    // The first row with this id; -1 when none.
    int rowOf(const QVariant &id) const;

    // Every cell of `column` aligned so, whatever its own alignment; an
    // empty alignment gives the cells theirs back.
    void setColumnAlignment(int column, Qt::Alignment alignment);

private:
    void numbersChangedFrom(int row);

    QStringList m_headers;
    QVector<ListRow> m_rows;
    QHash<int, Qt::Alignment> columnAlignment;
};
