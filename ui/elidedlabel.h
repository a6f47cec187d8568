#pragma once

#include <QLabel>

// A label of plain text whose lines show whole where they fit and, given
// less room than they need, cut with a final "…": never cut through a
// glyph. It asks for the room of its whole text but makes do with less.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text, QWidget *parent = nullptr);

    void setFullText(const QString &text);
    QString fullText() const { return m_fullText; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fitText();

    QString m_fullText;
};
