#include "question/questionnotedialog.h"

#include "ui/recordfailurebox.h"
#include "ui/uistate.h"
#include "ui/windowkeys.h"

#include <QApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

QuestionNoteDialog *QuestionNoteDialog::open(QWidget *host, QuestionTable table, int answerId,
                                             QPointer<QuestionNoteDialog> &dialog)
{
    // A window that has just closed is only waiting to be deleted. A window
    // left open by an earlier screen for the same question stays the only
    // one, so two windows cannot overwrite each other's note.
    if ((dialog && dialog->isVisible()) || isOpenFor(table, answerId)) {
        qDebug() << "不存在";
        return nullptr;
    }
    // Without its row there is nothing to show, and a save would overwrite a
    // note that could not be read: a read that failed is told.
    if (answerId <= 0)
        return nullptr;
    const RecordRead<QuestionRecord> row = QuestionStore::loadQuestionByAnswerId(table, answerId);
    if (row.failed())
        showRecordWriteFailure(row.failure, RecordItem::Read);
    if (!row)
        return nullptr;
    auto *note = new QuestionNoteDialog(host, table, answerId, row->note);
    dialog = note;
    // Its screen gone, the window stays in front of the screen that follows.
    if (host)
        connect(host, &QObject::destroyed, note, &QWidget::raise);
    showWithKeys(note, host);
    return note;
}

QList<QuestionNoteDialog *> QuestionNoteDialog::openNotes(QuestionTable table)
{
    QList<QuestionNoteDialog *> notes;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        auto *note = qobject_cast<QuestionNoteDialog *>(window);
        if (note && note->isVisible() && note->m_table == table)
            notes << note;
    }
    return notes;
}

bool QuestionNoteDialog::isOpenFor(QuestionTable table, int answerId)
{
    const QList<QuestionNoteDialog *> notes = openNotes(table);
    return std::any_of(notes.cbegin(), notes.cend(),
                       [answerId](const QuestionNoteDialog *note) { return note->m_answerId == answerId; });
}

QuestionNoteDialog::QuestionNoteDialog(QWidget *host, QuestionTable table, int answerId, const QString &note)
    : QDialog(nullptr)
    , m_table(table)
    , m_answerId(answerId)
{
    setObjectName(QStringLiteral("noteDialog"));
    const Qt::WindowFlags hostFlags = host ? host->windowFlags() : windowFlags();
    setWindowFlags(
        (hostFlags
         & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint))
        | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("做题笔记"));
    setFixedSize(int(UiState::screenWidth / 2.3), int(UiState::screenHeight / 1.9));

    edit_note = new QTextEdit(this);
    edit_note->setObjectName(QStringLiteral("noteEditor"));
    edit_note->setAcceptRichText(false);
    edit_note->setPlainText(note);
    edit_note->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);color: rgb(0,0,0);"));
    edit_note->setFont(QFont(QStringLiteral("Arial"), 15));
    // What is typed goes on from the end of the stored note; Tab leads to
    // the button.
    edit_note->moveCursor(QTextCursor::End);
    edit_note->setTabChangesFocus(true);

    m_save = new QPushButton(QStringLiteral("保存并退出"), this);
    m_save->setObjectName(QStringLiteral("saveNoteButton"));
    m_save->setFont(UiState::uiFont);
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setStyleSheet(UiState::styleSheet);
    // Neither Enter nor Escape "presses" the save button: only a click, or
    // Space once Tab has brought the focus to it.
    m_save->setAutoDefault(false);
    m_save->setDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(5);
    layout->addSpacing(5);
    layout->addWidget(edit_note);
    layout->addSpacing(5);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(m_save);
    buttonRow->addStretch();
    layout->addLayout(buttonRow);
    layout->addSpacing(5);
    connect(m_save, &QPushButton::clicked, this, &QuestionNoteDialog::btn_sure1_clicked);
    // The window opens with the keyboard in the editor, so a candidate who
    // starts typing writes the note.
    edit_note->setFocus();
}

void QuestionNoteDialog::btn_sure1_clicked()
{
    const QString note = edit_note->toPlainText();
    const RecordWrite saved =
        QuestionStore::updateQuestion(m_table, m_answerId, {{QStringLiteral("Note"), note}});
    if (!saved) {
        qDebug() << "sql_query2.lastError";
        // The text stays in the window for another try.
        showRecordWriteFailure(saved, RecordItem::Note);
        return;
    }
    emit noteSaved(m_answerId, note);
    close();
}
