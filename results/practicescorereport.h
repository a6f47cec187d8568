#pragma once

#include "results/scorereportscreen.h"
#include "store/practicesetrows.h"

class ListTableView;

// Score page of the practice set ExamSession::testId in the tables of
// ExamSession::section: counts and correct rates per question type, and one
// row per question with the answers, the time spent, True/False and a
// button that opens the question's analysis. Reads only.
class practice_pingfen : public ScoreReportScreen
{
    Q_OBJECT
public:
    explicit practice_pingfen(QWidget *parent = nullptr);

    ListTableView *questionTable = nullptr;

public slots:
    void fanhui_clicked();
    void onButtonClicked() override;

private:
    void computeScores();
    void buildSummary();

    PracticeSetRows set;
};
