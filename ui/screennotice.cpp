/*
 * Builds the hidden label on which a screen shows its own messages; the caller sets the text and
 * shows it.
 */
#include "ui/screennotice.h"

#include "ui/uistate.h"

#include <QLabel>

QLabel *createScreenNotice(QWidget *parent, const QString &objectName)
{
    auto *notice = new QLabel(parent);
    notice->setObjectName(objectName);
    notice->setWordWrap(true);
    notice->setFont(UiState::uiFont);
    // A message with angle brackets shows as typed instead of turning into rich text.
    notice->setTextFormat(Qt::PlainText);
    notice->setAttribute(Qt::WA_StyledBackground);
    notice->setStyleSheet(
        QStringLiteral("background-color: rgb(255, 236, 179); color: rgb(153, 0, 0); padding: 4px;"));
    notice->hide();
    return notice;
}
