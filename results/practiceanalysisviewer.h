#pragma once

#include "question/handedoverpracticeset.h"
#include "results/analysisviewer.h"

// Answer analysis of the practice set ExamSession::testId, one question at
// a time in the tables of ExamSession::section: the question with the
// stored answer marked, the correct option in red, the explanation below.
// Next and Back walk the set by question number; past its last question
// the viewer returns to the report or the list it came from.
class practice_jiexi : public AnalysisViewer, private HandedOverPracticeSet
{
    Q_OBJECT
public:
    explicit practice_jiexi(QWidget *parent = nullptr);

protected slots:
    void next_clicked() override;
    void back_clicked() override;
    void fanhui_clicked() override;

private:
    void showQuestion();
    void renderQuestionText();
    // Back to the report or the list the viewer was opened from.
    void returnToOrigin();
};
