#pragma once

#include "rules/errorreport.h"

#include <QDialog>
#include <QPointer>

class QComboBox;
class QLineEdit;
class QTextEdit;
struct ServiceReply;

// The error-report form "问题反馈" of a question screen: the information
// line, the error type, the description and the optional QQ and phone
// numbers, sent to "/zep/submitmessage" through the service client.
//
// Host API: the screen keeps the open form in a QPointer and opens it from
// its "  问题反馈  " button:
//
//     QPointer<ErrorReportForm> feedbackDialog;
//     void practice::fankui_clicked()
//     {
//         ErrorReportForm::open(this, ErrorReport::Host::PracticeRunner, feedbackDialog);
//     }
//
// The form is a parentless top-level window above the others; it closes on
// a reply with a known status code and on Escape (then the QPointer is null
// and the next open builds a fresh form). It outlives the screen that
// opened it: what is typed is not lost when that screen is left, and the
// form still sends, for the question it names. A report under way belongs
// to no window, so its reply is shown also after the form or its screen
// has gone.
class ErrorReportForm : public QDialog
{
    Q_OBJECT
public:
    // Builds and shows the form for the question on screen, stored in
    // `form`; a form already open is only raised.
    static ErrorReportForm *open(QWidget *host, ErrorReport::Host kind, QPointer<ErrorReportForm> &form);

    QLineEdit *feedbackInfoEdit = nullptr;
    QComboBox *feedbackTypeCombo = nullptr;
    QTextEdit *feedbackTextEdit = nullptr;
    QLineEdit *feedbackQqEdit = nullptr;
    QLineEdit *feedbackPhoneEdit = nullptr;

public slots:
    // "提交": checks the description and sends the report.
    void btn_sure_clicked();
    // "关闭" (practice runner only).
    void btn_quit_clicked();

private:
    ErrorReportForm(QWidget *host, ErrorReport::Host kind);
    static void handleReply(QPointer<ErrorReportForm> form, const ServiceReply &reply);

    QPointer<QWidget> m_host;
    ErrorReport::Host m_kind;
    // Where the candidate was when the form opened.
    ErrorReport::Question m_question;
};
