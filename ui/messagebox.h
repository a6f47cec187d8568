#pragma once

#include <QDialog>
#include <QPoint>
#include <QPointer>

namespace Ui {
class frmMessageBox;
}

// The program's frameless modal message box. The pressed button is left in
// UiState::messageBoxResult: "确定" only after OK; a box starts out "取消",
// so Escape, closing it or any other way out counts as not confirmed.
class frmMessageBox : public QDialog
{
    Q_OBJECT

public:
    explicit frmMessageBox(QWidget *parent = nullptr);
    ~frmMessageBox() override;

    // kind 0 information, 1 question (with Cancel), 2 error; any other kind
    // keeps the form's icon, title and both buttons.
    void setTextAndKind(const QString &text, int kind);

    // For a question whose OK destroys (a redo, a clear): the box opens with
    // the keyboard focus on Cancel, so a stray Enter or Space keeps
    // everything; OK still answers a click, Tab then Enter, or Alt+O.
    void startOnCancel();

public slots:
    // Modal, as before; when the box held the keys as it closed, they go
    // back to the window that held them when it opened.
    int exec() override;
    void reject() override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private slots:
    void on_btnOk_clicked();
    void on_btnCancel_clicked();

private:
    void growToShowText();

    Ui::frmMessageBox *ui;
    bool dragging = false;
    QPoint dragOffset;
};

// An error box (kind 2) with the shared style sheet, run modally.
void showMessageBox(const QString &text);

// A box of any kind with the shared style sheet, run modally.
void showMessageBoxOfKind(const QString &text, int kind);

// A question box (kind 1); true only when its OK button was pressed.
bool confirmMessageBox(const QString &text);

// The same for a question whose OK deletes records: it opens on Cancel.
bool confirmDestructiveMessageBox(const QString &text);
// The same, the box open meanwhile left in `shown`: a question that is no
// longer true may be closed (reject(), which answers Cancel).
bool confirmDestructiveMessageBox(const QString &text, QPointer<QDialog> *shown);
