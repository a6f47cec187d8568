#pragma once

#include "books/bookscreen.h"

// The mock-test collection book: the questions the candidate collected.
class test_scb : public BookScreen
{
    Q_OBJECT
public:
    explicit test_scb(QWidget *parent = nullptr);
};
