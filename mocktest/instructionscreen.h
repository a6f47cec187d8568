#pragma once

#include "question/examcontrols.h"
#include "ui/fullwindowscreen.h"

class QLabel;
class QPushButton;
class QTextBrowser;

// Exam instructions: the general pages and the first section's page at the
// start of a test, or only the new section's page at a section change.
// Showing a section page sets the section clock.
class test_jieshao : public FullWindowScreen
{
    Q_OBJECT
public:
    explicit test_jieshao(QWidget *parent = nullptr);

private slots:
    void next_clicked();
    void btn_no_clicked();
    void btn_yes_clicked();
    void help_btn_no_clicked();
    void help_clicked();
    void end_clicked();
    void pause_clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void showSectionPage(int questionNumber);

    QLabel *titleLabel = nullptr;
    QTextBrowser *pageText = nullptr;
    QPushButton *helpButton = nullptr;
    QPushButton *endButton = nullptr;
    QPushButton *skipButton = nullptr;
    QPushButton *nextButton = nullptr;
    // Help and End dialogs as the runner has them; no clock here.
    ExamControls controls;
};
