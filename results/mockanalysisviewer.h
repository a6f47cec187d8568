#pragma once

#include "results/analysisviewer.h"

// Answer analysis of a mock-test paper, one question at a time along the
// active order: the question as the runner showed it, the candidate's
// answer with its right/wrong mark, the correct option and the explanation.
// Next and Back hand over to the essay screen at question 1; past the last
// position, and with the back button, the viewer returns to the paper list
// or the score report it came from (ExamSession::listOrigin). Every question
// shown is marked as seen.
class test_jiexi : public AnalysisViewer
{
    Q_OBJECT
public:
    explicit test_jiexi(QWidget *parent = nullptr);

    // Shows question ExamSession::questionNumber of paper ExamSession::testId.
    void loadQuestion();

protected slots:
    void next_clicked() override;
    void back_clicked() override;
    void fanhui_clicked() override;

private:
    // Shows the question at ExamSession::position, or hands over to the
    // essay when that is the essay's place.
    void showPosition();
    void handOverToEssay();
    void leaveToOrigin();
};
