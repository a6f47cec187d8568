#pragma once

#include "results/analysisviewer.h"
#include "store/practicesection.h"

#include <optional>

// Answer analysis of the practice set ExamSession::testId, one question at
// a time in the tables of ExamSession::section: the question with the
// stored answer marked, the correct option in red, the explanation below.
// Next and Back walk the set by question number; past its last question
// the viewer returns to the report or the list it came from.
class practice_jiexi : public AnalysisViewer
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

    // The set as handed over when the viewer opened, its tables resolved
    // once; the section is refined by the rows' own kind.
    const int setId;
    const QString setName;
    const QString origin;
    const std::optional<PracticeTables> tables;
    QString section;
};
