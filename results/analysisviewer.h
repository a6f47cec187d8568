#pragma once

#include "question/examcontrols.h"
#include "question/questionscreen.h"
#include "rules/errorreport.h"
#include "store/questionrecord.h"
#include "store/questionstore.h"
#include "ui/navigation.h"

#include <QPointer>

#include <optional>

class ErrorReportForm;
class QLabel;
class QPushButton;
class QTextBrowser;
class QuestionNoteDialog;
class QuestionView;
class ReadingFontDialog;

// What the two analysis viewers (mock tests and practice sets) share: the
// window with its tool bar (calculator, error report, reading font, note,
// collect, sentence book, word book, dictionary, Review), the back button,
// the header with the location, the question in the shared QuestionView
// (analysis mode: nothing can be chosen) with the analysis pane under the
// answers, Back and Next at the bottom, and the actions that stay inside
// the window. A viewer changes no answer; it writes only the collection
// mark and the note of the question on show.
//
// A viewer class derives from it, gives its table, error-report kind and
// Review screen, builds the window in its constructor and then loads its
// first question, showing the row it read with showRow(); it sets the
// header, location and calculator itself, and moves with its own
// next_clicked(), back_clicked() and fanhui_clicked().
class AnalysisViewer : public QuestionScreen
{
    Q_OBJECT
public:
    struct Kind
    {
        QuestionTable table = QuestionTable::Mock;
        ErrorReport::Host reportHost = ErrorReport::Host::MockAnalysis;
        Screen reviewScreen = Screen::Review;
        bool helpButton = false; // the help icon at the bottom left
    };

    ~AnalysisViewer() override;

    QuestionView *questionView() const { return view; }
    // False after a lookup that found no row: an empty question is on show
    // and nothing is written for it.
    bool hasQuestion() const { return questionFound; }
    // The row on show as it was read (AnswerId, Note, Collect, ...).
    const QuestionRecord &shownQuestion() const { return shown; }
    // Every widget that shows question text, the analysis pane included.
    QList<QWidget *> readingFontTargets() const;

protected:
    AnalysisViewer(const Kind &kind, QWidget *parent);

    // Shows the row with its marks and analysis pane, or an empty question
    // when there is none. Returns whether a row is on show.
    bool showRow(const RecordRead<QuestionRecord> &row);
    void setTitle(const QString &html);
    void setLocationText(const QString &text);
    void setCalculatorShown(bool shown);

protected slots:
    virtual void next_clicked() = 0;
    virtual void back_clicked() = 0;
    virtual void fanhui_clicked() = 0;

    void fankui_clicked();
    void ziti_clicked();
    void shoucang_clicked();
    void zuotibiji_clicked();
    void num_clock_clicked();
    void Review_clicked();
    void help_clicked();
    void help_btn_no_clicked();

protected:
    // Widgets the viewers fill (names as the screens' own).
    QLabel *label_title = nullptr;
    QPushButton *btn_location = nullptr;
    QPushButton *btn_calculator = nullptr;
    QPushButton *btn_fankui = nullptr;
    QPushButton *btn_ziti = nullptr;
    QPushButton *btn_biji = nullptr;
    QPushButton *btn_shoucang = nullptr;
    QPushButton *btn_review = nullptr;
    QPushButton *btn_fanhui = nullptr;
    QPushButton *btn_help = nullptr;
    QPushButton *btn_back = nullptr;
    QPushButton *btn_next = nullptr;
    QTextBrowser *text_analysis = nullptr;

private:
    void buildViewerWindow();
    void setNoteLook(bool hasNote);
    void setCollectLook(bool collected);
    void noteSaved(int answerId, const QString &note);

    Kind m_kind;
    QuestionView *view = nullptr;
    QuestionRecord shown;
    bool questionFound = false;

    QPointer<ErrorReportForm> feedbackDialog;
    QPointer<ReadingFontDialog> fontDialog;
    QPointer<QuestionNoteDialog> dialog_note;
    // The help box.
    ExamControls dialogs;
};
