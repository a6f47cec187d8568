#pragma once

#include "store/questionstore.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class QPushButton;
class QTextEdit;

// The note window "做题笔记" of an analysis viewer: the stored note of one
// question in an editor and "保存并退出".
//
// The window belongs to the question it was opened for: it keeps that
// question's AnswerId and saves there through the store, whichever question
// the screen shows by then, and also once the screen that opened it is gone
// (left by Review or any other way): what is typed is never lost with it.
// It is a parentless window above the others; Escape or its frame closes
// (and deletes) it, so the host's QPointer turns null and the next press
// opens a fresh one. A save that fails keeps the window and its text and
// says why.
//
//     QPointer<QuestionNoteDialog> dialog_note;
//     QuestionNoteDialog::open(this, QuestionTable::Mock, answerId, dialog_note);
class QuestionNoteDialog : public QDialog
{
    Q_OBJECT
public:
    // Builds and shows the window for the question `answerId` of `table`;
    // while one is open (kept in `dialog`) nothing happens. Returns null and
    // opens nothing when the question's row cannot be read.
    static QuestionNoteDialog *open(QWidget *host, QuestionTable table, int answerId,
                                    QPointer<QuestionNoteDialog> &dialog);

    // The note windows on show for questions of `table`; a screen that
    // shows such a question follows their saves.
    static QList<QuestionNoteDialog *> openNotes(QuestionTable table);

    QuestionTable table() const { return m_table; }
    int answerId() const { return m_answerId; }
    QTextEdit *editor() const { return edit_note; }
    QPushButton *saveButton() const { return m_save; }

signals:
    // After a successful save, just before the window closes.
    void noteSaved(int answerId, const QString &note);

public slots:
    // "保存并退出".
    void btn_sure1_clicked();

private:
    QuestionNoteDialog(QWidget *host, QuestionTable table, int answerId, const QString &note);
    static bool isOpenFor(QuestionTable table, int answerId);

    QuestionTable m_table;
    int m_answerId;
    QTextEdit *edit_note = nullptr;
    QPushButton *m_save = nullptr;
};
