#ifndef TEST_SCB_H
#define TEST_SCB_H

#include "books/mockbookscreen.h"

// The mock-test 收藏本: the collected questions.
class test_scb : public MockBookScreen
{
    Q_OBJECT
public:
    explicit test_scb(QWidget *parent = nullptr);

protected:
    bool lists(const QuestionRecord &row) const override;
};

#endif // TEST_SCB_H
