#pragma once

#include "store/recorddatabaseerror.h"
#include "ui/rowlistscreen.h"

class QToolButton;
struct ListRow;
struct PaperCounts;
struct PracticeSetRow;
struct PracticeTables;

// The entry screen of practice mode: the practice sets of one section with
// progress and correct rate, the actions on a set (start, continue, browse,
// report, redo), the section tabs and the tool bar.
class practice_list : public RowListScreen
{
    Q_OBJECT

public:
    explicit practice_list(QWidget *parent = nullptr);

    // The set table: one row per set, its TestId kept as the row's id.
    ListTableView *currentTable() const;

public slots:
    void fanhui_clicked();

private slots:
    void reading_clicked();
    void writing_clicked();
    void math_clicked();
    void button_print_Clicked();
    void onButtonClicked();
    void onButton_cxcsClicked();
    void onButton_llsj_practiceClicked();
    void onButton_jxksClicked();
    void beidanci_clicked();

private:
    enum class Build { Initial, Rebuild };
    static ListRow setRow(const PracticeSetRow &set, const PaperCounts &counts);
    void fillSetTable(Build build = Build::Initial);
    // A table shown again after a tab or a redo takes no selection and
    // leaves its numbers in the default alignment.
    void lookRebuilt();
    // The set's row shows its stored figures again; the failure when they
    // could not be read (the row then stays as it was).
    RecordWrite refreshSet(const PracticeTables &tables, int testId);
    void rowAction(int action) override;
    void styleTabs();
    void switchSection(const QString &sectionName);
    // Takes the set of the clicked row and its name from the store.
    // False when the set could not be read (the candidate was told).
    bool takeSet();

    QToolButton *writingTab = nullptr;
    QToolButton *readingTab = nullptr;
    QToolButton *mathTab = nullptr;
};
