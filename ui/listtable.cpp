/*
 * Sets up the shared parts of the list screens: banner, back button, table and tool strip. The
 * widgets are created as children of the screen or parent passed in, which owns them, and take
 * their sizes, font and style sheet from UiState, so that must be filled in before these functions
 * run. The strip is laid out at its natural width first and squeezed only if it proves too wide.
 */
#include "ui/listtable.h"

#include "ui/listrowmodel.h"
#include "ui/listtableview.h"
#include "ui/screenhandover.h"
#include "ui/sharedicon.h"
#include "ui/uistate.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ListTable {

void setUpListScreen(QWidget *screen)
{
    setUpFullWindowScreen(screen);
    // The banner picture comes from the style sheet.
    setLightScreen(screen);

    auto *banner = new QLabel(screen);
    banner->setObjectName(QStringLiteral("listBanner"));
    banner->setGeometry(0, 0, UiState::screenWidth, 100);
    // A child added to a screen already on show stays hidden until it is shown itself.
    banner->show();
}

QPushButton *addBackButton(QWidget *screen)
{
    auto *back = new QPushButton(screen);
    back->setObjectName(QStringLiteral("backButton"));
    back->setGeometry(0, 0, kBackButtonWidth, 60);
    back->setFlat(true);
    back->setIcon(sharedIcon(QStringLiteral(":/image/fanhui.png")));
    // As large as the button, so the picture can fill it.
    back->setIconSize(QSize(kBackButtonWidth, 60));
    back->setFocusPolicy(Qt::NoFocus);
    back->setProperty("pictureButton", true);
    back->setCursor(Qt::PointingHandCursor);
    return back;
}

ListTableView *createView(QWidget *parent, ListRowModel *model, const QVector<int> &widths)
{
    auto *view = new ListTableView(parent);
    // The model comes before the widths: setColumnWidths stops at the header's column count, which
    // is 0 without a model.
    view->setModel(model);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setFocusPolicy(Qt::NoFocus);
    view->verticalHeader()->setVisible(false);
    // Starts under the banner and leaves 70 px free at the bottom: on a screen 768 px high it
    // covers 100 to 698.
    view->setGeometry(0, 100, UiState::screenWidth, UiState::screenHeight - 170);
    view->setColumnWidths(widths);
    view->setFont(UiState::uiFont);
    QHeaderView *header = view->horizontalHeader();
    header->setFixedHeight(40);
    header->setFont(UiState::uiFont);
    header->setHighlightSections(false);
    // Every row 40 px, fixed: no row is measured, however many there are.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(40);
    // Set before the style sheet, since a property changed afterwards is not matched until the
    // widget is polished again.
    view->setProperty("listTable", true);
    view->setStyleSheet(UiState::styleSheet);
    view->setAlternatingRowColors(true);
    return view;
}

void makeToolBarButton(QPushButton *button)
{
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(UiState::uiFont);
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    button->setProperty("toolBarButton", true);
}

QWidget *addToolBar(QWidget *parent, int height, const QVector<ToolButton> &buttons, int endSpacing,
                    const QString &name, int leftEdge)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(name);
    bar->setGeometry(0, 0, UiState::screenWidth, height);
    auto *row = new QHBoxLayout;
    // The stretch takes up the spare width and so pushes the buttons to the right end.
    row->addStretch();
    for (const ToolButton &tool : buttons) {
        auto *button = new QPushButton(tool.text, bar);
        button->setObjectName(tool.objectName);
        makeToolBarButton(button);
        row->addWidget(button);
        row->addSpacing(tool.spacingAfter);
        // An empty function would throw when called, so such a button is left unconnected. With
        // the bar as context the connection ends with the bar.
        if (tool.onClick)
            QObject::connect(button, &QPushButton::clicked, bar, tool.onClick);
    }
    if (endSpacing > 0)
        row->addSpacing(endSpacing);
    auto *column = new QVBoxLayout(bar);
    column->setSpacing(5);
    column->addStretch();
    column->addLayout(row);
    column->addStretch();
    const int room = UiState::screenWidth - leftEdge;
    // The size hint covers buttons, gaps and margins. With leftEdge 0 nothing stands in the way
    // and the strip keeps the full width.
    if (leftEdge > 0 && column->sizeHint().width() > room) {
        // Too narrow a screen: the strip starts right of what stands at its
        // left end, and the gaps between the buttons give up their width.
        bar->setGeometry(leftEdge, 0, room, height);
        const QMargins margins = column->contentsMargins();
        column->setContentsMargins(0, margins.top(), 0, margins.bottom());
        // The layout's own spacing is not a spacer item and would escape the sums below, so it is
        // dropped and only the added gaps count.
        row->setSpacing(0);
        int buttonsWidth = 0;
        int gapsWidth = 0;
        for (int i = 0; i < row->count(); ++i) {
            if (QWidget *button = row->itemAt(i)->widget())
                buttonsWidth += button->sizeHint().width();
            else
                gapsWidth += row->itemAt(i)->sizeHint().width();
        }
        // The part of its width each gap may keep: with 500 px of room, 400 of buttons and 200 of
        // gaps it is 0.5. The bounds stop gaps from growing, or from turning negative when the
        // buttons alone are too wide.
        const double share = gapsWidth > 0 ? qBound(0.0, double(room - buttonsWidth) / gapsWidth, 1.0) : 0.0;
        for (int i = 0; i < row->count(); ++i) {
            QSpacerItem *gap = row->itemAt(i)->spacerItem();
            // The leading stretch has width 0 and is passed over, as a fixed size would end its
            // pushing to the right. Rounding down, 5 px at 0.5 becoming 2, keeps the sum within
            // the room.
            if (gap && gap->sizeHint().width() > 0)
                gap->changeSize(int(gap->sizeHint().width() * share), 0, QSizePolicy::Fixed,
                                QSizePolicy::Minimum);
        }
        // A layout does not notice changeSize by itself; without this it would go on using the
        // cached old widths.
        row->invalidate();
    }
    bar->show();
    return bar;
}

} // namespace ListTable
