#include "ui/datefield.h"

#include "ui/sharedicon.h"
#include "ui/wheelguard.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace {

// The style sheet's size of a drop-down arrow.
const int kArrowSide = 12;

} // namespace

DateField::DateField(const QDate &date, QWidget *parent)
    : QDateEdit(date, parent)
{
    // The wheel would step the date, and the date is kept the moment it
    // changes: it changes by typing, its arrow keys or its calendar only.
    WheelGuard::install(this);
}

QString DateField::arrowPicture()
{
    return QStringLiteral(":/image/arrow_down.png");
}

QRect DateField::arrowRect() const
{
    if (!calendarPopup())
        return QRect();
    // The option the field paints itself with when it has a pop-up.
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.editable = true;
    option.frame = hasFrame();
    option.subControls = QStyle::SC_ComboBoxFrame | QStyle::SC_ComboBoxEditField | QStyle::SC_ComboBoxArrow;
    const QRect dropDown =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
    QRect arrow(0, 0, kArrowSide, kArrowSide);
    arrow.moveCenter(dropDown.center());
    // The calendar is a pop-up child of the field while it is open.
    const QWidget *popup = QApplication::activePopupWidget();
    if (popup && popup->parentWidget() == this)
        arrow.translate(0, 1);
    return arrow;
}

void DateField::paintEvent(QPaintEvent *event)
{
    QDateEdit::paintEvent(event);
    const QRect arrow = arrowRect();
    if (arrow.isEmpty())
        return;
    QPainter painter(this);
    sharedIcon(arrowPicture()).paint(&painter, arrow);
}
