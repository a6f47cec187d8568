#pragma once
// The home screen's clickable notice line: an announcement opens its link,
// an update notice asks before it opens the download link.
//
// The notice comes from the maker's service. It is laid out and painted as
// rich text through a document that loads nothing but the program's
// resources; the label's own rich-text engine never sees it (its format
// stays plain, its text is not painted by it). A notice longer than the
// label's room is cut at the room's edge.
#include <QLabel>

class ResourceOnlyDocument;

class myLabel : public QLabel
{
    Q_OBJECT

public:
    explicit myLabel(QWidget *parent = nullptr);
    // The text is not shown: the notice stays empty until a reply fills it.
    explicit myLabel(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

    // The notice as the candidate reads it: its text without markup.
    QString shownText() const;

signals:
    void clicked();

public slots:
    void slotClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The document holding text() as rich text, laid out `width` wide
    // (-1: unwrapped).
    ResourceOnlyDocument *laidOut(int width) const;
    QSize marginsSize() const;

    ResourceOnlyDocument *m_document;
    mutable QString documentText;
};
