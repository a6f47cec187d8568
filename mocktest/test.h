/*
 * One dialog serves several question layouts: drop-downs, a sortable data table, yes/no
 * statements, source tabs and two-part choices each have a render method, and their widgets sit
 * side by side as members. Clicks, timer ticks and network replies arrive as slots through the
 * event loop and work on that same shared state, so a slot may run while another layout's widgets
 * are unused. Answers and times go through storeAnswer() and storeTime(), with
 * uploadSectionAnswers() for a whole section.
 */
#ifndef TEST_H
#define TEST_H

#include <QDialog>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringList>
#include <QVector>

#include "mocktest/examcontrols.h"

// Forward declarations are enough for the classes used through pointers; ExamControls is held by
// value below, so its header has to be included.
class ExamDialog;
class QAction;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;
class QScrollArea;
class QTableWidget;
class QTextBrowser;
class QTimer;
class QVBoxLayout;
class QWidget;

// The timed runner of the Integrated Reasoning, Quantitative and Verbal
// sections: one question at a time under the section clock, answers stored
// as they are chosen, Next to move on, the section's answers reported at its
// end and the next screen opened.
class test : public QDialog
{
    Q_OBJECT
public:
    explicit test(QWidget *parent = nullptr);
    ~test() override;

    // True while a question row is on screen; false after a lookup that found
    // none (then nothing is written for it).
    bool hasQuestion() const { return questionFound; }

signals:
    void selectedsignal(QString text);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    // Closing a visible dialog also hides it, so one closing can reach both closeEvent() and
    // hideEvent(). Cleanup placed in both must tolerate running twice, while a plain hide()
    // reaches hideEvent() only.
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private slots:
    void calculator_clicked();
    void undo();
    void textchange();

    void help_clicked();
    void help_btn_no_clicked();
    void end_clicked();
    void btn_no_clicked();
    void btn_yes_clicked();

    void xuanxiang_clicked();

    void next_clicked();
    void timer_jishi();
    void check_btn_no_clicked();
    void xuanze_btn_yes_clicked();
    void xuanze_btn_no_clicked();

    void IR_4_combobox_sort_by_change();
    void IR_4_btn_clicked();
    void IR_RC_01_btn_1_clicked();
    void IR_RC_01_btn_2_clicked();
    void IR_3_btn_clicked();

    // The signature matches QNetworkAccessManager::finished. Qt leaves deletion of the reply to
    // the receiver, which should use deleteLater() rather than delete inside this slot.
    void replyFinished1(QNetworkReply *reply);

    void timerDone();
    void button_clicked();
    void num_clock_clicked();
    void pause_clicked();
    void resume_clicked();

private:
    void buildRunnerWindow();
    void loadQuestion();
    void renderQuestion();
    void renderDropDowns();
    void renderDataTable();
    void renderYesNo();
    void renderSourceTabs();
    void renderTwoPart();
    void fillDataTable();
    void setOptionRowsInColumn(bool inColumn);
    void markOptions(const QString &letter);
    void markYesNo();
    void markTwoPart();
    void chooseSourceTab(int tab);

    void confirmUnansweredDialog();
    void confirmAnswerDialog();
    void storeAnswer(const QString &answer);
    void storeTime(bool markAnswered);
    void stopTimers();
    void uploadSectionAnswers(const QString &kind, const QString &type);

    QPushButton *makeButton(const QString &objectName, const QString &icon, const QSize &iconSize);
    QLabel *makeLabel(const QString &objectName);

    // Starts false, so hasQuestion() reports no question until a lookup has succeeded.
    bool questionFound = false;

    QWidget *backgroundWidget = nullptr;
    QWidget *contentPanel = nullptr;
    QWidget *toolStrip = nullptr;
    QPushButton *calculatorButton = nullptr;
    QLabel *headerLabel = nullptr;
    QPushButton *clockButton = nullptr;
    QPushButton *locationButton = nullptr;
    QPushButton *helpButton = nullptr;
    QPushButton *endButton = nullptr;
    QPushButton *pauseButton = nullptr;
    QPushButton *resumeButton = nullptr;
    QPushButton *nextButton = nullptr;

    QScrollArea *passageArea = nullptr;
    // This and the other widget vectors hold plain pointers: clearing one forgets the widgets
    // without deleting them.
    QVector<QPushButton *> sourceTabs;
    QTextBrowser *passageView = nullptr;
    QLabel *tableTextAbove = nullptr;
    QLabel *tableTextBelow = nullptr;
    QLabel *sortByLabel = nullptr;
    QComboBox *sortBox = nullptr;
    QTableWidget *dataTable = nullptr;
    QVector<QStringList> tableRows;

    QScrollArea *questionArea = nullptr;
    QVBoxLayout *questionColumn = nullptr;
    QLabel *questionLabel = nullptr;
    QVector<QLabel *> dropDownLabels;
    QVector<QComboBox *> dropDowns;
    QVector<QPushButton *> optionButtons;
    QVector<QLabel *> optionLabels;
    QVector<QHBoxLayout *> optionRows;
    QVector<QWidget *> optionRowWidgets;
    QWidget *yesNoPanel = nullptr;
    QWidget *twoPartPanel = nullptr;
    QVector<QPushButton *> yesNoButtons;
    QVector<QLabel *> yesNoHeadings;
    QVector<QLabel *> statementLabels;
    QVector<QPushButton *> twoPartButtons;
    QVector<QLabel *> twoPartHeadings;
    QVector<QLabel *> twoPartOptionLabels;
    int twoPartOptionCount = 5;

    QTimer *questionTimer = nullptr;
    QTimer *sectionClockTimer = nullptr;
    QAction *copyAction = nullptr;

    QNetworkRequest request;
    // QPointer turns null by itself once the object is destroyed, so a test before use catches a
    // manager, reply or dialog that has already gone.
    QPointer<QNetworkAccessManager> manager;
    QPointer<QNetworkReply> reply;

    QPointer<ExamDialog> uncheckedDialog;
    QPointer<ExamDialog> confirmDialog;
    ExamControls controls;
};

#endif // TEST_H
