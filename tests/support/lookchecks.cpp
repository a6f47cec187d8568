/*
 * Measures how widgets look and returns numbers, rectangles or failure texts, where an empty text
 * or list means that the check passed. One group of functions compares pixels of grabbed images, a
 * second compares widget geometry with what the parents let show. A third renders widgets onto a
 * paint device that records text runs in place of painting, then holds each run against the room
 * it was given. Nothing is kept between calls, but some checks act on the live window:
 * cellsNotWhole() moves the scroll bar and puts it back, and the focus checks take the focus away,
 * give it back, press Tab and process events.
 */
#include "support/lookchecks.h"

#include "ui/listrowmodel.h"
#include "ui/listtableview.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStringList>
#include <QTabBar>
#include <QTableView>
#include <QTextEdit>
#include <QtTest>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

// QtGui exports these two functions but declares them in no public header, hence the declarations
// by hand. They have to match the library's own or the program does not link.
Q_GUI_EXPORT int qt_defaultDpiX();
Q_GUI_EXPORT int qt_defaultDpiY();

namespace {

// Relative luminance as the web contrast guidelines define it, from 0 for black to 1 for white.
// The alpha of the colour plays no part.
double luminance(const QColor &colour)
{
    // Undoes the sRGB curve, since only linear light may be weighted and added. A channel of 0.5
    // becomes about 0.21, not 0.5.
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF())
           + 0.0722 * channel(colour.blueF());
}

} // namespace

// The lighter colour always goes on top of the fraction, so the order of the arguments does not
// matter. The result runs from 1 for equal luminance to 21: white on black is 1.05 / 0.05.
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

double strongestContrast(const QImage &image, const QRect &rect, const QColor &background)
{
    // 1.0 is the lowest contrast there is, so it is also the answer when `rect` misses the image
    // altogether.
    double strongest = 1.0;
    // Cuts the rect to the image because pixel() may only be asked for positions inside it.
    const QRect area = rect.intersected(image.rect());
    // bottom() and right() of a QRect name the last row and column inside it, so both loops
    // include them.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            strongest = qMax(strongest, contrast(QColor(image.pixel(x, y)), background));
    }
    return strongest;
}

namespace {

// The colour most pixels of `image` have where `counted` holds.
QColor mostCommonColour(const QImage &image, const std::function<bool(int, int)> &counted)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Forcing the alpha to opaque makes pixels that differ only in alpha count as one
            // colour.
            if (counted(x, y))
                ++counts[image.pixel(x, y) | 0xff000000u];
        }
    }
    QRgb best = 0;
    // Starts below any real count, so the first entry is taken. With nothing counted the loop does
    // not run and the result is black, from `best` = 0.
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // On a tie the entry met first stays, and QHash promises no order, so either colour may
        // come back.
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    return QColor(best);
}

} // namespace

// Tests each pixel of the image against `rect`, so a rect reaching past the image needs no
// cutting; its outer part just counts nothing.
QColor dominantColour(const QImage &image, const QRect &rect)
{
    return mostCommonColour(image, [&rect](int x, int y) { return rect.contains(x, y); });
}

namespace {

// One channel beyond the tolerance is enough, and the tolerance itself still counts as equal: with
// 24, a red of 100 equals 124 but differs from 125. Alpha is ignored.
bool differs(QRgb a, QRgb b, int tolerance)
{
    return qAbs(qRed(a) - qRed(b)) > tolerance || qAbs(qGreen(a) - qGreen(b)) > tolerance
           || qAbs(qBlue(a) - qBlue(b)) > tolerance;
}

} // namespace

int differingPixels(const QImage &a, const QImage &b, int tolerance)
{
    // Images of different sizes cannot be compared pixel by pixel, so they count as wholly
    // different, by the area of the larger: 10x10 against 20x10 gives 200.
    if (a.size() != b.size())
        return qMax(a.width() * a.height(), b.width() * b.height());
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            count += differs(a.pixel(x, y), b.pixel(x, y), tolerance);
    }
    return count;
}

// Grows a rectangle around each pixel that differs from the background: ink at (3,4) and (7,5)
// gives 5x2 at (3,4). An image of nothing but background gives a null rect.
QRect inkBounds(const QImage &image, const QColor &background, int tolerance)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (differs(image.pixel(x, y), background.rgb(), tolerance))
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// Grabs the whole window, not just the widget, so the image also holds what lies around and over
// it. `rect` is in the window's logical coordinates, which match image pixels at a device pixel
// ratio of 1.
QImage grabWithRect(QWidget *widget, QRect *rect)
{
    QWidget *window = widget->window();
    *rect = QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
    return window->grab().toImage();
}

QRect cellRectInWindow(QTableView *table, int row, int column)
{
    // visualRect() answers in viewport coordinates, whose origin lies inside the headers and the
    // frame, so the corner still has to be mapped to the window. The rect is not cut to what the
    // viewport shows.
    const QRect inViewport = table->visualRect(table->model()->index(row, column));
    return QRect(table->viewport()->mapTo(table->window(), inViewport.topLeft()), inViewport.size());
}

bool reportMarkFits(QTableView *table, int row)
{
    // The mark is read from the fixed column 6, so this line depends on the column order of the
    // model.
    const QModelIndex mark = table->model()->index(row, 6);
    // The role holds a string from which QImage loads the picture. A picture that does not load
    // has an empty size, which the check below turns into false.
    const QSize picture = QImage(mark.data(ListRowModel::PictureRole).toString()).size();
    // The blank in front stands for the gap between picture and words and is measured with them.
    const QString words = QLatin1Char(' ') + mark.data(Qt::DisplayRole).toString();
    if (picture.isEmpty() || words.trimmed().isEmpty())
        return false;
    const QFontMetrics metrics(table->font());
    const QRect room = table->visualRect(mark);
    // Side by side the widths add up, while for the height the taller of the two decides. A
    // picture 16 px wide with words of 40 px needs a cell of at least 56 px.
    return picture.width() + metrics.horizontalAdvance(words) <= room.width()
           && qMax(picture.height(), metrics.height()) <= room.height();
}

namespace {

// The part of `widget` its parents let show, in global coordinates.
QRect shownRect(const QWidget *widget)
{
    // Global coordinates let the rects of the widget and of its parents be intersected directly,
    // however deep the nesting. A widget scrolled out of view ends up with an empty rect.
    QRect shown(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    // Ends once the window itself has been intersected. Only a window can lack a parent, so
    // parentWidget() is not null inside the loop.
    for (const QWidget *parent = widget; !parent->isWindow();) {
        parent = parent->parentWidget();
        shown &= QRect(parent->mapToGlobal(QPoint(0, 0)), parent->size());
    }
    return shown;
}

// The most telling name available for a failure text: the object name, else the caption, else the
// class.
QString controlName(const QAbstractButton *button)
{
    if (!button->objectName().isEmpty())
        return button->objectName();
    if (!button->text().trimmed().isEmpty())
        return button->text().trimmed();
    return QString::fromLatin1(button->metaObject()->className());
}

} // namespace

// Gathers the visible parts of buttons and tabs in one list, then tests each pair once. Only what
// shows counts, so controls scrolled out of sight cannot overlap anything.
QStringList overlappingControls(QWidget *window)
{
    struct Control
    {
        QString name;
        QRect rect;
    };
    QVector<Control> controls;
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        // findChildren() also descends into dialogs owned by the window, which the comparison of
        // windows leaves out. Buttons belonging to a tab bar, such as its scroll arrows, share its
        // space on purpose.
        if (!button->isVisible() || button->window() != window
            || qobject_cast<QTabBar *>(button->parentWidget()))
            continue;
        const QRect rect = shownRect(button);
        if (!rect.isEmpty())
            controls.append({controlName(button), rect});
    }
    // Tabs are not widgets of their own, so their rects come from the bar and are cut to the part
    // of the bar that shows.
    for (QTabBar *bar : window->findChildren<QTabBar *>()) {
        if (!bar->isVisible() || bar->window() != window)
            continue;
        const QRect barRect = shownRect(bar);
        for (int i = 0; i < bar->count(); ++i) {
            const QRect tab(bar->mapToGlobal(bar->tabRect(i).topLeft()), bar->tabRect(i).size());
            if (!(tab & barRect).isEmpty())
                controls.append({QStringLiteral("tab ") + bar->tabText(i), tab & barRect});
        }
    }
    QStringList pairs;
    for (int i = 0; i < controls.size(); ++i) {
        // Starting after `i` keeps a control from being paired with itself and a pair from being
        // listed twice.
        for (int j = i + 1; j < controls.size(); ++j) {
            // Needs at least one shared pixel: controls at columns 0..9 and 10..19 touch but do
            // not overlap.
            if (controls.at(i).rect.intersects(controls.at(j).rect))
                pairs << controls.at(i).name + QStringLiteral(" / ") + controls.at(j).name;
        }
    }
    return pairs;
}

// Works out for each scroll position which stretch of the content shows, without moving the bar,
// and names the columns that fit into none of them.
QStringList unreachableColumns(QTableView *table)
{
    QWidget *viewport = table->viewport();
    const QRect whole(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
    const QRect shown = shownRect(viewport);
    if (shown.isEmpty())
        return {QStringLiteral("the whole table")};
    // The content columns the window shows with the scroll bar at its start.
    const int shownLeft = shown.left() - whole.left();
    // right() is the last column inside the rect; adding 1 gives the edge just past it, so widths
    // come out as plain differences below.
    const int shownRight = shown.right() - whole.left() + 1;
    // The scroll bar moves the content only when the candidate can reach it.
    QScrollBar *bar = table->horizontalScrollBar();
    // The bar counts only when the whole of it shows: a bar partly hidden by a parent is treated
    // as if it were absent.
    const bool barUsable =
        bar->isVisible() && shownRect(bar) == QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    // Without a usable bar only position 0 remains, so a column must already show there.
    const int scrollMaximum = barUsable ? bar->maximum() : 0;
    QHeaderView *header = table->horizontalHeader();
    // How far each scroll bar value moves the content: by pixels, or by
    // whole sections.
    QVector<int> offsets;
    for (int value = 0; value <= scrollMaximum; ++value) {
        offsets << (table->horizontalScrollMode() == QAbstractItemView::ScrollPerPixel
                        ? value
                        : header->sectionPosition(header->logicalIndex(value)));
    }

    QStringList lost;
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        // sectionPosition() does not depend on the current scrolling, which is why the offsets can
        // be tried on paper.
        const int left = header->sectionPosition(c);
        // A section wider than the room shown is reached when its start is.
        const int right = left + qMin(header->sectionSize(c), shownRight - shownLeft);
        // The column has to fit whole at one single offset. With columns 0 to 300 shown, one from
        // 350 to 430 needs an offset between 130 and 350; if the bar ends at 100 it is lost.
        const bool reached = std::any_of(offsets.cbegin(), offsets.cend(), [&](int offset) {
            return offset + shownLeft <= left && right <= offset + shownRight;
        });
        if (!reached)
            lost << table->model()->headerData(c, Qt::Horizontal).toString();
    }
    return lost;
}

QStringList narrowStretchingColumns(ListTableView *table, int minimum)
{
    QStringList narrow;
    QHeaderView *header = table->horizontalHeader();
    for (const int c : table->stretchingColumns()) {
        // A width equal to `minimum` is enough. Hidden columns are left out since they take no
        // room at all.
        if (header->isSectionHidden(c) || header->sectionSize(c) >= minimum)
            continue;
        narrow << QStringLiteral("%1: %2")
                      .arg(table->model()->headerData(c, Qt::Horizontal).toString())
                      .arg(header->sectionSize(c));
    }
    return narrow;
}

namespace {

// Paints nothing; keeps every text item a painter hands it.
class TextRecorder : public QPaintEngine
{
public:
    // Claiming all features keeps QPainter from emulating any of them, so text reaches
    // drawTextItem() with its transform not yet applied.
    TextRecorder()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }

    // Must return true, or the painter does not become active and no text arrives.
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override { }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { }
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override { }
    void drawPath(const QPainterPath &) override { }
    Type type() const override { return QPaintEngine::User; }

    // `position` is the left end of the baseline, so the top is found by going up the ascent: a
    // baseline at 20 with ascent 12 and descent 3 gives rows 8 to 23.
    void drawTextItem(const QPointF &position, const QTextItem &item) override
    {
        // Painters are often translated or scaled before they draw text. Mapping the rect brings
        // runs from differently set painters into one coordinate system.
        const QTransform transform = painter()->combinedTransform();
        const QRectF rect(position.x(), position.y() - item.ascent(), item.width(),
                          item.ascent() + item.descent());
        DrawnText drawn{item.text(), transform.mapRect(rect), QRectF()};
        // Without clipping `room` stays null, and the callers read a null room as "not limited by
        // a clip". The clip is mapped by the same transform, so rect and room can be compared.
        if (painter()->hasClipping())
            drawn.room = transform.mapRect(painter()->clipBoundingRect());
        runs.append(drawn);
    }

    // In the order of drawing, which drawnTexts() needs to join neighbouring runs.
    QVector<DrawnText> runs;
};

// A paint device of the given size whose only purpose is to hand the painter the recording engine
// and screen-like measures.
class TextRecordingDevice : public QPaintDevice
{
public:
    explicit TextRecordingDevice(const QSize &size)
        : size(size)
    {
    }

    QPaintEngine *paintEngine() const override { return &engine; }
    // Mutable because paintEngine() is const yet has to give out a pointer through which the
    // painter changes the engine.
    mutable TextRecorder engine;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return size.width();
        case PdmHeight: return size.height();
        case PdmDepth: return 32;
        // Texts measure as on the screen.
        case PdmDpiX:
        case PdmPhysicalDpiX: return qt_defaultDpiX();
        case PdmDpiY:
        case PdmPhysicalDpiY: return qt_defaultDpiY();
        // Pixels to millimetres by way of inches: 960 px at 96 dpi are 10 inches, so 254 mm.
        case PdmWidthMM: return qRound(size.width() * 25.4 / qt_defaultDpiX());
        case PdmHeightMM: return qRound(size.height() * 25.4 / qt_defaultDpiY());
        // The colours of a depth of 32 do not fit into an int, so the largest int stands in for
        // their number.
        case PdmNumColors: return INT_MAX;
        // A ratio of 1 keeps recorded coordinates equal to the widget's logical pixels.
        case PdmDevicePixelRatio: return 1;
        default: return QPaintDevice::metric(metric);
        }
    }

private:
    QSize size;
};

} // namespace

// Renders the widget with its children and returns the texts in drawing order. Unlike ownTexts()
// it joins runs and fills in a room for texts drawn without a clip.
QVector<DrawnText> drawnTexts(QWidget *widget)
{
    TextRecordingDevice device(widget->size());
    widget->render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    const QRectF whole(QPointF(0, 0), QSizeF(widget->size()));
    // Runs of one line, drawn one after another, make one text.
    QVector<DrawnText> lines;
    // Takes a copy since the room may be filled in; qAsConst keeps the loop from detaching the
    // vector.
    for (DrawnText run : qAsConst(device.engine.runs)) {
        if (run.room.isNull())
            run.room = whole;
        if (!lines.isEmpty()) {
            DrawnText &last = lines.last();
            // A run continues the latest text when it ends at the same height, begins where that
            // text stopped and has the same room. A run ending at 30.0 and one starting at 30.4
            // join; a gap of a whole pixel or more starts a new text.
            if (qAbs(last.rect.bottom() - run.rect.bottom()) < 1.0
                && qAbs(last.rect.right() - run.rect.left()) < 1.0 && last.room == run.room) {
                last.text += run.text;
                last.rect |= run.rect;
                continue;
            }
        }
        lines.append(run);
    }
    return lines;
}

// Looks in `area` for `whole`, complete or shortened with an ellipsis at its end, and checks that
// it stays within its room. The first text that matches decides the result.
QString cutTextFault(const QString &whole, const QVector<DrawnText> &drawn, const QRectF &area)
{
    const QString wanted = whole.trimmed();
    const QChar ellipsis(0x2026);
    for (const DrawnText &line : drawn) {
        if (!area.intersects(line.rect))
            continue;
        const QString shown = line.text.trimmed();
        if (shown.isEmpty())
            continue;
        const bool cut = shown != wanted;
        // Takes the ellipsis off and asks whether the rest begins the wanted text: "Dict…" passes
        // for "Dictionary", while "Dict" without the ellipsis does not. A lone ellipsis passes
        // too, since each text starts with an empty one.
        if (cut && !(shown.endsWith(ellipsis) && wanted.startsWith(shown.left(shown.size() - 1).trimmed())))
            continue; // another text in the same place
        // Half a pixel of give: glyph runs are measured in fractions.
        const QRectF room = line.room.intersected(area).adjusted(-0.5, -0.5, 0.5, 0.5);
        if (line.rect.left() < room.left() || line.rect.right() > room.right())
            return QStringLiteral("\"%1\" drawn at %2..%3 in a room of %4..%5")
                .arg(line.text)
                .arg(line.rect.left())
                .arg(line.rect.right())
                .arg(room.left())
                .arg(room.right());
        return QString();
    }
    // Nothing matched, so the failure lists what was drawn in the area instead.
    QStringList seen;
    for (const DrawnText &line : drawn) {
        if (area.intersects(line.rect))
            seen << line.text;
    }
    // Passing both texts to one arg() call fills the places in a single step, so a "%2" inside the
    // first text is not taken for a place.
    return QStringLiteral("\"%1\" not drawn whole or cut with an ellipsis; drawn: %2")
        .arg(whole, seen.join(QStringLiteral(" | ")));
}

namespace {

QString widgetName(const QWidget *widget)
{
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += QLatin1Char(' ') + widget->objectName();
    return name;
}

QString rectText(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// The widgets on show in `window` itself, not in the windows inside it.
QList<QWidget *> shownWidgets(QWidget *window)
{
    QList<QWidget *> shown;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        // The search also runs through windows owned by this one, whose coordinates cannot be
        // mapped to `window` as those of plain children can.
        if (widget->isVisible() && !widget->isWindow() && widget->window() == window)
            shown << widget;
    }
    return shown;
}

// Gives the scroll area only when `widget` is its viewport, so scroll bars and corner widgets
// yield null. Accepts null, which lets callers pass a parent unchecked.
QAbstractScrollArea *areaOfViewport(const QWidget *widget)
{
    auto *area = widget ? qobject_cast<QAbstractScrollArea *>(widget->parentWidget()) : nullptr;
    return area && area->viewport() == widget ? area : nullptr;
}

// Inside what a scroll area's viewport shows (and scrolls).
bool inScrolledContent(const QWidget *widget)
{
    // Starts at the parent, so a viewport does not count as content of its own area, but its
    // children at any depth do.
    for (const QWidget *parent = widget->parentWidget(); parent && !parent->isWindow();
         parent = parent->parentWidget()) {
        if (areaOfViewport(parent))
            return true;
    }
    return false;
}

bool scrollsSideways(const QAbstractScrollArea *area)
{
    const QScrollBar *bar = area->horizontalScrollBar();
    // A bar may be shown by policy with nothing to scroll, so its range has to be checked as well.
    return bar->isVisible() && bar->maximum() > bar->minimum();
}

// The columns of `widget` (in its own coordinates) its parents let show.
// A table that scrolls sideways shows the rest of its content by
// scrolling, so its viewport cuts nothing.
QRect shownColumns(const QWidget *widget)
{
    // Starts from the full width and lets each parent cut it. When nothing shows, the right end
    // lies left of the left end, so callers should compare edges and not trust the width. A window
    // is returned uncut.
    QRect shown = widget->rect();
    for (const QWidget *parent = widget->parentWidget(); parent && !widget->isWindow();
         parent = parent->parentWidget()) {
        const QAbstractScrollArea *area = areaOfViewport(parent);
        // The cast of a null area gives null, so scrollsSideways() is asked only about a real item
        // view.
        const bool tableScrolls = qobject_cast<const QAbstractItemView *>(area) && scrollsSideways(area);
        if (!tableScrolls) {
            // The parent's origin as seen from the widget. A widget 200 px wide at x 10 in a
            // parent of 100 px gets -10, so its columns 0 to 89 show.
            const QPoint at =
                parent->mapTo(parent->window(), QPoint(0, 0)) - widget->mapTo(widget->window(), QPoint(0, 0));
            shown.setLeft(qMax(shown.left(), at.x()));
            shown.setRight(qMin(shown.right(), at.x() + parent->width() - 1));
        }
        // The window still cuts, but whatever owns the window does not, so the walk ends after it.
        if (parent->isWindow())
            break;
    }
    return shown;
}

// Text meant to be read in lines: each text editor, and labels that wrap and are not blank. A
// label without word wrap counts as a caption.
bool isProse(const QWidget *widget)
{
    if (qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget))
        return true;
    const auto *label = qobject_cast<const QLabel *>(widget);
    return label && label->wordWrap() && !label->text().trimmed().isEmpty();
}

bool holdsProse(const QAbstractScrollArea *area)
{
    // Text editors are scroll areas themselves, so the area is tested before its contents.
    if (isProse(area))
        return true;
    const QList<QWidget *> inside = area->viewport()->findChildren<QWidget *>();
    return std::any_of(inside.cbegin(), inside.cend(),
                       [](const QWidget *widget) { return widget->isVisible() && isProse(widget); });
}

} // namespace

QStringList widgetsPastWindowEdge(QWidget *window)
{
    QStringList past;
    const QRect edge = window->rect();
    const auto inside = [window, &edge](const QWidget *widget) {
        return edge.contains(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()));
    };
    // A plain container draws nothing: only what it holds can lie past.
    const auto plain = [](const QWidget *widget) {
        // Equal meta objects mean exactly QWidget, or a subclass without Q_OBJECT, which shares
        // that meta object. Other subclasses are taken to draw something.
        return widget->metaObject() == &QWidget::staticMetaObject;
    };
    for (QWidget *widget : shownWidgets(window)) {
        // Scrolled content may lie past the edge, as scrolling brings it back; empty widgets have
        // nothing to show there.
        if (widget->size().isEmpty() || plain(widget) || inScrolledContent(widget) || inside(widget))
            continue;
        // Only the outermost: what lies on a widget past the edge goes with it.
        bool outermost = true;
        // Looks at all parents below the window. One that is not plain and itself lies past the
        // edge is reported in its own turn, so its children are left out.
        for (QWidget *parent = widget->parentWidget(); parent && parent != window;
             parent = parent->parentWidget())
            outermost = outermost && (plain(parent) || inside(parent));
        if (!outermost)
            continue;
        past << QStringLiteral("%1 at %2 past the window's %3x%4")
                    .arg(widgetName(widget),
                         rectText(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size())))
                    .arg(edge.width())
                    .arg(edge.height());
    }
    return past;
}

// Finds prose that needs sideways movement to be read, in two ways: an area holding prose shows a
// horizontal bar, or a parent cuts the text's columns.
QStringList proseScrollingSideways(QWidget *window)
{
    QStringList faults;
    for (QWidget *widget : shownWidgets(window)) {
        const QRect rect(widget->mapTo(window, QPoint(0, 0)), widget->size());
        if (auto *area = qobject_cast<QAbstractScrollArea *>(widget)) {
            if (area->horizontalScrollBar()->isVisible() && holdsProse(area)) {
                faults << QStringLiteral("%1 at %2 shows a sideways scroll bar")
                              .arg(widgetName(widget), rectText(rect));
                // The area has been reported already; without this an editor, being prose itself,
                // could be listed a second time.
                continue;
            }
        }
        if (!isProse(widget) || widget->size().isEmpty())
            continue;
        const QRect shown = shownColumns(widget);
        // Columns count from 0, so a text 200 px wide shows whole only if the last shown column is
        // 199.
        if (shown.left() > 0 || shown.right() < widget->width() - 1) {
            faults << QStringLiteral("%1 at %2 runs past its pane: columns %3..%4 of %5 show")
                          .arg(widgetName(widget), rectText(rect))
                          .arg(shown.left())
                          .arg(shown.right())
                          .arg(widget->width());
        }
    }
    return faults;
}

// Demands the exact size, larger being as wrong as smaller. size() leaves out the window frame.
QString fullWindowFault(QWidget *window, const QSize &screen)
{
    if (window->size() == screen)
        return QString();
    return QStringLiteral("%1 is %2x%3 on a screen of %4x%5")
        .arg(widgetName(window))
        .arg(window->width())
        .arg(window->height())
        .arg(screen.width())
        .arg(screen.height());
}

namespace {

// The texts `widget` draws itself (not its children), in its coordinates,
// each with the room its painter's clip leaves it.
QVector<DrawnText> ownTexts(QWidget *widget)
{
    // Rendering without DrawChildren keeps the texts of child widgets out. The runs stay as drawn,
    // neither joined nor given a room where the painter had no clip.
    TextRecordingDevice device(widget->size());
    widget->render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
    return device.engine.runs;
}

// What a drawn text run that lies past `room` looks like in a failure.
QString cutRun(const QString &where, const DrawnText &run, const QRectF &room)
{
    return QStringLiteral("%1: \"%2\" drawn at %3..%4, room %5..%6")
        .arg(where, run.text)
        .arg(run.rect.left())
        .arg(run.rect.right())
        .arg(room.left())
        .arg(room.right());
}

bool pastSides(const QRectF &rect, const QRectF &room)
{
    // Half a pixel of give: glyph runs are measured in fractions.
    return rect.left() < room.left() - 0.5 || rect.right() > room.right() + 0.5;
}

// The horizontal room of `room` within `columns`, its height kept.
QRectF withinColumns(QRectF room, const QRect &columns)
{
    room.setLeft(qMax(room.left(), qreal(columns.left())));
    // A QRect's right() is a column inside it, a QRectF's is the edge after it, hence the 1:
    // columns 0 to 99 give a right edge of 100.
    room.setRight(qMin(room.right(), qreal(columns.right() + 1)));
    return room;
}

void checkHeader(QHeaderView *header, QStringList *faults)
{
    QWidget *viewport = header->viewport();
    // Texts are drawn on the viewport, so the columns and the runs are both taken in its
    // coordinates.
    const QRect columns = shownColumns(viewport);
    QString where = widgetName(header);
    if (header->parentWidget() && !header->parentWidget()->objectName().isEmpty())
        where += QStringLiteral(" of ") + header->parentWidget()->objectName();
    const auto *table = qobject_cast<const QAbstractItemView *>(header->parentWidget());
    const bool tableScrolls = table && scrollsSideways(table);
    for (const DrawnText &run : ownTexts(viewport)) {
        if (run.text.trimmed().isEmpty())
            continue;
        // The middle of a run tells which section it belongs to, so a text sticking out a little
        // at either side is still matched to its own section. Past the last section the answer is
        // -1.
        const int section = header->logicalIndexAt(int(run.rect.center().x()));
        if (section < 0)
            continue;
        // sectionViewportPosition() includes the scrolling, as do the recorded runs, so the two
        // can be compared directly.
        QRectF room(header->sectionViewportPosition(section), 0, header->sectionSize(section),
                    viewport->height());
        // The header of a table that scrolls sideways shows the rest of a
        // section by scrolling: only the section's own width bounds its text.
        if (!run.room.isNull() && !tableScrolls)
            room &= run.room;
        if (!tableScrolls)
            room = withinColumns(room, columns);
        if (pastSides(run.rect, room))
            *faults << cutRun(QStringLiteral("%1 section %2").arg(where).arg(section), run, room);
    }
}

} // namespace

// Judges by width alone: a shortened text is drawn short enough to fit and passes, while a caption
// cut by its widget, its clip or a parent reaches past the room and is reported.
QStringList captionsCutWithoutEllipsis(QWidget *window)
{
    QStringList faults;
    for (QWidget *widget : shownWidgets(window)) {
        // A header holds many texts, each bounded by its section and not by the widget, so it gets
        // its own check.
        if (auto *header = qobject_cast<QHeaderView *>(widget)) {
            checkHeader(header, &faults);
            continue;
        }
        // An editable box shows its text in a line edit, where scrolling is normal, so only boxes
        // that cannot be edited count as captions.
        const auto *box = qobject_cast<QComboBox *>(widget);
        if (!qobject_cast<QAbstractButton *>(widget) && !qobject_cast<QLabel *>(widget)
            && !qobject_cast<QTabBar *>(widget) && !qobject_cast<QGroupBox *>(widget)
            && !(box && !box->isEditable()))
            continue;
        if (widget->size().isEmpty())
            continue;
        const QRect columns = shownColumns(widget);
        for (const DrawnText &run : ownTexts(widget)) {
            if (run.text.trimmed().isEmpty())
                continue;
            // The room is the narrowest of three: the widget itself, the painter's clip and the
            // columns the parents let show.
            QRectF room(widget->rect());
            if (!run.room.isNull())
                room &= run.room;
            room = withinColumns(room, columns);
            if (pastSides(run.rect, room))
                faults << cutRun(widgetName(widget), run, room);
        }
    }
    return faults;
}

namespace {

// The rows of `widget` (in its own coordinates) its parents let show. What
// lies in a scroll area's content shows by scrolling, so only the parents
// up to its viewport count.
QRect shownRows(const QWidget *widget)
{
    QRect shown = widget->rect();
    for (const QWidget *parent = widget->parentWidget(); parent && !widget->isWindow();
         parent = parent->parentWidget()) {
        // Leaves before the viewport cuts anything, so a label further down a scrolled page still
        // has all the rows its content widget gives it.
        if (areaOfViewport(parent))
            break;
        const QPoint at =
            parent->mapTo(parent->window(), QPoint(0, 0)) - widget->mapTo(widget->window(), QPoint(0, 0));
        // `at` is the parent's origin in the widget's coordinates, as in shownColumns(), here
        // applied to the rows.
        shown.setTop(qMax(shown.top(), at.y()));
        shown.setBottom(qMin(shown.bottom(), at.y() + parent->height() - 1));
        if (parent->isWindow())
            break;
    }
    return shown;
}

} // namespace

QStringList proseCutShort(QWidget *window)
{
    QStringList faults;
    for (QWidget *widget : shownWidgets(window)) {
        auto *label = qobject_cast<QLabel *>(widget);
        // Only labels are checked: text editors scroll, so rows outside their view can still be
        // reached.
        if (!label || !isProse(label) || label->size().isEmpty())
            continue;
        const QRect rows = shownRows(label);
        for (const DrawnText &run : ownTexts(label)) {
            if (run.text.trimmed().isEmpty())
                continue;
            QRectF room(label->rect());
            if (!run.room.isNull())
                room &= run.room;
            room.setTop(qMax(room.top(), qreal(rows.top())));
            room.setBottom(qMin(room.bottom(), qreal(rows.bottom() + 1)));
            // A glyph run is as tall as its font's ascent and descent, and a
            // fallback font's may overshoot the line it sits on: a line is
            // cut when more than a quarter of it lies outside.
            const qreal give = run.rect.height() / 4;
            // A run at rows 10 to 26 has 4 rows of give: with a room ending at 24 it passes, with
            // one ending at 20 it is reported.
            if (run.rect.top() >= room.top() - give && run.rect.bottom() <= room.bottom() + give)
                continue;
            faults << QStringLiteral("%1 at %2: \"%3\" drawn at rows %4..%5, room %6..%7")
                          .arg(widgetName(label),
                               rectText(QRect(label->mapTo(window, QPoint(0, 0)), label->size())), run.text)
                          .arg(run.rect.top())
                          .arg(run.rect.bottom())
                          .arg(room.top())
                          .arg(room.bottom());
        }
    }
    return faults;
}

// Brings each visible column into view, records what the viewport draws and demands the full text
// of each cell in one run inside the cell. Shortened and wrapped texts are therefore reported.
QStringList cellsNotWhole(QTableView *table)
{
    // A missing table is a failure of its own, so a search that found no table does not pass
    // unnoticed.
    if (!table)
        return {QStringLiteral("no table")};
    QAbstractItemModel *model = table->model();
    QHeaderView *header = table->horizontalHeader();
    QScrollBar *bar = table->horizontalScrollBar();
    // Remembered so that the table can be left as it was found; the code between here and the end
    // has no early return.
    const int kept = bar->value();
    const QRectF viewport(table->viewport()->rect());
    QStringList faults;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        // Only a scroll bar the candidate sees brings a column into view.
        if (bar->isVisible()) {
            // The bar's value means pixels in one mode and a section's place in the other.
            // setValue() keeps to the bar's range, so the last columns may stop short of the left
            // edge.
            bar->setValue(table->horizontalScrollMode() == QAbstractItemView::ScrollPerPixel
                              ? header->sectionPosition(c)
                              : header->visualIndex(c));
        }
        // Has to be drawn again for each column, after the scrolling, since the runs are in
        // viewport coordinates.
        const QVector<DrawnText> drawn = ownTexts(table->viewport());
        for (int r = 0; r < model->rowCount(); ++r) {
            if (table->isRowHidden(r))
                continue;
            const QString text = model->index(r, c).data(Qt::DisplayRole).toString().trimmed();
            if (text.isEmpty())
                continue;
            // Rows are not scrolled, so a cell below the viewport has an empty rect here, meets no
            // text and is reported as "nothing drawn".
            const QRectF cell = QRectF(table->visualRect(model->index(r, c))) & viewport;
            // Half a pixel of give: glyph runs are measured in fractions.
            const QRectF room = cell.adjusted(-0.5, -0.5, 0.5, 0.5);
            QStringList seen;
            bool whole = false;
            for (const DrawnText &line : drawn) {
                if (!cell.intersects(line.rect) || line.text.trimmed().isEmpty())
                    continue;
                seen << line.text.trimmed();
                whole = whole || (line.text.trimmed() == text && room.contains(line.rect));
            }
            if (!whole) {
                faults << QStringLiteral("%1,%2 \"%3\": %4")
                              .arg(r)
                              .arg(c)
                              .arg(text, seen.isEmpty() ? QStringLiteral("nothing drawn")
                                                        : QStringLiteral("drawn \"%1\" in %2 px")
                                                              .arg(seen.join(QLatin1Char(' ')))
                                                              .arg(cell.width()));
            }
        }
    }
    bar->setValue(kept);
    return faults;
}

// Grabs the focused control with and without the focus and rates the pixels that changed. The
// focus is given back afterwards, so a caller can go on from the same control.
FocusMark focusMark(QWidget *window)
{
    FocusMark mark;
    // A field's inner editor stands for the field it belongs to (a tab
    // widget's bar, which holds the keys for it, stands for itself).
    QWidget *control = QApplication::focusWidget();
    // Moves up to the parent only when that parent passes its focus on to this very editor; a line
    // edit standing alone stays the control.
    if (qobject_cast<QLineEdit *>(control) && !control->isWindow() && control->parentWidget()
        && control->parentWidget()->focusProxy() == control)
        control = control->parentWidget();
    // The mark stays without a control name, which markFault() reads as no focus in this window.
    if (!control || control == window || control->window() != window)
        return mark;
    mark.control = widgetName(control);
    mark.rect = QRect(control->mapTo(window, QPoint(0, 0)), control->size());
    // As the window draws it, on its own ground, with a few pixels of that
    // ground around it.
    const int margin = 4;
    // Cut to the window, so a control at the window's edge gets fewer pixels around it on that
    // side.
    const QRect around = mark.rect.adjusted(-margin, -margin, margin, margin).intersected(window->rect());
    // The grab begins at `around`, so the control's rect is shifted to match the pixels of the two
    // images.
    const QRect inside = mark.rect.translated(-around.topLeft());
    const QImage focused = window->grab(around).toImage();
    // The order matters: the focused picture is taken first, then the plain one, and only then
    // does the focus return. The Tab reason makes the control draw itself as one reached by
    // keyboard.
    control->clearFocus();
    const QImage plain = window->grab(around).toImage();
    control->setFocus(Qt::TabFocusReason);
    // Without equal sizes the pixels do not correspond, so the mark goes back with its name and
    // place but no measured contrasts.
    if (focused.size() != plain.size())
        return mark;

    const bool hasRing = around != mark.rect;
    // The ground is the most common colour outside the control. When the control fills the window
    // there is no outside, so its whole picture is counted instead.
    const QColor ground = mostCommonColour(plain, [&inside, hasRing](int x, int y) {
        return !hasRing || !inside.contains(x, y);
    });

    struct Seen
    {
        double againstControl;
        double againstGround;
    };
    QVector<Seen> changed;
    for (int y = 0; y < focused.height(); ++y) {
        for (int x = 0; x < focused.width(); ++x) {
            // Each changed pixel against what the control showed there
            // without the focus, and against the window around it.
            const QRgb now = focused.pixel(x, y);
            const QRgb before = plain.pixel(x, y);
            // The tolerance of 24 per channel keeps slight differences in shading from counting as
            // part of the mark.
            if (differs(now, before, 24))
                changed.append({contrast(QColor(now), QColor(before)), contrast(QColor(now), ground)});
        }
    }
    // About half the outline of the control, one pixel thick: 130 pixels for one of 100x30. Fewer
    // changed pixels, such as a blinking text cursor, do not make a mark.
    const int frame = control->width() + control->height();
    if (changed.size() < frame)
        return mark;
    // A pixel stands out only as much as its weaker contrast, since a mark must differ from the
    // control and from the ground alike.
    const auto weaker = [](const Seen &a) { return qMin(a.againstControl, a.againstGround); };
    // Sorts just enough to put the pixel ranked `frame` from the strongest at index `frame` - 1.
    // At least `frame` pixels are then as strong as the one reported, so a few bright pixels
    // cannot carry a faint mark.
    std::nth_element(changed.begin(), changed.begin() + (frame - 1), changed.end(),
                     [&](const Seen &a, const Seen &b) { return weaker(a) > weaker(b); });
    mark.againstControl = changed.at(frame - 1).againstControl;
    mark.againstGround = changed.at(frame - 1).againstGround;
    return mark;
}

namespace {

// Empty when `mark` stands out enough, else what focusUnmarked() says.
QString markFault(const FocusMark &mark, QWidget *window)
{
    if (mark.control.isEmpty())
        return QStringLiteral("no control of %1 has the keyboard focus").arg(widgetName(window));
    // Reaching the limit exactly is enough.
    if (mark.contrast() >= kFocusMarkContrast)
        return QString();
    return QStringLiteral("%1 at %2: its focus mark reaches %3:1 against the control and %4:1 against "
                          "the window around it, under %5:1")
        .arg(mark.control, rectText(mark.rect))
        .arg(mark.againstControl, 0, 'f', 1)
        .arg(mark.againstGround, 0, 'f', 1)
        .arg(kFocusMarkContrast, 0, 'f', 0);
}

// Whether a control of `window` other than `control` takes Tab.
bool hasOtherTabStop(QWidget *window, const QWidget *control)
{
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    return std::any_of(widgets.cbegin(), widgets.cend(), [window, control](const QWidget *widget) {
        // A widget with a focus proxy is left out, because the focus goes to the proxy, which is
        // looked at by itself.
        return widget != control && widget->window() == window && widget->isVisible() && widget->isEnabled()
               && (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy();
    });
}

} // namespace

QString focusUnmarked(QWidget *window)
{
    return markFault(focusMark(window), window);
}

// Walks the Tab chain as a user would and rates the mark at each new stop. It ends when the chain
// returns to its first stop, leaves the window, sticks in one control or runs out of presses.
// `stops` may be null; otherwise it receives each stop with its contrasts.
QStringList tabStopsUnmarked(QWidget *window, QStringList *stops)
{
    QStringList faults;
    const auto keysIn = [window] {
        QWidget *focus = QApplication::focusWidget();
        return focus && focus->window() == window ? focus : nullptr;
    };
    const auto settle = [] {
        // Several rounds, because handling one event may post the next, such as a repaint after a
        // focus change.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    };
    QWidget *focus = keysIn();
    // A window that already holds the focus is walked from there; only otherwise does a first Tab
    // bring the focus in.
    if (!focus) {
        QTest::keyClick(window, Qt::Key_Tab);
        settle();
        focus = keysIn();
    }
    // A window whose controls are all for the pointer has nothing to mark.
    if (!focus)
        return faults;
    QList<QWidget *> reached;
    int stayed = 0;
    // A window has far fewer controls than this; a chain that never comes
    // back is reported below.
    for (int press = 0; press < 200; ++press) {
        // A control met again is not measured twice, but the walk still goes on from it.
        if (!reached.contains(focus)) {
            reached << focus;
            const FocusMark mark = focusMark(window);
            if (stops)
                *stops << QStringLiteral("%1 (%2:1, %3:1)")
                              .arg(mark.control.isEmpty() ? widgetName(focus) : mark.control)
                              .arg(mark.againstControl, 0, 'f', 2)
                              .arg(mark.againstGround, 0, 'f', 2);
            const QString fault = markFault(mark, window);
            if (!fault.isEmpty())
                faults << fault;
        }
        QWidget *before = focus;
        // The key goes to the focused widget itself, which may use it up before the window moves
        // the focus on.
        QTest::keyClick(focus, Qt::Key_Tab);
        settle();
        focus = keysIn();
        // Without a focus in the window there is nothing to send the next Tab to, so the walk ends
        // here.
        if (!focus)
            return faults
                   << QStringLiteral("Tab from %1 leaves %2").arg(widgetName(before), widgetName(window));
        if (focus == before) {
            // The window's only stop: round already.
            if (!hasOtherTabStop(window, focus))
                return faults;
            // Links inside a text view take a few presses; a box that takes
            // the Tab itself never lets it go.
            if (++stayed > 20)
                return faults << QStringLiteral("Tab stays in %1").arg(widgetName(focus));
            continue;
        }
        stayed = 0;
        // Only the first stop closes the circle. A chain that loops among later stops uses up its
        // presses and is reported below.
        if (focus == reached.first())
            return faults;
    }
    return faults << QStringLiteral("Tab never comes back to %1").arg(widgetName(reached.first()));
}

// Expects the box's list to be open. Entries that fit on the screen must all show without
// scrolling; when they cannot fit, the list must be at least as tall as the screen and its current
// entry must be whole.
QStringList entriesNotWholeInList(QComboBox *box)
{
    QAbstractItemView *view = box ? box->view() : nullptr;
    // The view sits in a container that forms the popup, so the container's height and children
    // are what is examined.
    QWidget *list = view ? view->parentWidget() : nullptr;
    if (!list || !list->isVisible())
        return {QStringLiteral("the list is not open")};
    QStringList faults;
    int entriesHeight = 0;
    // Adds the real row heights, as rows may differ. The box's root index and model column are
    // used so that the rows are those the box offers.
    for (int row = 0; row < box->count(); ++row)
        entriesHeight +=
            view->visualRect(box->model()->index(row, box->modelColumn(), box->rootModelIndex())).height();
    const QRect screen = list->screen() ? list->screen()->availableGeometry() : QRect();
    // An unknown screen gives an invalid rect, and then the list is held to the stricter rule of
    // no scrolling.
    const bool mustScroll = screen.isValid() && entriesHeight > screen.height();
    if (mustScroll && list->height() < screen.height()) {
        faults << QStringLiteral("the list of %1 px of entries is %2 px tall on a screen of %3 px")
                      .arg(entriesHeight)
                      .arg(list->height())
                      .arg(screen.height());
    }
    // A maximum above 0 means that the viewport is too short, even though the screen would have
    // room for all the entries.
    if (!mustScroll && view->verticalScrollBar()->maximum() > 0) {
        faults << QStringLiteral("the list scrolls by %1 px to show its %2 entries in %3 px")
                      .arg(view->verticalScrollBar()->maximum())
                      .arg(box->count())
                      .arg(view->viewport()->height());
    }
    // What the list shows of its entries, in the list's coordinates: its
    // view's viewport, as far as the list holds it.
    const QWidget *viewport = view->viewport();
    const QRect shown = QRect(viewport->mapTo(list, QPoint(0, 0)), viewport->size()) & list->rect();
    for (int row = 0; row < box->count(); ++row) {
        // In a list that has to scroll some rows are bound to be cut, so only the current one is
        // checked.
        if (mustScroll && row != view->currentIndex().row())
            continue;
        const QRect entry =
            view->visualRect(box->model()->index(row, box->modelColumn(), box->rootModelIndex()));
        // visualRect() is relative to the viewport; the mapping brings the entry into the
        // coordinates of `shown` and of the list's children.
        const QRect inList(viewport->mapTo(list, entry.topLeft()), entry.size());
        const QString name = QStringLiteral("row %1 \"%2\"").arg(row).arg(box->itemText(row));
        if (inList.top() < shown.top() || inList.bottom() > shown.bottom()) {
            faults << QStringLiteral("%1: cut by the list's edge (%2 to %3 of %4 to %5)")
                          .arg(name)
                          .arg(inList.top())
                          .arg(inList.bottom())
                          .arg(shown.top())
                          .arg(shown.bottom());
            // An entry cut by the edge is reported once, without a second line for a widget lying
            // there.
            continue;
        }
        for (QWidget *other : list->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            // Siblings of the view, such as the scroll arrows of a popup, can cover an entry.
            // geometry() of a direct child is in the list's coordinates, like `inList`.
            if (other != view && other->isVisible() && other->geometry().intersects(inList)) {
                faults << QStringLiteral("%1: under %2 at %3 to %4")
                              .arg(name, QString::fromLatin1(other->metaObject()->className()))
                              .arg(other->geometry().top())
                              .arg(other->geometry().bottom());
            }
        }
    }
    return faults;
}
