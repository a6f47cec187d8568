#pragma once

#include <QSize>
#include <QString>

#include <initializer_list>

class QDialog;
class QTextBrowser;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The window every exam screen is drawn in: full-window flags, background
// picture, the blue panel with a title row at the top, and the flat icon
// buttons of the bottom bar. The frame only builds widgets; the screen
// owns them (they are its children) and lays out its own content.
class ExamFrame
{
public:
    // Sets the screen's flags, minimum size, title, delete-on-close and
    // window state (full screen or maximised, as the home screen chose:
    // the opener's show() then keeps it) and builds the background, the panel and the title row.
    explicit ExamFrame(QDialog *screen);

    QWidget *background() const { return m_background; }
    QWidget *panel() const { return m_panel; }
    // Vertical layout of the panel (spacing 0), title row already in it
    // after 10 px; the screen adds the rest.
    QVBoxLayout *panelLayout() const { return m_panelLayout; }
    QLabel *titleLabel() const { return m_titleLabel; }
    // The title row: title label, then a stretch; screens may add to its end.
    QHBoxLayout *titleRow() const { return m_titleRow; }
    // Puts `clock` over `location` at the end of the title row, `spacing`
    // apart (-1: the style's spacing).
    void addClockColumn(QWidget *clock, QWidget *location, int spacing = 0) const;

    // A flat, focus-less icon-only button in the bottom bar look.
    QPushButton *iconButton(const QString &icon, const QSize &iconSize) const;
    // The bottom bar's picture buttons, named "helpButton", "endButton",
    // "nextButton", "pauseButton" and "resumeButton" (made hidden: it takes
    // the pause button's place while paused).
    QPushButton *helpButton() const;
    QPushButton *endButton() const;
    QPushButton *nextButton() const;
    QPushButton *pauseButton() const;
    QPushButton *resumeButton() const;

    static QString bottomButtonStyle();

    // Adds the bottom bar to `layout`: `left` in order, a stretch, then
    // `right` in order, with the 10 px below it every exam screen keeps.
    static void addBottomBar(QVBoxLayout *layout, std::initializer_list<QPushButton *> left,
                             std::initializer_list<QPushButton *> right);

private:
    QDialog *m_screen;
    QWidget *m_background = nullptr;
    QWidget *m_panel = nullptr;
    QVBoxLayout *m_panelLayout = nullptr;
    QLabel *m_titleLabel = nullptr;
    QHBoxLayout *m_titleRow = nullptr;
};

// Keeps `browser` no taller than its text needs at its present width, so a
// short text leaves its room to the widgets beside it and shows no scroll
// bar; a layout may still give it less.
void limitHeightToText(QTextBrowser *browser);
