#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class ListRowModel;
class ListTableView;
class QPushButton;
class QWidget;

// The pieces the list screens (papers, practice sets) build their tables
// and top bars from, so that they look and behave alike.
namespace ListTable {

// The full-window set-up of a list screen, its light background and the
// 100-pixel banner across the top.
void setUpListScreen(QWidget *screen);

// The back button over the left end of the banner, this wide.
constexpr int kBackButtonWidth = 146;
QPushButton *addBackButton(QWidget *screen);

// The banner picture of the screens with a back button, stretched over the
// screen's width, and the place of its "ZELK" wordmark in the picture: right
// of the back button from the narrowest screen (800 px) on.
constexpr int kBannerPictureWidth = 1600;
constexpr QRect kBannerWordmark(320, 35, 111, 29);
static_assert(kBannerWordmark.left() * 800 / kBannerPictureWidth > kBackButtonWidth,
              "the wordmark must clear the back button");

// A table under the 100-pixel banner, screen-wide, drawn from `model`
// (headers included; see ListTableView for how a list uses it): custom
// context menu, no editing, whole-row single selection, no focus, no
// vertical header, rows and header 40 px, the shared fonts and style
// sheet, alternating colours. `widths` gives each column's fixed width; 0
// makes that column stretch.
ListTableView *createView(QWidget *parent, ListRowModel *model, const QVector<int> &widths);

struct ToolButton
{
    QString text;
    QString objectName;
    std::function<void()> onClick;
    int spacingAfter = 5;
};

// The white-framed buttons at the right end of a screen-wide top strip of
// `height` px, centred vertically; each button's spacingAfter after it and
// `endSpacing` more at the right end.
// `name` names the strip for the style sheet. On a screen too narrow for
// them the buttons keep right of `leftEdge` (what stands at the strip's left
// end above it, such as tabs), their gaps narrowed to fit.
QWidget *addToolBar(QWidget *parent, int height, const QVector<ToolButton> &buttons, int endSpacing,
                    const QString &name = QString(), int leftEdge = 0);

// The white-framed tool-bar look (from the style sheet), no focus, the
// shared font and the pointing hand.
void makeToolBarButton(QPushButton *button);

} // namespace ListTable
