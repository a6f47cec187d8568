#pragma once

#include "results/reviewlistscreen.h"
#include "store/practicesetrows.h"

// Every question of the practice set in hand with its kind, type, text,
// the candidate's answer, the correct answer of answered questions and "Not
// Seen" for questions never shown. A double click reopens that question in
// the kind of screen that opened the list (runner or analysis viewer).
class practice_review : public ReviewListScreen
{
    Q_OBJECT
public:
    explicit practice_review(QWidget *parent = nullptr);

public slots:
    void review_double_clicked(int row, int column) override;

protected:
    bool reopenQuestionScreen() override;

private:
    PracticeSetRows set;
};
