#pragma once

#include "platform/servicerequest.h"
#include "question/examcontrols.h"
#include "question/questionscreen.h"
#include "store/recorddatabaseerror.h"
#include "store/recordread.h"

#include <QStringList>
#include <QVector>

class QAction;
class QLabel;
class QPushButton;
class QuestionView;
class QTimer;
class QWidget;

// The timed runner of the Integrated Reasoning, Quantitative and Verbal
// sections: one question at a time under the section clock, answers stored
// as they are chosen, Next to move on, the section's answers reported at its
// end and the next screen opened. Of the question screens' tools it offers
// only the calculator.
class test : public QuestionScreen
{
    Q_OBJECT
public:
    explicit test(QWidget *parent = nullptr);
    ~test() override;

    // True while a question row is on screen; false after a lookup that found
    // none (then nothing is written for it).
    bool hasQuestion() const { return questionFound; }
    // True while the question on show could not be read: Next reads it
    // again and moves on only once it has been.
    bool questionUnreadable() const { return unreadQuestion; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private slots:
    void undo();

    void help_clicked();
    void help_btn_no_clicked();
    void end_clicked();
    void btn_no_clicked();
    void btn_yes_clicked();

    void xuanxiang_clicked(const QString &letter);

    void next_clicked();
    void timer_jishi();
    void check_btn_no_clicked();
    void xuanze_btn_yes_clicked();
    void xuanze_btn_no_clicked();

    void replyFinished1(const ServiceReply &reply);

    void timerDone();
    void button_clicked();
    void num_clock_clicked();
    void pause_clicked();
    void resume_clicked();

private:
    // What loading a question writes besides showing it: the shown mark
    // alone, or with the seconds left in one transaction.
    enum class ShownWrite { MarkOnly, WithSecondsLeft };

    void buildRunnerWindow();
    void loadQuestion(ShownWrite write);
    // Shows the question at the session's place; false when it could not be
    // read (the candidate is told, nothing is written).
    bool readQuestion();
    void copyChoiceState();

    void confirmUnansweredDialog();
    void confirmAnswerDialog();
    // Each returns false when a write failed.
    RecordWrite storeAnswer(const QString &answer);
    RecordWrite storeTime(bool markAnswered);
    RecordWrite storeSecondsLeft();
    void showStoredAnswer();
    void stopTimers();
    void uploadSectionAnswers(const QString &type, const QStringList &answers);

    QPushButton *makeButton(const QString &objectName, const QString &icon, const QSize &iconSize);

    bool questionFound = false;
    bool unreadQuestion = false;
    // A failed shown mark was reported in this run.
    bool progressFailureShown = false;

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

    QuestionView *questionView = nullptr;

    QTimer *questionTimer = nullptr;
    QTimer *sectionClockTimer = nullptr;
    QAction *copyAction = nullptr;

    ExamControls controls;
};
