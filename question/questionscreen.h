#pragma once

#include "ui/fullwindowscreen.h"

#include <QPointer>

class QuestionView;

// What the runners and the analysis viewers share around their question
// view: the passage's selection becomes UiState::selectedText and,
// when not empty, goes out through selectedsignal() to the open dictionary;
// a right click opens the setting menu, whose "查字典" is the dictionary
// button; the tool bar's sentence book, word book, dictionary and
// calculator; and the record connection released on close.
class QuestionScreen : public FullWindowScreen
{
    Q_OBJECT
public:
    explicit QuestionScreen(QWidget *parent = nullptr);
    ~QuestionScreen() override;

signals:
    void selectedsignal(QString text);

protected:
    enum class DictionaryFollows { Yes, No };
    // Follows the passage selection of `view`; called once it is built. A
    // dictionary still open from an earlier screen moves to this one unless
    // `dictionary` is No.
    void followSelection(QuestionView *view, DictionaryFollows dictionary = DictionaryFollows::Yes);
    // The program's one on-screen keyboard, made on first use, placed for
    // the question screens.
    static void setUpSoftKeyboard();

    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    // Every selection change also goes to the debug output.
    bool logSelection = false;

protected slots:
    void shengciben_clicked();
    void juziben_clicked();
    void zidian_clicked();
    void calculator_clicked();
    void textchange(const QString &selection);

private:
    QPointer<QuestionView> selectionView;
};
