#pragma once

#include <QPushButton>

// A push button whose caption shows whole where it fits and, given less
// room than it needs, ends with "…" and shows whole in the tool tip. It
// asks for the room of its whole caption but makes do with an ellipsis'.
class ElidedButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ElidedButton(QWidget *parent = nullptr);

    void setCaption(const QString &caption);
    QString caption() const { return m_caption; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QSize sizeFor(const QString &text) const;
    void fitCaption();

    QString m_caption;
};
