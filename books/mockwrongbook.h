#pragma once

#include "books/bookscreen.h"

// The mock-test wrong-answer book: questions answered wrongly and not put right since.
class test_ctb : public BookScreen
{
    Q_OBJECT
public:
    explicit test_ctb(QWidget *parent = nullptr);
};
