#pragma once

#include <QComboBox>

// A drop-down whose shown choice, given less room than it needs, ends with
// "…" and shows whole in the tool tip. It asks for the room of its longest
// choice but makes do with a few letters'.
class ElidedComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ElidedComboBox(QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The width the box's text field leaves the current choice.
    int captionRoom() const;
    void updateToolTip();
};
