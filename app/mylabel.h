#pragma once
// The home screen's clickable notice line: an announcement opens its link,
// an update notice asks before it opens the download link.
#include <QLabel>

class myLabel : public QLabel
{
    Q_OBJECT

public:
    explicit myLabel(QWidget *parent = nullptr);
    // The text is not shown: the notice stays empty until a reply fills it.
    explicit myLabel(const QString &text, QWidget *parent = nullptr);

signals:
    void clicked();

public slots:
    void slotClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
