#pragma once

#include "results/fullwindowdialog.h"

class QLabel;
class QPushButton;
class QTableWidget;
struct QuestionRecord;
struct ScoreTally;

// One row of a score report's question table.
struct ReportQuestionRow
{
    QString number;        // running number within the table
    QString type;
    QString question;      // plain text
    QString trueAnswer;    // alternatives joined by " or "
    QString personalAnswer;
    QString time;          // "1:5"
    bool right = false;
    QString buttonName;    // the key the analysis button hands over
};

// What the mock-test and practice score reports share: the full window on
// its blue panel with Back and title, the per-type table, the question
// tables with their True/False labels and analysis buttons, the right-click
// menu, and the release of the record connection on close.
class ScoreReportScreen : public FullWindowDialog
{
    Q_OBJECT
public:
    // Opens the record connection; the report becomes the list origin
    // `listOrigin` the analysis viewer returns to.
    ScoreReportScreen(const QString &listOrigin, QWidget *parent);

public slots:
    void show_menu();

protected:
    // The blue panel, the Back button and the title above it.
    void buildFrame(Qt::WindowFlags flags);
    QWidget *panel() const { return m_panel; }
    QPushButton *backButton() const { return m_back; }

    // Six rows (IR, PS, DS, SC, CR, RC) of counts and rates from `tally`.
    // `columnWidths` empty: every column stretches.
    QTableWidget *buildTypeTable(const ScoreTally &tally, const QList<int> &columnWidths);

    // The eight-column question table; right-clicks open the menu. A width
    // of 0 stretches that column.
    QTableWidget *buildQuestionTable(int minimumHeight,
                                     const QList<int> &columnWidths = {50, 150, 0, 200, 200, 150, 150, 150});
    // The row of question `q` without its number and button name; an
    // Integrated Reasoning row shows "IR" and its text as such a question's.
    static ReportQuestionRow questionRowOf(const QuestionRecord &q, bool integratedReasoning = false);
    // Fills row `row` of `table`; the analysis button's clicked() goes to
    // `receiverSlot` of this screen.
    void setQuestionRow(QTableWidget *table, int row, const ReportQuestionRow &data,
                        bool centreTime, const char *receiverSlot);

    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *m_panel = nullptr;
    QPushButton *m_back = nullptr;
};
