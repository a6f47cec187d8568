#pragma once

#include "store/questionrecord.h"
#include "store/questionstore.h"

#include <QIcon>
#include <QStringList>
#include <QVector>
#include <QWidget>

class ElidedButton;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTableWidget;
class QTextBrowser;
class QVBoxLayout;

// One question row laid out by its type: the passage pane on the left (source
// tabs, passage text, the sortable data table of a table question) and the
// question pane on the right (question text, the two drop-downs, options A-E,
// the yes/no and two-part grids, the typed-answer field of the practice
// tables). Every runner and analysis viewer shows its questions through it.
//
// How a host uses it:
//   - construct it with the question table it reads and a mode, put it in
//     its layout (it holds both panes side by side), and call load() (or
//     showQuestion() with a row it read itself) for every question; it opens
//     scrolled to the top. question() is the row as shown: image paths point
//     at <working dir>/resource/image/ and an Integrated Reasoning question
//     without a passage group has its text in the passage (and none of its
//     own), so it is never shown again through showQuestion().
//   - Answering: option clicks mark the option and emit optionChosen(); the
//     yes/no and two-part buttons emit choicesChanged(); answerForm(),
//     answer() and answerComplete() say what Next may store. A choice the
//     host could not keep is taken back with showChosenOption().
//   - Analysis: the stored answer is marked, the correct option's label is
//     red, nothing can be chosen and the drop-downs are disabled;
//     answeredCorrectly() is the right/wrong decision for the analysis text.
//     Browsing: the stored answer is marked, nothing can be chosen.
//   - addBelowAnswers() puts a host's widget (analysis text, solution) under
//     the answer controls; readingFontWidgets()/setReadingFont() serve the
//     font dialog; passageSelectionChanged() and selectedText() serve the
//     selection channel.
class QuestionView : public QWidget
{
    Q_OBJECT
public:
    enum class Mode { Answering, Analysis, Browsing };
    // How the question on show is answered.
    enum class AnswerForm { None, Option, DropDowns, YesNo, TwoPart, FillIn };

    explicit QuestionView(QuestionTable table, Mode mode = Mode::Answering, QWidget *parent = nullptr);
    ~QuestionView() override;

    QuestionTable table() const { return m_table; }
    Mode mode() const { return m_mode; }
    // Takes effect at once on the question on show.
    void setMode(Mode mode);

    // Reads the question (with its passage, and its data table where it has
    // one) from the view's table and shows it; with no such row, or a read
    // that failed, shows an empty question and says which.
    RecordReadOutcome load(int testId, int qNumber);
    void showQuestion(const QuestionRecord &question);
    // An empty question: every control hidden, nothing chosen.
    void clear();
    const QuestionRecord &question() const { return m_question; }

    // Marks the option `letter` as the one chosen (none when it is not a
    // letter A-E) and changes nothing else: the source on show, the table's
    // order and where the panes are scrolled stay as the candidate has them.
    void showChosenOption(const QString &letter);

    AnswerForm answerForm() const;
    // The answer the controls hold, in its stored form: a letter, the typed
    // text, or the parts joined by ";" ("Y;N;Y", "B;D", "raise;lower").
    QString answer() const;
    // Every part of the answer form has a choice.
    bool answerComplete() const;
    QStringList yesNoChoices() const { return yesNo; }
    QStringList twoPartChoices() const { return twoPart; }
    // The stored answer judged against TrueAnswer.
    bool answeredCorrectly() const;
    // False while an Integrated Reasoning layout has the five option rows out.
    bool optionRowsInColumn() const { return m_optionRowsInColumn; }

    QList<QWidget *> readingFontWidgets() const;
    void setReadingFont(const QFont &font);
    QString selectedText() const;
    QTextBrowser *passageBrowser() const { return passageView; }
    void addBelowAnswers(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void optionChosen(const QString &letter);
    void choicesChanged();
    void fillInEdited(const QString &text);
    // The passage's selected text, empty when the selection went away.
    void passageSelectionChanged(const QString &text);

private:
    void build();
    QPushButton *makeButton(const QString &objectName, QWidget *parent);
    QLabel *makeLabel(const QString &objectName, QWidget *parent);
    void render();
    void renderDropDowns();
    void renderDataTable();
    void renderYesNo();
    void renderSourceTabs();
    void renderTwoPart();
    void fillDataTable();
    void fitDataTable();
    void fitPassagePictures();
    void fitSourceTabs();
    void fitPassagePicturesOnce();
    void applyMode();
    void markOptions(const QString &letter);
    void markYesNo();
    void markTwoPart();
    void chooseSourceTab(int tab);
    void scrollToTop();
    bool typeHas(const char *code) const;
    bool isIr() const;

private slots:
    void xuanxiang_clicked(QPushButton *button);
    void IR_4_combobox_sort_by_change();
    void IR_4_btn_clicked(QPushButton *button);
    void IR_RC_01_btn_1_clicked();
    void IR_RC_01_btn_2_clicked();
    void IR_3_btn_clicked(QPushButton *button);

private:
    QuestionTable m_table;
    Mode m_mode;
    QuestionRecord m_question;
    QString chosenOption;
    QStringList yesNo;
    QStringList twoPart;
    int twoPartOptionCount = 5;
    bool m_optionRowsInColumn = true;
    bool fittingPictures = false;
    bool picturesToRefit = false;
    QIcon normalIcon;
    QIcon selectedIcon;

    QScrollArea *passageArea = nullptr;
    QVector<ElidedButton *> sourceTabs;
    QHBoxLayout *tabRow = nullptr;
    QTextBrowser *passageView = nullptr;
    QLabel *tableTextAbove = nullptr;
    QLabel *tableTextBelow = nullptr;
    QLabel *sortByLabel = nullptr;
    QComboBox *sortBox = nullptr;
    QTableWidget *dataTable = nullptr;
    QStringList tableHeadings; // whole, as stored; the header may show them cut
    QVector<QStringList> tableRows;

    QScrollArea *questionArea = nullptr;
    QVBoxLayout *questionColumn = nullptr;
    QLabel *questionLabel = nullptr;
    QVector<QLabel *> dropDownLabels;
    QVector<QComboBox *> dropDowns;
    QVector<QPushButton *> optionButtons;
    QVector<QLabel *> optionLabels;
    QVector<QWidget *> optionRowWidgets;
    QWidget *fillInRow = nullptr;
    QLineEdit *fillInEdit = nullptr;
    QLabel *fillInHint = nullptr;
    QWidget *yesNoPanel = nullptr;
    QWidget *twoPartPanel = nullptr;
    QVector<QPushButton *> yesNoButtons;
    QVector<QLabel *> yesNoHeadings;
    QVector<QLabel *> statementLabels;
    QVector<QPushButton *> twoPartButtons;
    QVector<QLabel *> twoPartHeadings;
    QVector<QLabel *> twoPartOptionLabels;
};
