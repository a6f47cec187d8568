#ifndef TEST_JIEXI_H
#define TEST_JIEXI_H

#include "app/fullwindowscreen.h"

class QTextBrowser;

// Answer analysis of one mock-test question: the question, the candidate's
// answer, the correct answer and the explanation, with Next along the
// active order and a way back to the paper list.
class test_jiexi : public FullWindowScreen
{
    Q_OBJECT
public:
    explicit test_jiexi(QWidget *parent = nullptr);

private slots:
    void next_clicked();
    void fanhui_clicked();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showQuestion();

    QTextBrowser *view = nullptr;
};

#endif // TEST_JIEXI_H
