/*
 * Builds the shared look of a question screen: a full-size background, a coloured panel on top and
 * a title row in the panel's layout. The constructor creates these once, and the button methods
 * then make icon buttons parented to that panel. Qt's parent ownership ties every widget to the
 * screen, so they outlive a frame held as a local variable.
 */
#include "mocktest/examframe.h"

#include "app/screenhandover.h"
#include "app/sharedicon.h"
#include "app/uistate.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ExamFrame::ExamFrame(QDialog *screen)
    : m_screen(screen)
{
    const int w = UiState::screenWidth;
    const int h = UiState::screenHeight;

    setUpFullWindowScreen(screen);

    m_background = new QWidget(screen);
    m_background->setGeometry(0, 0, w, h);
    m_background->setStyleSheet(QStringLiteral("background-image: url(:/image/background.png)"));

    // Created after the background, its sibling, so it stacks above it.
    m_panel = new QWidget(screen);
    // Leaves margins of 100 left, right and below, and 80 above: a 1280x1024 screen gives a
    // 1080x844 panel.
    m_panel->setGeometry(100, 80, w - 200, h - 180);
    // Without a selector this colour also reaches the panel's children, which is why
    // bottomButtonStyle() sets a transparent background.
    m_panel->setStyleSheet(QStringLiteral("background-color:rgb(0 , 107 , 169);"));

    m_titleLabel = new QLabel(m_panel);
    m_titleLabel->setStyleSheet(QStringLiteral("color:white"));
    m_titleLabel->setFont(UiState::uiFont);

    m_panelLayout = new QVBoxLayout(m_panel);
    m_panelLayout->setSpacing(0);
    m_panelLayout->addSpacing(10);
    m_titleRow = new QHBoxLayout;
    m_titleRow->addWidget(m_titleLabel);
    // The stretch keeps the title left and pushes anything added later to the right end.
    m_titleRow->addStretch();
    m_panelLayout->addLayout(m_titleRow);
}

// The button is not in a layout yet; the caller places it.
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

QPushButton *ExamFrame::helpButton() const
{
    return iconButton(QStringLiteral(":/image/help.png"), QSize(76, 27));
}

QPushButton *ExamFrame::endButton() const
{
    return iconButton(QStringLiteral(":/image/end.png"), QSize(127, 27));
}

QPushButton *ExamFrame::nextButton() const
{
    return iconButton(QStringLiteral(":/image/next.png"), QSize(69, 27));
}

QString ExamFrame::bottomButtonStyle()
{
    // Hover replaces only the background, so the text stays black.
    return QStringLiteral("QPushButton{ color:black;background-color: transparent;}"
                          "QPushButton:hover{background-color:rgb(14 , 150 , 254);}");
}
