#ifndef TEST_CTB_H
#define TEST_CTB_H

#include "books/mockbookscreen.h"

// The mock-test 错题本: the wrongly answered questions: a wrong-attempt count and an answer that the one answer check does not accept.
class test_ctb : public MockBookScreen
{
    Q_OBJECT
public:
    explicit test_ctb(QWidget *parent = nullptr);

protected:
    bool lists(const QuestionRecord &row) const override;
};

#endif // TEST_CTB_H
