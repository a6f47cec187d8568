#pragma once

#include "platform/servicerequest.h"
#include "question/examcontrols.h"
#include "store/essaydraftstore.h"
#include "store/recorddatabaseerror.h"
#include "ui/fullwindowscreen.h"

#include <QPointer>

#include <optional>

class ExamDialog;
class QLabel;
class QPushButton;
class QTextBrowser;
class QTextEdit;
class QTimer;
class QWidget;

// The essay of a mock test: the paper's prompt above a plain-text editor
// with a live word count, copy, cut and paste, and the section clock. In a
// running test Next stores the essay, reports a written one and hands over
// (to the runner when the essay opens the order, else to the score report);
// only that hands the essay in. While it is written, the text and the clock
// are kept every few seconds as the paper's draft (EssayDraftStore), and
// again when the window is closed or End returns to the list the run came
// from: the next time the essay opens for writing it holds that text, with
// no more time than it had. Opened from the score report, the analysis
// viewer or a browse, it only shows the stored essay and Next moves on
// without storing anything.
class test_xiezuo : public FullWindowScreen
{
    Q_OBJECT
public:
    explicit test_xiezuo(QWidget *parent = nullptr);

    bool isViewingMode() const { return viewingMode; }
    // The essay as it is stored and sent: the editor's plain text.
    QString essayText() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private slots:
    void next_clicked();
    void fanhui_clicked();
    void btn_no_clicked();
    void btn_yes_clicked();
    void help_btn_no_clicked();
    void next_btn_no_clicked();
    void next_btn_yes_clicked();
    void next1_btn_no_clicked();
    void next1_btn_yes_clicked();
    void help_clicked();
    void end_clicked();
    void pause_clicked();
    void num_clock_clicked();
    void timerDone();
    void button_clicked();
    void resume_clicked();
    void xiezuo_daan_textchanged();
    void COPY_clicked();
    void CUT_clicked();
    void PASTE_clicked();
    void replyFinished(const ServiceReply &reply);

private:
    void buildScreen();
    void loadPromptAndEssay(const std::optional<EssayDraft> &draft);
    ExamDialog *buildNextDialog(const QString &message);
    // Hands the essay in: stored as the paper's answer and its draft gone,
    // both or neither. Fails, with the reason, when the essay was not saved.
    RecordWrite storeEssay(const QString &essay);
    // Keeps the text as the draft, with the clock's seconds or without
    // them; a failure is told once for this essay.
    void keepDraft(bool withSeconds);
    void keepDraftWhenDue();
    void uploadEssay(const QString &essay);
    void submitAndHandOver(bool upload);
    void leaveViewingMode(bool fromNext);

    // The paper as handed over when the screen opened: what it stores goes
    // to this paper whatever the session holds by then.
    const int paperId;
    const QString paperName;
    const QString origin;

    bool viewingMode = false;
    // Set when the screen hands over by Next, End or its return button (not
    // by its frame).
    bool leavingByOwnWay = false;
    // A draft is kept only for a paper with an essay row.
    bool essayRowFound = false;
    // What the records hold of the draft.
    QString keptEssay;
    std::optional<int> keptSeconds;
    bool keepFailureShown = false;

    QWidget *backgroundWidget = nullptr;
    QWidget *contentPanel = nullptr;
    QLabel *headerLabel = nullptr;
    QTextBrowser *promptBrowser = nullptr;
    QTextEdit *essayEditor = nullptr;
    QLabel *wordCountLabel = nullptr;
    QPushButton *clockButton = nullptr;
    QPushButton *locationButton = nullptr;
    QTimer *sectionClockTimer = nullptr;
    // Looks every few seconds whether the draft is due to be kept.
    QTimer *keepTimer = nullptr;
    QPushButton *helpButton = nullptr;
    QPushButton *endButton = nullptr;
    QPushButton *pauseButton = nullptr;
    QPushButton *resumeButton = nullptr;

    // Clock, location, Pause/Resume, help and End as the runner has them.
    ExamControls controls;
    // Dialogs delete themselves when they close.
    QPointer<ExamDialog> unansweredDialog;
    QPointer<ExamDialog> confirmDialog;
};
