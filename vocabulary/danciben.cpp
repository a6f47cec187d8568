/*
 * Shows the shared selected text in an editable line, in a fixed window a third of the reference
 * screen wide and half as high. Closing it resets the shared window pointer and selection.
 */
#include "vocabulary/danciben.h"

#include "app/recorddatabase.h"
#include "app/screengeometry.h"
#include "app/uistate.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QVBoxLayout>

DanCiBen::DanCiBen(QWidget *parent)
    : QDialog(parent)
{
    connectRecordDatabase();
    setWindowTitle(QStringLiteral("生词本"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    wordEdit = new QLineEdit(this);
    wordEdit->setObjectName(QStringLiteral("wordEdit"));
    wordEdit->setText(UiState::selectedText);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(wordEdit);
    const QSize screen = referenceScreenSize();
    setFixedSize(screen.width() / 3, screen.height() / 2);
    move(centredPosition(screen, size()));
}

QString DanCiBen::wordText() const
{
    return wordEdit->text();
}

void DanCiBen::closeEvent(QCloseEvent *event)
{
    // Reset before the accepted close lets WA_DeleteOnClose delete the dialog.
    UiState::wordBookWindow = nullptr;
    UiState::selectedText.clear();
    event->accept();
}
