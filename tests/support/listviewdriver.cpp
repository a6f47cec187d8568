/*
 * Drives and reads list views through their model's roles and real mouse events. Each reader goes
 * through indexOf(), so a missing view, model or cell gives an empty value instead of a crash. The
 * clicking functions scroll first and ask for positions afterwards, since scrolling moves the
 * cells.
 */
#include "support/listviewdriver.h"

#include "ui/listrowmodel.h"
#include "ui/listtableview.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDebug>
#include <QtTest>

namespace {

// An invalid index answers data() with an invalid QVariant, which the readers turn into an empty
// text or -1.
QModelIndex indexOf(QAbstractItemView *view, int row, int column)
{
    return view && view->model() ? view->model()->index(row, column) : QModelIndex();
}

} // namespace

bool clickRowButton(QAbstractItemView *view, int row, int column)
{
    auto *list = qobject_cast<ListTableView *>(view);
    const QModelIndex index = indexOf(view, row, column);
    if (!list || !index.isValid()) {
        qWarning() << "no row button at" << row << column;
        return false;
    }
    list->scrollTo(index);
    // Lays the scrolled rows out.
    QCoreApplication::processEvents();
    // Must follow the scrolling and the event run above: a rectangle taken earlier would point to
    // where the button was.
    const QRect rect = list->buttonRect(row, column);
    if (rect.isEmpty() || !list->isVisible()) {
        qWarning() << "no row button shown at" << row << column;
        return false;
    }
    QTest::mouseMove(list->viewport(), rect.center());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    return true;
}

bool doubleClickRow(QAbstractItemView *view, int row, int column)
{
    const QModelIndex index = indexOf(view, row, column);
    if (!index.isValid() || !view->isVisible()) {
        qWarning() << "no cell shown at" << row << column;
        return false;
    }
    view->scrollTo(index);
    QCoreApplication::processEvents();
    // Taken after scrolling, in viewport coordinates, which is why the events go to the viewport
    // and not to the view.
    const QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    return true;
}

QString cellText(QAbstractItemView *view, int row, int column)
{
    return indexOf(view, row, column).data(Qt::DisplayRole).toString();
}

QStringList columnTexts(QAbstractItemView *view, int column)
{
    QStringList texts;
    for (int r = 0; r < rowCountOf(view); ++r)
        texts << cellText(view, r, column);
    return texts;
}

QString cellPicture(QAbstractItemView *view, int row, int column)
{
    return indexOf(view, row, column).data(ListRowModel::PictureRole).toString();
}

int cellProgress(QAbstractItemView *view, int row, int column)
{
    // An invalid value means no bar and must stay apart from a bar at 0, hence -1.
    const QVariant value = indexOf(view, row, column).data(ListRowModel::ProgressRole);
    return value.isValid() ? value.toInt() : -1;
}

QString rowAction(QAbstractItemView *view, int row, int column)
{
    const QModelIndex index = indexOf(view, row, column);
    if (index.data(ListRowModel::CellKindRole).toInt() != ListCell::Button)
        return QString();
    // Pictures are matched by their full resource path. A button with a picture not listed here
    // gives "?", so a new row button needs an entry.
    static const char *const actions[][2] = {{":/image/KSKS.png", "start"},
                                             {":/image/JXKS.png", "continue"},
                                             {":/image/liulanshijuan.png", "browse"},
                                             {":/image/redo.png", "redo"},
                                             {":/image/REPORT.png", "report"}};
    const QString picture = index.data(ListRowModel::PictureRole).toString();
    for (const auto &action : actions) {
        if (picture == QLatin1String(action[0]))
            return QLatin1String(action[1]);
    }
    return QStringLiteral("?");
}

QList<QStringList> shownRows(QAbstractItemView *view)
{
    QList<QStringList> rows;
    const int columns = view && view->model() ? view->model()->columnCount() : 0;
    for (int r = 0; r < rowCountOf(view); ++r) {
        QStringList cells;
        for (int c = 0; c < columns; ++c) {
            // A cell with the word "3", no picture and no bar becomes "3||-1".
            cells << QStringLiteral("%1|%2|%3")
                         .arg(cellText(view, r, c), cellPicture(view, r, c))
                         .arg(cellProgress(view, r, c));
        }
        rows << cells;
    }
    return rows;
}

QVariant rowIdOf(QAbstractItemView *view, int row)
{
    // The id is read from column 0, whichever column a test works with.
    return indexOf(view, row, 0).data(ListRowModel::RowIdRole);
}

int rowCountOf(QAbstractItemView *view)
{
    return view && view->model() ? view->model()->rowCount() : 0;
}
