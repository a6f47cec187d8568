#pragma once

#include <QWidget>

// The keyboard focus of a pane or text view drawn without a frame, or with
// one its own style sheet gives it (a question's panes, a passage, an
// explanation, the dictionary's answer, the drill's meaning): Tab stops
// there because the keys scroll it, and while it holds the keys a black
// frame lies over its edge. Black stands out from the white pane (21:1)
// and from the exam panels' blue around it (3.7:1). Drawn over the pane
// rather than as a style-sheet border, the frame takes no room (the pane's
// text and tables keep every pixel they are laid out in) and leaves the
// pane's own sheet as it is.
class FocusRing : public QWidget
{
    Q_OBJECT
public:
    // Marks `pane` for its life.
    static void install(QWidget *pane);

    static constexpr int kWidth = 2;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    explicit FocusRing(QWidget *pane);
    void follow();
};
