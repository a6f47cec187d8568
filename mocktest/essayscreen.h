#pragma once

#include "platform/servicerequest.h"
#include "question/examcontrols.h"
#include "rules/essayleave.h"
#include "store/essaydraftkeeper.h"
#include "store/essaydraftstore.h"
#include "store/recorddatabaseerror.h"
#include "ui/fullwindowscreen.h"

#include <QDeadlineTimer>
#include <QPointer>

#include <optional>

class ExamDialog;
class QDialog;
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
// are kept as the paper's draft within EssayFlow::keptWithinMs of every
// key, on the keeper's thread (EssayDraftKeeper), and again when the window
// is closed, End returns to the list the run came from or the program is
// ended (ProgramEnd): the next time the essay opens for writing it holds
// that text, with no more time than it had. While one keep is under way the
// newest text waits to be kept next. A keep that fails is said on the
// screen, never in a box, until one succeeds; leaving while what is written
// is not kept asks first (the program's end too, which asks nothing once it
// is kept). A draft that cannot be read is read again until it can, and
// nothing is written or kept meanwhile. Opened from the score report, the
// analysis viewer or a browse, it only shows the stored essay and Next
// moves on without storing anything.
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
    // Whether what is written is kept as the paper's draft.
    enum class DraftState {
        NotKept, // viewing, or a paper without an essay row
        Reading, // the draft could not be read yet: nothing is written
        Read,    // kept as it is written
    };

    // The screen being left while the essay is written, from the press
    // until it has gone or the candidate stays. Every way out (the window's
    // close, End, the hand-in, the program's end) goes through
    // goOnLeaving(), where EssayLeave::decide() says whether it goes, waits
    // for a keep or asks first, and what the screen says meanwhile.
    struct Leaving
    {
        EssayLeave::Way way = EssayLeave::Way::Close;
        // The clock ran when leaving began: it runs on if the candidate stays.
        bool clockRan = false;
        // The hand-in reports the essay.
        bool uploads = false;
        // The latest keep that failed since leaving began.
        std::optional<EssayDraftKeeper::KeepEnd> keepFailed;
        // The bound of leaving: the program end's, or as long for End and
        // the close, from the candidate's press.
        QDeadlineTimer bound;
        // That bound has passed.
        bool boundReached = false;
        // What the open question tells of the latest keep that failed.
        QString askedReason;
        // The question whether to leave without what is not kept, while it
        // is open.
        QPointer<QDialog> question;
        // The screen goes: what is written is kept, or the candidate chose
        // to go without it. It keeps and says nothing more.
        bool decided = false;
    };

    void buildScreen();
    // Reads the essay's own row (question 1) and its prompt, stopping at the
    // first read that fails (a held file holds the screen up once); the
    // failure when either could not be read.
    RecordWrite readRowAndPrompt();
    void loadPromptAndEssay(const EssayDraftRead &draft);
    ExamDialog *buildNextDialog(const QString &message);
    // Stores the essay as the paper's answer with its draft gone and, where
    // the runner follows, the start of its section: all or none. Fails, with
    // the reason, when the essay was not saved.
    RecordWrite storeEssay(const QString &essay);
    // What the runner's first mark stores where the hand-in sends the
    // candidate on to it: the question at position 2 shown, and the
    // section's whole time as the paper's seconds left.
    RecordWrite storeNextSectionStart();
    void keepDraftWhenDue();
    // Hands `draft` over to be kept; its outcome comes to keepEnded().
    void offerKeep(const EssayDraft &draft);
    // Hands over what leaving keeps unless it is kept or under way already.
    void offerLeavingKeep();
    // A keep failed while the question to leave is open: it tells why.
    void askedAgain(const QString &reason);
    // "Leave" in that question: what would be lost is tried once more.
    void keepLastTime();
    void keepEnded(const EssayDraftKeeper::KeepEnd &ended);
    void noteKeepEnded(const EssayDraftKeeper::KeepEnd &ended);
    // What the records hold of the essay once its draft was read.
    EssayDraft draftOrHandedIn(const EssayDraftRead &read) const;
    void readDraftAgain();
    void draftReadAgain(const EssayDraftRead &read);
    void showNotice(const QString &text);
    // What is said while the essay is written: a keep that failed, until
    // one succeeds.
    QString writingNotice() const;

    // Leaving: begins by one way (the program's end takes over from any
    // other), then goes on each time something it waits for has ended.
    void beginLeaving(EssayLeave::Way way);
    void goOnLeaving();
    // Has what leaving keeps handed over and waits briefly for it; what the
    // screen does next.
    EssayLeave::Decision decideLeaving();
    // The way's own end: the next screen, the window's close, the hand-in
    // or the program's end.
    void leaveNow();
    // The candidate stays, told `notice`: the clock, the keys and the keeps
    // run on.
    void stayOnEssay(const QString &notice);
    bool isGone() const { return leaving && leaving->decided; }
    void handInNow();
    void finishEnd();
    // The program's end (ProgramEnd::Part).
    bool programEndAsked();
    void leaveBoundReached();
    void programEndCalledOff();
    void handOverAtLoopEnd();
    void uploadEssay(const QString &essay);
    void submitAndHandOver(bool upload);
    void leaveViewingMode(bool fromNext);

    // The paper as handed over when the screen opened: what it stores goes
    // to this paper whatever the session holds by then.
    const int paperId;
    const QString paperName;
    const QString origin;

    bool viewingMode = false;
    // A draft is kept only for a paper with an essay row.
    DraftState draftState = DraftState::NotKept;
    // The essay handed in before, shown when there is no draft.
    QString handedInEssay;
    // What was read of the essay's row and prompt; until both have been
    // read the essay is neither written nor handed in.
    bool rowAndPromptRead = false;
    bool essayRowFound = false;
    int essayAnswerId = 0;
    QString promptText;
    // What the records hold of the draft.
    EssayDraft kept;
    // The newest draft handed over to be kept.
    std::optional<EssayDraft> handedOver;
    // The latest keep that ended, while it failed: said on the screen until
    // one succeeds.
    std::optional<EssayDraftKeeper::KeepEnd> failedKeep;
    std::optional<Leaving> leaving;

    QWidget *backgroundWidget = nullptr;
    QWidget *contentPanel = nullptr;
    QLabel *headerLabel = nullptr;
    QTextBrowser *promptBrowser = nullptr;
    QTextEdit *essayEditor = nullptr;
    QLabel *wordCountLabel = nullptr;
    QPushButton *clockButton = nullptr;
    QPushButton *locationButton = nullptr;
    QTimer *sectionClockTimer = nullptr;
    // Looks twice within EssayFlow::keptWithinMs whether the draft is due
    // to be kept.
    QTimer *keepTimer = nullptr;
    // Reads again what could not be read: the draft, and the essay's row
    // and prompt.
    QTimer *draftReadTimer = nullptr;
    // Leaving waits for a keep only until its bound (the program end's, or
    // ProgramEnd::exitWaitMs for End and the close).
    QTimer *boundTimer = nullptr;
    // Says on the screen what cannot be kept or read.
    QLabel *noticeLabel = nullptr;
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
