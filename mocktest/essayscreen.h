#pragma once

#include "platform/servicerequest.h"
#include "question/examcontrols.h"
#include "store/essaydraftkeeper.h"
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
    enum class Leave { None, Close, End, HandIn, Quit };
    enum class LeaveStep { Go, Stay, Wait };

    void buildScreen();
    // Reads the essay's own row (question 1) and its prompt, stopping at the
    // first read that fails (a held file holds the screen up once); the
    // failure when either could not be read.
    RecordWrite readRowAndPrompt();
    void loadPromptAndEssay(const EssayDraftRead &draft);
    ExamDialog *buildNextDialog(const QString &message);
    // Next -> YES: hands the essay in (reported when `upload`) once every
    // keep of it handed over before has ended, and moves on; said on the
    // screen while a keep held up by a slow disk is waited for.
    void handIn(bool upload);
    void continueHandIn();
    // Stores the essay as the paper's answer with its draft gone, both or
    // neither. Fails, with the reason, when the essay was not saved.
    RecordWrite storeEssay(const QString &essay);
    void keepDraftWhenDue();
    // Hands `draft` over to be kept; its outcome comes to keepEnded().
    void offerKeep(const EssayDraft &draft);
    void keepEnded(const EssayDraftKeeper::KeepEnd &ended);
    void noteKeepEnded(const EssayDraftKeeper::KeepEnd &ended);
    // What the records hold of the essay once its draft was read.
    EssayDraft draftOrHandedIn(const EssayDraftRead &read) const;
    void readDraftAgain();
    void draftReadAgain(const EssayDraftRead &read);
    void showNotice(const QString &text);
    // Leaving by the window's close or End: what is written is kept first,
    // and a keep that fails asks whether to leave all the same.
    void beginLeaving(Leave how);
    LeaveStep leaveStep();
    void continueLeaving();
    void stayOnEssay();
    // OK of the question whether to leave without what could not be kept.
    bool leaveUnkept(const QString &reason);
    // The program's end (ProgramEnd::Part): what is written is kept with
    // its clock first, within the end's bound; a hand-in, End or close
    // waiting for a keep gives way to it.
    bool programEndAsked();
    void programEndBoundReached();
    void programEndCalledOff();
    void handOverAtLoopEnd();
    void finishEnd();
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
    // It failed while the screen was being left: a failure from before is
    // no answer to leaving (the file may be free by now).
    bool keepFailedWhileLeaving = false;
    Leave leaving = Leave::None;
    bool clockRanBeforeLeaving = false;
    // The hand-in under way reports the essay.
    bool handInUploads = false;
    // The window's close may go ahead (what is written is kept, or the
    // candidate chose to leave without it).
    bool closeAllowed = false;
    // The same for the program's end: the screen does nothing more.
    bool programEndAllowed = false;
    // The question whether to leave without it is open.
    bool askingToLeave = false;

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
    // The program's end waits for a keep only until its bound.
    QTimer *programEndTimer = nullptr;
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
