#ifndef PRACTICE_SCB_H
#define PRACTICE_SCB_H

#include "books/bookscreen.h"

// The practice collection book of the section ExamSession::section names.
class practice_scb : public BookScreen
{
    Q_OBJECT
public:
    explicit practice_scb(QWidget *parent = nullptr);
};

#endif // PRACTICE_SCB_H
