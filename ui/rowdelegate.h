#pragma once

#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStyledItemDelegate>

class QAbstractItemView;
class QProgressBar;
class QPushButton;

// How the picture buttons of one column look: the flat, focus-less
// picture button of the lists unless said otherwise.
struct RowButtonLook
{
    explicit RowButtonLook(const QSize &iconSize = QSize(111, 33), const QSize &size = QSize(),
                           const QString &styleSheet = QString(), bool takesFocus = false)
        : iconSize(iconSize)
        , size(size)
        , styleSheet(styleSheet)
        , takesFocus(takesFocus)
    {
    }

    QSize iconSize;
    QSize size;         // empty: the button fills its cell
    QString styleSheet; // the button's own sheet, over the window's
    bool takesFocus;
};

// Draws a ListRowModel's buttons, bars and marks as the widgets they stand
// for would look in their cells: each through the style (and style sheet)
// of one hidden template widget per look, so a drawn button has today's
// flat, transparent, hover and pressed looks and a bar its chunk and text.
// Pictures come from sharedIcon(): one decoded picture per kind. Text
// cells are drawn as usual.
class RowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit RowDelegate(QAbstractItemView *view);

    void setButtonLook(int column, const RowButtonLook &look);
    RowButtonLook buttonLook(int column) const;
    // Where the text cells of `column` are cut when they do not fit: at
    // the end ("…" last) unless said otherwise, in the middle for texts
    // whose end tells the rows apart.
    void setTextElideMode(int column, Qt::TextElideMode mode);
    // Where a button of `column` is drawn in a cell at `cell`.
    QRect buttonRect(const QRect &cell, int column) const;
    // The button under the mouse and the one held down (ListTableView
    // tracks them); the held one looks pressed while the mouse is on it.
    void setButtonState(const QModelIndex &hovered, const QModelIndex &pressed);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Characters of a text cell's first line laid out at most: more than a
    // line of 12-point text holds in a list's widest column at 1920 pixels
    // (each character laid out costs on every paint).
    static constexpr int maxShownChars = 300;
    // A text cell shows its first line, at most maxShownChars of it, and
    // "…" where it was cut: a stored text of a megabyte is never laid out
    // whole, on every paint.
    QString displayText(const QVariant &value, const QLocale &locale) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    QPushButton *buttonTemplate(int column) const;
    void paintButton(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintBar(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintMark(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

    QAbstractItemView *m_view;
    QHash<int, RowButtonLook> m_looks;
    QHash<int, Qt::TextElideMode> m_elideModes;
    QHash<int, QPointer<QPushButton>> m_buttons; // by column; -1 the default look
    QPointer<QProgressBar> m_bar;
    QPersistentModelIndex m_hovered;
    QPersistentModelIndex m_pressed;
};
