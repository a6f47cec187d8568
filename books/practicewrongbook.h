#ifndef PRACTICE_CTB_H
#define PRACTICE_CTB_H

#include "books/bookscreen.h"

// The practice wrong-answer book of the section ExamSession::section names.
class practice_ctb : public BookScreen
{
    Q_OBJECT
public:
    explicit practice_ctb(QWidget *parent = nullptr);
};

#endif // PRACTICE_CTB_H
