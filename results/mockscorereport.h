#pragma once

#include "results/scorereportscreen.h"
#include "store/questionrecord.h"
#include "store/recorddatabaseerror.h"
#include "store/sectionorder.h"

#include <QVector>

class ListTableView;

// Score report of the paper ExamSession::testId: the section scores and
// the total (stored in Test.Score), counts and rates per question type, and
// one table per section with a button per question that opens its
// analysis.
class test_pingfen : public ScoreReportScreen
{
    Q_OBJECT
public:
    explicit test_pingfen(QWidget *parent = nullptr);

    ListTableView *writingTable = nullptr;
    ListTableView *irTable = nullptr;
    ListTableView *quantTable = nullptr;
    ListTableView *verbalTable = nullptr;

public slots:
    void fanhui_clicked();
    void onButtonClicked() override;

private:
    void computeScores();
    void buildSummary();
    void fillSectionTables();

    // The session as handed over when the report opened.
    const int testId;
    const SectionOrder activeOrder;
    QString testKind;

    QVector<QuestionRecord> paperRows;
    RecordWrite scoreWrite; // the store of Test.Score done while scoring
    RecordWrite rowsRead;   // the read of the paper's questions and its row
};
