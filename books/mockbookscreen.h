#ifndef MOCKBOOKSCREEN_H
#define MOCKBOOKSCREEN_H

#include "app/fullwindowscreen.h"

struct QuestionRecord;

// What the mock-test wrong-answer and collection books share: a list of
// questions of every paper, a view button per question that reopens it in
// the runner, and a back button to the paper list.
class MockBookScreen : public FullWindowScreen
{
    Q_OBJECT
public:
    // `origin` is the ExamSession::listOrigin value of the book.
    MockBookScreen(QWidget *parent, const QString &origin, const QString &title);

protected:
    // Whether the book lists this question.
    virtual bool lists(const QuestionRecord &row) const = 0;
    // Builds the table; call from the subclass constructor.
    void buildTable();
    void closeEvent(QCloseEvent *event) override;

private:
    void view(int testId, int qNumber);
};

#endif // MOCKBOOKSCREEN_H
