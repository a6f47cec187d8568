/*
 * Supplies the collected-question filter and heading, leaving the table and navigation to
 * MockBookScreen.
 */
#include "books/test_scb.h"

#include "app/answercheck.h"
#include "app/questionrecord.h"

test_scb::test_scb(QWidget *parent)
    : MockBookScreen(parent, QStringLiteral("test_Scb"), QStringLiteral("收藏本"))
{
    buildTable();
}

bool test_scb::lists(const QuestionRecord &row) const
{
    // The stored text must match exactly.
    return row.collect == QStringLiteral("收藏");
}
