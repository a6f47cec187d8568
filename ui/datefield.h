#pragma once

#include <QDateEdit>

// A date field whose calendar pop-up arrow is drawn here, from the same
// picture and at the same size the style sheet gives the drop-down arrows
// of combo boxes. A picture named in the style sheet is loaded through
// every image plug-in on first use; the home screen's first paint, which
// shows this field, should not wait for that. The wheel never changes
// the date.
class DateField : public QDateEdit
{
    Q_OBJECT

public:
    explicit DateField(const QDate &date, QWidget *parent = nullptr);

    static QString arrowPicture();

    // Where the arrow is drawn: centred in the drop-down button, one pixel
    // lower while the calendar is open. Empty without a calendar pop-up.
    QRect arrowRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
