// The shared row pieces of the lists: the row model, the view that draws
// its buttons and bars, and the clicks on drawn buttons.

#include "ui/listrowmodel.h"
#include "ui/listtableview.h"

#include "support/listviewdriver.h"
#include "support/lookchecks.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QProxyStyle>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QtTest>

#include <memory>

namespace {

// The second argument of buttonClicked and the value under ActionRole. Remove serves only as a
// value that differs from Open when a button cell is replaced.
enum Action { Open = 1, Remove = 2 };

// Rows "a" .. : a running number, a name, a button, a bar.
QVector<ListRow> lettersRows(int count)
{
    QVector<ListRow> rows;
    for (int i = 0; i < count; ++i) {
        // The name is also the row's id, so ids are single characters in row order: row 3 is "d",
        // row 19 is "t". With 30 rows the last is 'a' + 29, which is '~', still one distinct
        // character.
        const QString name = QString(QChar('a' + i));
        rows.append(
            {name,
             {ListCell::number(), ListCell::plain(name),
              ListCell::button(QStringLiteral(":/image/KSKS.png"), Open), ListCell::progress(i * 10)}});
    }
    return rows;
}

// The order here has to match the cells built in lettersRows: the tests address the number, name,
// button and bar as columns 0 to 3 by literal index.
QStringList lettersHeaders()
{
    return {QStringLiteral("NO."), QStringLiteral("NAME"), QStringLiteral("GO"), QStringLiteral("BAR")};
}

// `count` letters rows in a shown view: 40-pixel rows, columns
// 50/stretch/150/150; `view` is null when it could not be shown.
struct LettersList
{
    // A failed check in here could not stop the calling test, so failure is reported through
    // `view`: it stays null, and the unshown widget is destroyed when the constructor ends. Every
    // test has to verify `view` before using it.
    explicit LettersList(int count)
        : model(lettersHeaders())
    {
        model.setRows(lettersRows(count));
        auto shown = std::make_unique<ListTableView>();
        shown->setModel(&model);
        // A width of 0 marks the stretching column. The other three take 350 pixels, so in a
        // 700-pixel view the name gets what remains after those and the frame.
        shown->setColumnWidths({50, 0, 150, 150});
        shown->verticalHeader()->setDefaultSectionSize(40);
        shown->resize(700, 400);
        shown->show();
        if (QTest::qWaitForWindowExposed(shown.get()))
            view = std::move(shown);
    }

    // Declared before `view` on purpose: members are destroyed in reverse order, so the view goes
    // first and never holds a pointer to a dead model.
    ListRowModel model;
    std::unique_ptr<ListTableView> view;
};

// The texts the style is asked to lay out in the cells it draws.
class CellTextRecorder : public QProxyStyle
{
public:
    // Notes the text and then lets the base style draw as usual, so the painting itself is
    // unchanged. The text comes from the style option, which means it is what the view hands over
    // for layout and not what the model stores.
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (element == CE_ItemViewItem) {
            // The cast gives null when the option is not an item view option, and such a call is
            // drawn without being recorded.
            if (const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option))
                texts << item->text;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    // Mutable because drawControl is const. It grows with every paint, so a test clears it before
    // the paint it wants to look at.
    mutable QStringList texts;
};

// Row ids from top to bottom as strings, so that one comparison checks both which rows are left
// and their order.
QStringList ids(const ListRowModel &model)
{
    QStringList texts;
    for (int r = 0; r < model.rowCount(); ++r)
        texts << model.rowId(r).toString();
    return texts;
}

} // namespace

// QtTest runs the private slots in the order declared, initTestCase once before the others, and
// calls a slot once per row of the table that its _data partner fills. Each test builds its own
// model and view, so no test depends on what another left behind.
class tst_listrows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void cellRoles_data();
    void cellRoles();
    void removeAndInsertMoveOnlyLaterRows();
    void newFiguresChangeOneRow();
    void columnAlignmentOverridesCells();
    void textCellShowsItsFirstLineBounded_data();
    void textCellShowsItsFirstLineBounded();
    void stretchingColumnKeepsReadableWidth_data();
    void stretchingColumnKeepsReadableWidth();
    void cutTextFillsItsCell_data();
    void cutTextFillsItsCell();

    void clickGivesRowIdAndAction_data();
    void clickGivesRowIdAndAction();
    void clickAfterRemovalActsOnNewRow();
    void pressOnButtonSelectsNothing();
    void releaseAwayFromButtonDoesNotClick();
    void smallButtonIsCentredInItsCell();
    void pointingHandOverButtonsOnly();
    void contextMenuOverButtonReachesTable();
};

void tst_listrows::initTestCase()
{
    // Has to run before a test draws a picture from a ":/image/" path. Resources linked in from a
    // static library are not registered by themselves; the macro's argument is the base name of
    // the resource file.
    Q_INIT_RESOURCE(resources);
}

void tst_listrows::cellRoles_data()
{
    // An index into the `cells` array of cellRoles. The two lists must keep the same order, or a
    // row is checked against the wrong sort of cell.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("display");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QVariant>("picture");
    QTest::addColumn<QVariant>("progress");
    QTest::addColumn<QVariant>("action");
    QTest::addColumn<QVariant>("colour");

    // An invalid QVariant, which is the expected answer of a role that the cell has nothing to say
    // about.
    const QVariant none;
    const int left = int(Qt::AlignLeft | Qt::AlignVCenter);
    const int centre = int(Qt::AlignCenter);
    QTest::newRow("plain") << 0 << QVariant(QStringLiteral("Paper A")) << left << none << none << none
                           << none;
    QTest::newRow("centred") << 1 << QVariant(QStringLiteral("12")) << centre << none << none << none << none;
    QTest::newRow("label") << 2 << QVariant(QStringLiteral("50.6%")) << centre << none << none << none
                           << QVariant(QColor(Qt::black));
    // The text is not stored in the cell: it is the row position plus one, and cellRoles reads row
    // 2, hence "3".
    QTest::newRow("number of row 3") << 3 << QVariant(QStringLiteral("3")) << centre << none << none << none
                                     << none;
    QTest::newRow("button") << 4 << none << left << QVariant(QStringLiteral(":/image/redo.png")) << none
                            << QVariant(7) << none;
    // The cell is made with 130 and the role is expected to give 100, so a bar never asks to be
    // drawn longer than full.
    QTest::newRow("bar above 100") << 5 << none << left << none << QVariant(100) << none << none;
    QTest::newRow("mark") << 6 << QVariant(QStringLiteral("True")) << centre
                          << QVariant(QStringLiteral(":/image/right.png")) << none << none
                          << QVariant(QColor(Qt::red));
}

void tst_listrows::cellRoles()
{
    QFETCH(int, kind);
    QFETCH(QVariant, display);
    QFETCH(int, alignment);
    QFETCH(QVariant, picture);
    QFETCH(QVariant, progress);
    QFETCH(QVariant, action);
    QFETCH(QVariant, colour);

    const ListCell cells[] = {ListCell::plain(QStringLiteral("Paper A")),
                              ListCell::centred(QStringLiteral("12")),
                              ListCell::label(QStringLiteral("50.6%")),
                              ListCell::number(),
                              ListCell::button(QStringLiteral(":/image/redo.png"), 7),
                              ListCell::progress(130),
                              ListCell::mark(QStringLiteral(":/image/right.png"), QStringLiteral("True"),
                                             qRgb(255, 0, 0))};
    ListRowModel model({QStringLiteral("X")});
    // The same cell goes into three rows with ids 40, 41 and 42, and the last is read. Position 2,
    // number "3" and id 42 all differ, so mixing up any two of them fails the test.
    QVector<ListRow> rows(3);
    for (int r = 0; r < 3; ++r)
        rows[r] = {r + 40, {cells[kind]}};
    model.setRows(rows);
    const QModelIndex index = model.index(2, 0);
    QCOMPARE(index.data(Qt::DisplayRole), display);
    QCOMPARE(index.data(Qt::TextAlignmentRole).toInt(), alignment);
    QCOMPARE(index.data(ListRowModel::PictureRole), picture);
    QCOMPARE(index.data(ListRowModel::ProgressRole), progress);
    QCOMPARE(index.data(ListRowModel::ActionRole), action);
    const QVariant foreground = index.data(Qt::ForegroundRole);
    // The role holds a brush, the table a colour. The validity check comes first because a missing
    // brush would read as a default one, whose colour is black, and could not be told from the
    // label's real black.
    QCOMPARE(foreground.isValid() ? QVariant(foreground.value<QBrush>().color()) : QVariant(), colour);
    QCOMPARE(index.data(ListRowModel::CellKindRole).toInt(), int(cells[kind].kind));
    QCOMPARE(index.data(ListRowModel::RowIdRole).toInt(), 42);
    // A cell past the row's own is empty text, not a fault.
    QCOMPARE(model.index(2, 0).sibling(2, 5).data(), QVariant());
}

// Removing or inserting a row must not reset the model, since a reset would cost the view its
// selection. The test counts the signals and checks which rows they name.
void tst_listrows::removeAndInsertMoveOnlyLaterRows()
{
    ListRowModel model(lettersHeaders());
    model.setRows(lettersRows(5));
    // The spies are made after setRows, so that filling the model is not counted.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    model.removeListRow(1);
    QCOMPARE(resets.count(), 0);
    QCOMPARE(removed.count(), 1);
    // The arguments of rowsRemoved are parent, first and last; this is the first removed row.
    QCOMPARE(removed.at(0).at(1).toInt(), 1);
    QCOMPARE(ids(model), (QStringList{"a", "c", "d", "e"}));
    QCOMPARE(model.rowOf(QStringLiteral("d")), 2);
    QCOMPARE(model.rowOf(QStringLiteral("b")), -1);
    // The numbers close up: the rows after the removed one are told.
    QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("2"));
    QCOMPARE(model.index(3, 0).data().toString(), QStringLiteral("4"));
    // One signal covers the whole block. Without "b" the rows "c", "d" and "e" sit at 1 to 3, and
    // their numbers drop from 3, 4, 5 to 2, 3, 4.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
    QCOMPARE(changed.at(0).at(1).toModelIndex().row(), 3);

    // This row has two cells in a model of four columns, so a row may be shorter than the headers.
    // Placed at the top, it pushes "e" down to row 4, which then shows "5".
    model.insertListRow(0, {QStringLiteral("z"), {ListCell::number(), ListCell::plain(QStringLiteral("z"))}});
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(ids(model), (QStringList{"z", "a", "c", "d", "e"}));
    QCOMPARE(model.index(4, 0).data().toString(), QStringLiteral("5"));

    // Out of range: nothing happens.
    model.removeListRow(9);
    model.removeListRow(-1);
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(resets.count(), 0);

    // The count stood at 1 after the first removal, and the insertion at the top added one more
    // for the rows it pushed down. Removing the last row must leave it at 2.
    model.removeListRow(4);
    QCOMPARE(changed.count(), 2); // no row after the last one to renumber
}

// Replacing a row or a cell in place must tell the view about just that row or cell, without a
// reset, and leave the neighbours as they were.
void tst_listrows::newFiguresChangeOneRow()
{
    ListRowModel model(lettersHeaders());
    model.setRows(lettersRows(4));
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // A copy: changing its cells does nothing to the model until setListRow hands it back.
    ListRow redone = model.listRow(2);
    redone.cells[3] = ListCell::progress(0);
    redone.cells[2] = ListCell::button(QStringLiteral(":/image/JXKS.png"), Remove);
    model.setListRow(2, redone);
    QCOMPARE(resets.count(), 0);
    QCOMPARE(changed.count(), 1);
    // The changed range runs from the first to the last column of row 2, although only columns 2
    // and 3 differ.
    QCOMPARE(changed.at(0).at(0).toModelIndex(), model.index(2, 0));
    QCOMPARE(changed.at(0).at(1).toModelIndex(), model.index(2, 3));
    QCOMPARE(model.index(2, 3).data(ListRowModel::ProgressRole).toInt(), 0);
    QCOMPARE(model.index(2, 2).data(ListRowModel::ActionRole).toInt(), int(Remove));
    // The row above keeps its bar of 1 * 10; only row 2 went from 20 to 0.
    QCOMPARE(model.index(1, 3).data(ListRowModel::ProgressRole).toInt(), 10);

    model.setCell(0, 1, ListCell::plain(QStringLiteral("renamed")));
    QCOMPARE(changed.count(), 2);
    // A single cell gives a range that starts at that cell, not at the beginning of its row.
    QCOMPARE(changed.at(1).at(0).toModelIndex(), model.index(0, 1));
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("renamed"));
}

void tst_listrows::columnAlignmentOverridesCells()
{
    ListRowModel model(lettersHeaders());
    model.setRows(lettersRows(3));
    // A number cell is centred of its own accord; this is the value that has to come back once the
    // override is gone.
    QCOMPARE(model.index(1, 0).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setColumnAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
    // One signal for the column, not one for each of its three rows.
    QCOMPARE(changed.count(), 1);
    for (int r = 0; r < 3; ++r)
        QCOMPARE(model.index(r, 0).data(Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignLeft | Qt::AlignVCenter));
    // Empty flags remove the override, and the cells' own alignment counts again.
    model.setColumnAlignment(0, {});
    QCOMPARE(model.index(1, 0).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
}

void tst_listrows::textCellShowsItsFirstLineBounded_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    // Taken from the delegate, so the cases below move along when the bound is changed.
    const int bound = RowDelegate::maxShownChars;
    const QString ellipsis(QChar(0x2026));
    // One character that takes four bytes in UTF-8 and two QChars in a QString, so a cut by QChar
    // count can fall in its middle.
    const QString laugh = QString::fromUtf8("\xf0\x9f\x98\x80");
    QTest::newRow("one short line") << "n. the meaning"
                                    << "n. the meaning";
    QTest::newRow("two lines") << "first line\nsecond line"
                               << "first line" + ellipsis;
    QTest::newRow("Windows line ends") << "first line\r\nsecond line"
                                       << "first line" + ellipsis;
    QTest::newRow("paragraph separator") << "first" + QString(QChar::ParagraphSeparator) + "second"
                                         << "first" + ellipsis;
    // No ellipsis here: what follows the first line is only breaks and blanks, so nothing readable
    // is left out.
    QTest::newRow("breaks and blanks at the end") << "first line\n \n\t"
                                                  << "first line";
    // The bound itself still fits: the ellipsis appears only from one character more.
    QTest::newRow("exactly the bound") << QString(bound, 'a') << QString(bound, 'a');
    QTest::newRow("1 MB on one line") << QString(1000000, 'a') << QString(bound, 'a') + ellipsis;
    // 22 characters, 45000 times, make 990000. The first line is short, so the line break decides
    // the cut and not the bound.
    QTest::newRow("1 MB of lines") << QStringLiteral("a line of the meaning\n").repeated(45000)
                                   << "a line of the meaning" + ellipsis;
    // Both reasons to cut apply, a line over the bound and further lines, and still just one
    // ellipsis is expected.
    QTest::newRow("1 MB, first line long")
        << QString(bound + 10, 'a') + QStringLiteral("\nmore").repeated(200000)
        << QString(bound, 'a') + ellipsis;
    // The pair takes the last place within the bound and the first one past it. Cutting at the
    // bound would leave half a character, so the whole pair is dropped and one letter fewer than
    // the bound is shown.
    QTest::newRow("pair across the bound")
        << QString(bound - 1, 'a') + laugh + "b" << QString(bound - 1, 'a') + ellipsis;
}

// A text cell shows its first line and a bounded number of characters: the
// style never lays out a megabyte of a stored text on a paint.
void tst_listrows::textCellShowsItsFirstLineBounded()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    ListRowModel model({QStringLiteral("MEANING")});
    model.setRows({{1, {ListCell::plain(text)}}});
    // Model and style are declared before the view and so outlive it. This matters because
    // setStyle does not take ownership of the style.
    CellTextRecorder style;
    ListTableView view;
    view.setStyle(&style);
    view.setModel(&model);
    view.setColumnWidths({0});
    view.verticalHeader()->setDefaultSectionSize(40);
    view.resize(500, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Drops what was recorded while the window was being shown. repaint() paints before it
    // returns, so the list is filled by the next check.
    style.texts.clear();
    view.viewport()->repaint();
    // Without this the loop below would pass when nothing at all was drawn.
    QVERIFY(!style.texts.isEmpty());
    for (const QString &drawn : qAsConst(style.texts)) {
        // Not a QCOMPARE, since on failure the text could be a megabyte long: the message gives
        // its length and the first 40 characters.
        QVERIFY2(drawn == shown,
                 qPrintable(
                     QStringLiteral("%1 characters drawn: %2...").arg(drawn.size()).arg(drawn.left(40))));
    }
    // What the model holds stays whole.
    QCOMPARE(model.index(0, 0).data().toString(), text);
}

void tst_listrows::stretchingColumnKeepsReadableWidth_data()
{
    // The view's widths one after another, then rows added; the end is
    // looked at.
    QTest::addColumn<QVector<int>>("viewWidths");
    QTest::addColumn<int>("addedRows");
    QTest::addColumn<bool>("narrow");
    QTest::newRow("wide: the name takes what is left") << QVector<int>{700} << 0 << false;
    QTest::newRow("too narrow: the name keeps its width") << QVector<int>{400} << 0 << true;
    QTest::newRow("narrowed") << QVector<int>{700, 400} << 0 << true;
    QTest::newRow("widened again: the name stretches") << QVector<int>{400, 700} << 0 << false;
    // The 0 stands for a width the test works out itself, because the size of the frame is known
    // only from a live view.
    QTest::newRow("just room for the name") << QVector<int>{400, 0} << 0 << false;
    // 33 rows of 40 pixels are 1320, far more than the 400 of the view. The vertical scroll bar
    // then takes its width from a viewport that had no pixel to spare.
    QTest::newRow("rows added: their scroll bar takes the room") << QVector<int>{400, 0} << 30 << true;
}

// The stretching column never gets narrower than a readable width: in a
// view too narrow for it the fixed columns keep their widths and the view
// scrolls sideways; with room again the column stretches again.
void tst_listrows::stretchingColumnKeepsReadableWidth()
{
    QFETCH(QVector<int>, viewWidths);
    QFETCH(int, addedRows);
    QFETCH(bool, narrow);
    LettersList list(3);
    QVERIFY(list.view);
    ListTableView *view = list.view.get();
    QHeaderView *header = view->horizontalHeader();
    const int fixed = 50 + 150 + 150;
    const int readable = ListTableView::kReadableTextWidth;
    for (int width : viewWidths) {
        // 0: the viewport just holds the fixed columns and a readable name.
        if (width == 0)
            width = view->width() - view->viewport()->width() + fixed + readable;
        // For the 0 case the outer width is 350 plus the readable width plus whatever the view
        // needs around its viewport, so the viewport itself ends up with exactly the room wanted.
        view->resize(width, 400);
    }
    // The ids start at "a" again, so the first three occur twice in the model. Nothing in this
    // test looks a row up by its id.
    for (const ListRow &row : lettersRows(addedRows))
        list.model.insertListRow(list.model.rowCount(), row);
    // Scroll bars and column widths may settle only after events have run, hence the retrying
    // checks. This one has to come before `room` is read, because the bar narrows the viewport.
    QTRY_COMPARE(view->verticalScrollBar()->isVisibleTo(view), addedRows > 0);
    const int room = view->viewport()->width() - fixed;
    QTRY_COMPARE(header->sectionSize(1), narrow ? readable : room);
    // In the "just room" case the room equals the readable width, so the section size alone cannot
    // tell the two outcomes apart; whether the view can scroll sideways does.
    QCOMPARE(view->horizontalScrollBar()->maximum() > 0, narrow);
    QCOMPARE(header->sectionSize(0), 50);
    QCOMPARE(header->sectionSize(2), 150);
    QCOMPARE(header->sectionSize(3), 150);
    // The column still counts as stretching while it is held at its least width, which is what
    // lets it grow when the view is widened.
    QCOMPARE(view->stretchingColumns(), QVector<int>{1});
}

// Texts for which a cut at a word's end would waste much of the cell: a very short first word, a
// long word right after a short one, and a text without a blank to break at.
void tst_listrows::cutTextFillsItsCell_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("short first word") << QStringLiteral("A rectangular garden has a perimeter of 58 meters.");
    QTest::newRow("long second word")
        << QStringLiteral("The committee's report, which was released last week, found that");
    QTest::newRow("no blank") << QStringLiteral("Approximately-how-many-kilometres-did-the-van-travel");
}

// A text wider than its cell is cut where the room ends, with "…", not
// after its last whole word: a narrow question column shows more of the
// question than its first word.
void tst_listrows::cutTextFillsItsCell()
{
    QFETCH(QString, text);
    ListRowModel model({QStringLiteral("QUESTION")});
    model.setRows({{1, {ListCell::plain(text)}}});
    ListTableView view;
    view.setModel(&model);
    view.setColumnWidths({ListTableView::kReadableTextWidth});
    view.verticalHeader()->setDefaultSectionSize(40);
    view.resize(400, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QRect cell = view.visualRect(model.index(0, 0));
    const QVector<DrawnText> drawn = drawnTexts(view.viewport());
    // Empty when the check finds nothing to complain of, otherwise the message to print.
    const QString fault = cutTextFault(text, drawn, cell);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QString shown;
    // The cell's text may come in more than one piece, so the pieces that touch the cell are
    // joined in the order drawn.
    for (const DrawnText &line : drawn) {
        if (cell.intersects(line.rect.toRect()))
            shown += line.text;
    }
    QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
    // What is left of the room holds less than a letter and the ellipsis.
    const QFontMetrics metrics(view.font());
    const int unused = cell.width() - metrics.horizontalAdvance(shown);
    QVERIFY2(unused < metrics.horizontalAdvance(QStringLiteral("W\u2026")) + 8,
             qPrintable(
                 QStringLiteral("\"%1\" leaves %2 px of %3").arg(shown).arg(unused).arg(cell.width())));
}

void tst_listrows::clickGivesRowIdAndAction_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("id");
    QTest::newRow("first") << 0 << "a";
    QTest::newRow("middle") << 3 << "d";
    // 20 rows of 40 pixels are 800, twice the height of the view, so row 19 is out of sight until
    // the view has scrolled.
    QTest::newRow("last, scrolled to") << 19 << "t";
}

void tst_listrows::clickGivesRowIdAndAction()
{
    QFETCH(int, row);
    QFETCH(QString, id);
    LettersList list(20);
    ListTableView *view = list.view.get();
    QVERIFY(view);
    QSignalSpy clicks(view, &ListTableView::buttonClicked);
    QVERIFY(clickRowButton(view, row, 2));
    QCOMPARE(clicks.count(), 1);
    // The signal carries the row's id and not its position, so a receiver can still find the row
    // after others have moved.
    QCOMPARE(clicks.at(0).at(0).toString(), id);
    QCOMPARE(clicks.at(0).at(1).toInt(), int(Open));
    // A text cell is no button.
    QVERIFY(view->buttonRect(row, 1).isEmpty());
}

// A click must act on the row that is drawn under it now, not on the one that was there before.
// The slot removes the clicked row by id while the click is still being delivered.
void tst_listrows::clickAfterRemovalActsOnNewRow()
{
    LettersList list(6);
    ListTableView *view = list.view.get();
    ListRowModel &model = list.model;
    QVERIFY(view);
    QSignalSpy clicks(view, &ListTableView::buttonClicked);
    // Connected after the spy, and slots run in the order of connection, so the spy has noted the
    // id before the row goes.
    connect(view, &ListTableView::buttonClicked, &model,
            [&model](const QVariant &id) { model.removeListRow(model.rowOf(id)); });
    QVERIFY(clickRowButton(view, 2, 2));
    QCOMPARE(ids(model), (QStringList{"a", "b", "d", "e", "f"}));
    // The same place again: "c" has gone, so row 2 is now "d".
    QVERIFY(clickRowButton(view, 2, 2));
    QCOMPARE(clicks.at(1).at(0).toString(), QStringLiteral("d"));
    QCOMPARE(ids(model), (QStringList{"a", "b", "e", "f"}));
    QCOMPARE(cellText(view, 2, 0), QStringLiteral("3"));
    // Inserted above: row 2 is now another row.
    model.insertListRow(0, lettersRows(1).at(0));
    // The new top row has the id "a" as well; setCell alters the name it shows, not its id. The
    // rows are now "a", "a", "b", "e", "f", which puts "b" at row 2.
    model.setCell(0, 1, ListCell::plain(QStringLiteral("new")));
    QVERIFY(clickRowButton(view, 2, 2));
    QCOMPARE(clicks.at(2).at(0).toString(), QStringLiteral("b"));
}

void tst_listrows::pressOnButtonSelectsNothing()
{
    LettersList list(5);
    ListTableView *view = list.view.get();
    ListRowModel &model = list.model;
    QVERIFY(view);
    // With whole rows selectable, a press that got through to the table's own handling would
    // select row 1 and be noticed below.
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    QVERIFY(clickRowButton(view, 1, 2));
    QVERIFY(view->selectionModel()->selectedIndexes().isEmpty());
    // A text cell of the same row still selects it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->visualRect(model.index(1, 1)).center());
    QCOMPARE(view->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(view->selectionModel()->selectedRows().at(0).row(), 1);
}

// A click needs press and release of the left button on the same drawn button. Three broken pairs
// are sent first and counted together, since none of them may give a signal.
void tst_listrows::releaseAwayFromButtonDoesNotClick()
{
    LettersList list(5);
    ListTableView *view = list.view.get();
    ListRowModel &model = list.model;
    QVERIFY(view);
    QSignalSpy clicks(view, &ListTableView::buttonClicked);
    const QPoint button = view->buttonRect(1, 2).center();
    const QPoint elsewhere = view->visualRect(model.index(1, 1)).center();
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, button);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, elsewhere);
    // Pressed on one button, released on another: no click either.
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, button);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->buttonRect(3, 2).center());
    // Pressed on text, released on a button: no click.
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, elsewhere);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, button);
    QCOMPARE(clicks.count(), 0);
    // The right button clicks nothing.
    QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, button);
    QCOMPARE(clicks.count(), 0);
    // A double click (press, release, double click, release) is two
    // clicks, as on a push button.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, button);
    // mouseClick gave the first click. The double click event stands for the second press, and the
    // release after it completes the second click, so the count goes from 0 to 2.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, button);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, button);
    QCOMPARE(clicks.count(), 2);
}

void tst_listrows::smallButtonIsCentredInItsCell()
{
    LettersList list(3);
    ListTableView *view = list.view.get();
    ListRowModel &model = list.model;
    QVERIFY(view);
    // A button of 90 x 30 in a cell of about 150 x 40 leaves some 30 pixels free on either side,
    // so the click 3 pixels from the cell's left edge lands beside it.
    view->setButtonLook(2, RowButtonLook(QSize(90, 30), QSize(90, 30)));
    const QRect cell = view->visualRect(model.index(1, 2));
    const QRect button = view->buttonRect(1, 2);
    QCOMPARE(button.size(), QSize(90, 30));
    // One pixel of tolerance, because center() rounds to whole pixels and the free space may not
    // divide evenly.
    QVERIFY(qAbs(button.center().x() - cell.center().x()) <= 1);
    QVERIFY(qAbs(button.center().y() - cell.center().y()) <= 1);
    QSignalSpy clicks(view, &ListTableView::buttonClicked);
    // In the cell, beside the button: nothing.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(cell.left() + 3, cell.center().y()));
    QCOMPARE(clicks.count(), 0);
    QVERIFY(clickRowButton(view, 1, 2));
    QCOMPARE(clicks.count(), 1);
}

void tst_listrows::pointingHandOverButtonsOnly()
{
    LettersList list(3);
    ListTableView *view = list.view.get();
    ListRowModel &model = list.model;
    QVERIFY(view);
    QTest::mouseMove(view->viewport(), view->buttonRect(0, 2).center());
    // The move may reach the viewport only through the event loop, so the cursor is polled instead
    // of being read once.
    QTRY_COMPARE(view->viewport()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(view->viewport(), view->visualRect(model.index(0, 3)).center());
    QTRY_COMPARE(view->viewport()->cursor().shape(), Qt::ArrowCursor);
    // The rows change under the hand (a click that rebuilt them): the next
    // move off the buttons still gives the arrow back.
    QTest::mouseMove(view->viewport(), view->buttonRect(1, 2).center());
    QTRY_COMPARE(view->viewport()->cursor().shape(), Qt::PointingHandCursor);
    // All rows are replaced while the hand is showing. The next move stays in row 1 but goes from
    // the button to the bar.
    model.setRows(lettersRows(3));
    QTest::mouseMove(view->viewport(), view->visualRect(model.index(1, 3)).center());
    QTRY_COMPARE(view->viewport()->cursor().shape(), Qt::ArrowCursor);
}

void tst_listrows::contextMenuOverButtonReachesTable()
{
    LettersList list(3);
    ListTableView *view = list.view.get();
    QVERIFY(view);
    // Under this policy Qt emits customContextMenuRequested instead of calling contextMenuEvent,
    // so the signal shows that the event got past the button handling.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    QSignalSpy menus(view, &QWidget::customContextMenuRequested);
    const QPoint at = view->buttonRect(1, 2).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    // sendEvent delivers before it returns and does not take ownership, so the event can live on
    // the stack and the signal can be counted at once.
    QApplication::sendEvent(view->viewport(), &event);
    QCOMPARE(menus.count(), 1);
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(tst_listrows)
#include "tst_listrows.moc"
