/*
 * Builds the common look of a full-window question screen: a background picture, a panel with a
 * title row, and picture buttons. The constructor lays out the panel down to the title row;
 * addClockColumn() then extends that row, and addBottomBar() places buttons that the button
 * methods have only created. Positions come from UiState's screen size as it stands at
 * construction. Two event filters correct sizes afterwards, one for the background and one for
 * text browsers, and each is owned by the widget it watches.
 */
#include "question/examframe.h"

#include "ui/screenhandover.h"
#include "ui/sharedicon.h"
#include "ui/uistate.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopedPointer>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>
#include <QVariant>

namespace {

// The screen height the panels are laid out for leaves out a title bar that
// the window may not have: the background picture follows the window, so no
// bare strip shows below it.
class BackgroundFollower : public QObject
{
public:
    // Being a child of the screen, the filter needs no other owner. The background is held in a
    // QPointer because it may be destroyed before the filter.
    BackgroundFollower(QWidget *screen, QWidget *background)
        : QObject(screen)
        , m_background(background)
    {
        screen->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize && m_background) {
            const QSize size = static_cast<QResizeEvent *>(event)->size();
            // The larger value wins in each direction, so the picture never shrinks below the
            // nominal screen. With a 1920x1080 screen, a 2000x1040 window gives 2000x1080.
            m_background->resize(size.expandedTo(QSize(UiState::screenWidth, UiState::screenHeight)));
        }
        return false;
    }

private:
    QPointer<QWidget> m_background;
};

// Caps a browser's height at what its text needs at the current width, so a short text leaves no
// empty area below it. Only the maximum is set: a layout may still make the browser smaller, and
// then it scrolls.
class TextHeightLimit : public QObject
{
public:
    explicit TextHeightLimit(QTextBrowser *browser)
        : QObject(browser)
        , m_browser(browser)
    {
        browser->installEventFilter(this);
        // This follows the document the browser has now; one set later with setDocument() would
        // not be noticed.
        connect(browser->document(), &QTextDocument::contentsChanged, this, [this] { apply(); });
        apply();
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::FontChange)
            apply();
        // The browser still has to handle the event itself, so it is never swallowed.
        return false;
    }

private:
    void apply()
    {
        const int frame = 2 * m_browser->frameWidth();
        const QMargins margins = m_browser->contentsMargins();
        const int width = m_browser->width() - frame - margins.left() - margins.right();
        // Before the browser has a usable width there is nothing to measure against. The old limit
        // stays until a later resize calls this again.
        if (width <= 0)
            return;
        // Measured on a copy: the browser lays its own document out.
        QScopedPointer<QTextDocument> copy(m_browser->document()->clone());
        // The filter runs before the browser handles a font change, so its document can still
        // carry the old font.
        copy->setDefaultFont(m_browser->font());
        copy->setTextWidth(width);
        // Rounded up, as a lost fraction of a pixel would leave the text slightly too tall for its
        // view. With a frame width of 1 and margins of 1, a 404 px browser measures at 400, and a
        // text height of 57.3 gives 58 + 2 + 2 = 62.
        const int height = int(std::ceil(copy->size().height())) + frame + margins.top() + margins.bottom();
        // Setting the maximum can resize the browser and lead back here; an unchanged height ends
        // that round.
        if (m_browser->maximumHeight() != height)
            m_browser->setMaximumHeight(height);
    }

    QTextBrowser *m_browser;
};

} // namespace

// Call it once per browser, since each call adds another filter. A null browser is ignored.
void limitHeightToText(QTextBrowser *browser)
{
    if (browser)
        new TextHeightLimit(browser);
}

ExamFrame::ExamFrame(QDialog *screen)
    : m_screen(screen)
{
    const int w = UiState::screenWidth;
    const int h = UiState::screenHeight;

    setUpFullWindowScreen(screen);

    m_background = new QWidget(screen);
    m_background->setObjectName(QStringLiteral("examBackground"));
    m_background->setGeometry(0, 0, w, h);
    m_background->setStyleSheet(QStringLiteral("background-image: url(:/image/background.png)"));
    new BackgroundFollower(screen, m_background);

    // Created after the background, so it is stacked above it. On a 1920x1080 screen it measures
    // 1720x900, with 100 px free at the sides and below and 80 px above.
    m_panel = new QWidget(screen);
    m_panel->setObjectName(QStringLiteral("examPanel"));
    m_panel->setGeometry(100, 80, w - 200, h - 180);
    m_panel->setStyleSheet(QStringLiteral("background-color:rgb(0 , 107 , 169);"));

    m_titleLabel = new QLabel(m_panel);
    m_titleLabel->setProperty("whiteText", true);
    m_titleLabel->setFont(UiState::uiFont);

    m_panelLayout = new QVBoxLayout(m_panel);
    m_panelLayout->setSpacing(0);
    m_panelLayout->addSpacing(10);
    m_titleRow = new QHBoxLayout;
    m_titleRow->addWidget(m_titleLabel);
    // The stretch keeps the title at the left and pushes whatever is added later to the right
    // edge.
    m_titleRow->addStretch();
    m_panelLayout->addLayout(m_titleRow);
}

void ExamFrame::addClockColumn(QWidget *clock, QWidget *location, int spacing) const
{
    auto *column = new QVBoxLayout;
    // A negative spacing keeps the layout's default.
    if (spacing >= 0)
        column->setSpacing(spacing);
    column->addWidget(clock);
    column->addWidget(location);
    m_titleRow->addLayout(column);
}

// The button belongs to the panel but sits in no layout until the caller places it. It takes no
// keyboard focus, so a click leaves the focus where it was.
QPushButton *ExamFrame::iconButton(const QString &icon, const QSize &iconSize) const
{
    auto *button = new QPushButton(m_panel);
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    // The picture carries the caption: the application style sheet's small
    // minimum height would clip it in a crowded row.
    button->setStyleSheet(bottomButtonStyle()
                          + QStringLiteral("QPushButton{min-width:%1px;min-height:%2px;}")
                                .arg(iconSize.width())
                                .arg(iconSize.height()));
    button->setIcon(sharedIcon(icon));
    button->setIconSize(iconSize);
    return button;
}

namespace {

// Returns the same button, so that creating and naming fit in one expression.
QPushButton *named(QPushButton *button, const char *name)
{
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

QPushButton *ExamFrame::helpButton() const
{
    return named(iconButton(QStringLiteral(":/image/help.png"), QSize(76, 27)), "helpButton");
}

QPushButton *ExamFrame::endButton() const
{
    return named(iconButton(QStringLiteral(":/image/end.png"), QSize(127, 27)), "endButton");
}

QPushButton *ExamFrame::nextButton() const
{
    return named(iconButton(QStringLiteral(":/image/next.png"), QSize(69, 27)), "nextButton");
}

QPushButton *ExamFrame::pauseButton() const
{
    return named(iconButton(QStringLiteral(":/image/pause.png"), QSize(69, 27)), "pauseButton");
}

QPushButton *ExamFrame::resumeButton() const
{
    QPushButton *button =
        named(iconButton(QStringLiteral(":/image/resume.png"), QSize(84, 27)), "resumeButton");
    // A hidden widget takes no room in a layout, so Pause and Resume can stand side by side in the
    // bar and appear as one button that changes.
    button->hide();
    return button;
}

// Both lists keep their order from left to right, so the last button of the right list stands at
// the outer edge.
void ExamFrame::addBottomBar(QVBoxLayout *layout, std::initializer_list<QPushButton *> left,
                             std::initializer_list<QPushButton *> right)
{
    auto *bar = new QHBoxLayout;
    for (QPushButton *button : left)
        bar->addWidget(button);
    bar->addStretch();
    for (QPushButton *button : right)
        bar->addWidget(button);
    layout->addLayout(bar);
    layout->addSpacing(10);
}

// iconButton() appends the minimum size to this. Setting this style alone on such a button later
// would drop that size.
QString ExamFrame::bottomButtonStyle()
{
    return QStringLiteral("QPushButton{ color:black;background-color: transparent;}"
                          "QPushButton:hover{background-color:rgb(14 , 150 , 254);}");
}
