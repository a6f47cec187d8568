#pragma once

#include "results/fullwindowdialog.h"

class ListTableView;
class QLabel;
class QPushButton;
class QTableWidget;
struct QuestionRecord;
struct ScoreTally;

// One row of a score report's question table.
struct ReportQuestionRow
{
    QString number; // running number within the table
    QString type;
    QString question;   // plain text
    QString trueAnswer; // alternatives joined by " or "
    QString personalAnswer;
    QString time; // "1:5"
    bool right = false;
    int key = 0; // what the analysis button hands over; 0: no button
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
    // A row's analysis button: the row's key is clickedKey().
    virtual void onButtonClicked() = 0;

protected:
    // The blue panel, the Back button and the title above it.
    void buildFrame(Qt::WindowFlags flags);
    QWidget *panel() const { return m_panel; }
    QPushButton *backButton() const { return back; }

    // Six rows (IR, PS, DS, SC, CR, RC) of counts and rates from `tally`;
    // null: the rows' names alone (questions that could not be read have no
    // figures). `columnWidths` empty: every column stretches.
    QTableWidget *buildTypeTable(const ScoreTally *tally, const QList<int> &columnWidths);

    // The eight-column question table of `rows` rows drawn from a model
    // (its marks and analysis buttons drawn too, whatever the number of
    // rows); right-clicks open the menu, an analysis button calls
    // onButtonClicked(). A width of 0 stretches that column.
    ListTableView *buildQuestionTable(int minimumHeight, int rows,
                                      const QVector<int> &columnWidths = {50, 150, 0, 200, 200, 150, 150,
                                                                          150});
    // The row of question `q` without its number and key; an Integrated
    // Reasoning row shows "IR" and its text as such a question's.
    static ReportQuestionRow questionRowOf(const QuestionRecord &q, bool integratedReasoning = false);
    // Fills row `row` of `table`, which grows to hold it.
    static void setQuestionRow(ListTableView *table, int row, const ReportQuestionRow &data, bool centreTime);
    // The key of the row whose analysis button was clicked.
    int clickedKey() const { return m_clickedKey; }

    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *m_panel = nullptr;
    QPushButton *back = nullptr;
    int m_clickedKey = 0;
};
