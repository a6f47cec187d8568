#pragma once

#include <QDialog>
#include <QSize>

class QHBoxLayout;
class QLabel;
class QPushButton;

// The small blue dialog of the exam screens: parentless, frameless, a third
// of the screen, top row, white rule, middle row and a centred button row.
// Every exam screen builds a fresh one per use and runs it with exec(); it
// deletes itself when exec() returns, so screens keep it in a QPointer.
// Its text is shown whole: where the third of the screen is too small for
// it, the dialog grows downwards as far as the screen allows, and beyond
// that its main text scrolls.
class ExamDialog : public QDialog
{
    Q_OBJECT
public:
    ExamDialog();

    QHBoxLayout *topRow() const { return m_topRow; }
    QHBoxLayout *middleRow() const { return m_middleRow; }

    // Modal, as before; when the dialog held the keys as it closed, they go
    // back to the window that held them when it opened (the screen).
    int exec() override;

    // Adds a button to the centred button row (10 px between buttons).
    QPushButton *addButton(const QString &text);

    // Title in the top row (large font) and the warning icon with a
    // word-wrapping text in the middle row, as the End dialog has them.
    void setTitleAndMessage(const QString &title, const QString &message);

    // The help dialog: help icon, the help text and a "Close" button.
    static ExamDialog *createHelpDialog();
    // The same frame with a screen's own help text.
    static ExamDialog *createHelpDialog(const QString &text);
    // The End dialog: "End Quiz", the question and "YES" / "NO"; it opens
    // with the keyboard focus on NO.
    static ExamDialog *createEndDialog();
    // A YES/NO question whose YES ends something for good (a section, a
    // run, a hand-in): it opens with the keyboard focus on NO. The buttons
    // are named "YES" and "NO".
    static ExamDialog *createSafeQuestion(const QString &title, const QString &message);

    // Buttons the factories made; null when the dialog has none.
    QPushButton *closeButton() const { return m_closeButton; }
    QPushButton *yesButton() const { return m_yesButton; }
    QPushButton *noButton() const { return m_noButton; }

    // The help text or the message; null when the dialog has none.
    QLabel *mainText() const { return m_mainText; }

    // W / 3.1 truncated by H / 3 in whole pixels.
    static QSize sizeFor(int screenWidth, int screenHeight);
    static QString helpText();
    static QString buttonStyle();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void growToShowText();

    QHBoxLayout *m_topRow = nullptr;
    QHBoxLayout *m_middleRow = nullptr;
    QHBoxLayout *buttonRow = nullptr;
    QPushButton *m_closeButton = nullptr;
    QPushButton *m_yesButton = nullptr;
    QPushButton *m_noButton = nullptr;
    QLabel *m_mainText = nullptr;
};
