#pragma once

#include "question/examcontrols.h"
#include "question/handedoverpracticeset.h"
#include "question/questionscreen.h"
#include "store/practicesection.h"
#include "store/questionrecord.h"
#include "store/recordread.h"

#include <QPointer>

#include <optional>

class ErrorReportForm;
class ReadingFontDialog;
class ExamFrame;
class QAction;
class QLabel;
class QPushButton;
class QTextBrowser;
class QTimer;
class QuestionNoteDialog;
class QuestionView;

// The practice runner: one question of a practice set at a time, every
// answer stored at once, an elapsed clock and a per-question stopwatch,
// collection marks and notes, and at the end of the set its "完成" mark, the
// answer upload and the score report.
class practice : public QuestionScreen, private HandedOverPracticeSet
{
    Q_OBJECT

public:
    explicit practice(QWidget *parent = nullptr);
    ~practice() override;

    QuestionView *questionView() const { return view; }
    // The widgets that show question text (the reading font's targets).
    QList<QWidget *> readingFontTargets() const;

private slots:
    void fankui_clicked();
    void ziti_clicked();
    void shoucang_clicked();
    void zuotibiji_clicked();
    void noteSaved(int answerId, const QString &note);
    void help_clicked();
    void help_btn_no_clicked();
    void num_clock_clicked();
    void end_clicked();
    void btn_no_clicked();
    void btn_yes_clicked();
    void pause_clicked();
    void resume_clicked();
    void next_clicked();
    void check_btn_no_clicked();
    void xuanze_btn_yes_clicked();
    void xuanze_btn_no_clicked();
    void Review_clicked();
    void xianshi_daan_clicked();
    void xuanxiang_clicked(const QString &letter);
    void undo();
    void timerDone();
    void timer_jishi();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void initWindow();
    void buildRunnerWindow(const ExamFrame &frame);
    void showQuestion();
    void renderQuestionText();
    // Stores the typed answer of a fill-in question with its wrong count;
    // the failure when it could not be saved (nothing typed: success).
    RecordWrite saveTypedAnswer();
    // Stores `answer` on the question shown, marks it shown and counts a
    // wrong answer; the failure when the write failed.
    RecordWrite storeAnswer(const QString &answer);
    // Shows the question's answer as stored, after a choice was not saved.
    void showStoredAnswer();
    // The question's seconds, and at the end of the set its "完成" with the
    // last question's marks; the failure when a write failed.
    RecordWrite storeTime(const PracticeTables &set);
    RecordWrite storeCompletion(const PracticeTables &set);
    bool hasTypedAnswer() const;
    // The question on show as stored now: not there when it has no row,
    // failed when it could not be read.
    RecordRead<QuestionRecord> storedQuestion() const;
    // While the question could not be read, a button that needs it reads
    // it again instead (and tells when it still cannot); true then.
    bool readAgainWhenUnread();
    void confirmUnansweredDialog();
    void confirmAnswerDialog();
    void completeSet(const RecordRead<QStringList> &report);
    void uploadAnswers(const QStringList &answers);
    void stopTimers();
    void setCollectLook(bool collected);
    void setNoteLook(bool hasNote);
    void handOverSection();

    QuestionView *view = nullptr;
    QLabel *titleLabel = nullptr;
    QPushButton *clockButton = nullptr;
    QPushButton *locationButton = nullptr;
    QTextBrowser *answerView = nullptr;
    QPushButton *noteButton = nullptr;
    QPushButton *collectButton = nullptr;
    QPushButton *calculatorButton = nullptr;
    QPushButton *showAnswerButton = nullptr;
    QPushButton *helpButton = nullptr;
    QPushButton *endButton = nullptr;
    QPushButton *pauseButton = nullptr;
    QPushButton *resumeButton = nullptr;
    QPushButton *nextButton = nullptr;
    QAction *undoAction = nullptr;
    QTimer *clockTimer = nullptr;
    QTimer *questionTimer = nullptr;

    ExamControls controls;
    QPointer<QuestionNoteDialog> noteDialog;
    QPointer<ErrorReportForm> feedbackDialog;
    QPointer<ReadingFontDialog> fontDialog;
    // The row of the question on show was found.
    bool questionFound = false;
    // The question on show (or the set's count) could not be read: Next,
    // 收藏 and 笔记本 read it again rather than act on an empty question.
    bool unreadQuestion = false;
    // The set's question count was read (Next at the last one finishes it).
    bool countRead = false;
    // A failed shown mark was reported in this run.
    bool progressFailureShown = false;
};
