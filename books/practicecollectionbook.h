#pragma once

#include "books/bookscreen.h"

// The practice collection book of the section ExamSession::section names.
class practice_scb : public BookScreen
{
    Q_OBJECT
public:
    explicit practice_scb(QWidget *parent = nullptr);
};
