#pragma once

#include "results/reviewlistscreen.h"

// Every question of the paper in the active section order, with its
// section, text, the candidate's answer, the correct answer of answered
// questions and "Not Seen" for questions never shown. A double click
// reopens that question in the kind of screen that opened the list.
class test_review : public ReviewListScreen
{
    Q_OBJECT
public:
    explicit test_review(QWidget *parent = nullptr);

public slots:
    void review_double_clicked(int row, int column) override;

protected:
    bool reopenQuestionScreen() override;
};
