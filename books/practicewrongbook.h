#pragma once

#include "books/bookscreen.h"

// The practice wrong-answer book of the section ExamSession::section names.
class practice_ctb : public BookScreen
{
    Q_OBJECT
public:
    explicit practice_ctb(QWidget *parent = nullptr);
};
