/*
 * Builds a dialog a third of the screen wide and half as high, centred, with one line that starts
 * with the selected text. Closing it empties the shared window pointer and the selection, and
 * WA_DeleteOnClose then frees the dialog.
 */
#include "vocabulary/juziben_widget.h"

#include "app/recorddatabase.h"
#include "app/screengeometry.h"
#include "app/uistate.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QVBoxLayout>

JuZiBen_Widget::JuZiBen_Widget(QWidget *parent)
    : QDialog(parent)
{
    connectRecordDatabase();
    setWindowTitle(QStringLiteral("句子本"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    sentenceEdit = new QLineEdit(this);
    sentenceEdit->setObjectName(QStringLiteral("sentenceEdit"));
    sentenceEdit->setText(UiState::selectedText);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(sentenceEdit);
    const QSize screen = referenceScreenSize();
    setFixedSize(screen.width() / 3, screen.height() / 2);
    move(centredPosition(screen, size()));
}

QString JuZiBen_Widget::sentenceText() const
{
    return sentenceEdit->text();
}

void JuZiBen_Widget::closeEvent(QCloseEvent *event)
{
    // Emptied by hand because the dialog itself is deleted only after this handler has returned.
    UiState::sentenceBookWindow = nullptr;
    UiState::selectedText.clear();
    event->accept();
}
