/*
 * Supplies the wrong-answer filter and heading, leaving the table and navigation to
 * MockBookScreen.
 */
#include "books/test_ctb.h"

#include "app/answercheck.h"
#include "app/questionrecord.h"

test_ctb::test_ctb(QWidget *parent)
    : MockBookScreen(parent, QStringLiteral("test_Ctb"), QStringLiteral("错题本"))
{
    buildTable();
}

bool test_ctb::lists(const QuestionRecord &row) const
{
    // An answer that now passes the check drops the question.
    return !row.wrong.isEmpty() && !isAnswerCorrect(row.personalAnswer, row.trueAnswer);
}
