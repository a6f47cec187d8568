#include "feedback/errorreportform.h"

#include "platform/serviceclient.h"
#include "store/appconfig.h"
#include "store/examsession.h"
#include "ui/messagebox.h"
#include "ui/uistate.h"
#include "ui/wheelguard.h"
#include "ui/windowkeys.h"

#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

ErrorReport::Question currentQuestion()
{
    ErrorReport::Question q;
    q.testId = ExamSession::testId;
    q.section = ExamSession::section;
    q.questionNumber = ExamSession::questionNumber;
    q.testKind = ExamSession::testKind;
    q.position = ExamSession::position;
    q.location = ExamSession::location;
    return q;
}

QLabel *formLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setFont(UiState::uiFont);
    label->setStyleSheet(QStringLiteral("color: rgb(0,0,0);"));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QPushButton *formButton(const QString &text)
{
    auto *button = new QPushButton(text);
    button->setMaximumSize(100, 40);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

ErrorReportForm *ErrorReportForm::open(QWidget *host, ErrorReport::Host kind, QPointer<ErrorReportForm> &form)
{
    if (form) {
        qDebug() << "不存在";
        showWithKeys(form, host);
        return form;
    }
    form = new ErrorReportForm(host, kind);
    showWithKeys(form, host);
    return form;
}

ErrorReportForm::ErrorReportForm(QWidget *host, ErrorReport::Host kind)
    : QDialog(nullptr)
    , m_host(host)
    , m_kind(kind)
    , m_question(currentQuestion())
{
    Qt::WindowFlags flags = host ? host->windowFlags() : windowFlags();
    flags &= ~(Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    setWindowFlags(flags | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("问题反馈"));
    setFixedSize(int(UiState::screenWidth / 2.3), int(UiState::screenHeight / 1.9));
    // Its screen gone, the form stays in front of the screen that follows.
    if (host)
        connect(host, &QObject::destroyed, this, &QWidget::raise);

    const ErrorReport::Place place = ErrorReport::formPlace(kind, m_question);
    ExamSession::location = place.location;

    feedbackInfoEdit = new QLineEdit(ErrorReport::infoLine(place));
    feedbackInfoEdit->setObjectName(QStringLiteral("feedbackInfoEdit"));
    feedbackInfoEdit->setFont(UiState::uiFont);
    feedbackInfoEdit->setEnabled(false);

    feedbackTypeCombo = new QComboBox;
    feedbackTypeCombo->setObjectName(QStringLiteral("feedbackTypeCombo"));
    feedbackTypeCombo->addItems({QStringLiteral("其他"), QStringLiteral("内容错误"),
                                 QStringLiteral("格式错误"), QStringLiteral("答案错误"),
                                 QStringLiteral("解析错误")});
    feedbackTypeCombo->setFont(UiState::uiFont);
    feedbackTypeCombo->setStyleSheet(UiState::styleSheet);
    // A wheel turned over the form never changes the type chosen.
    WheelGuard::install(feedbackTypeCombo);

    feedbackTextEdit = new QTextEdit;
    feedbackTextEdit->setObjectName(QStringLiteral("feedbackTextEdit"));
    feedbackTextEdit->setFont(UiState::uiFont);
    feedbackTextEdit->setStyleSheet(QStringLiteral("color: rgb(0,0,0);"));
    // What is typed is sent as plain text. Tab leads on to the numbers and
    // the button, as in the note window; a tab in the description would
    // only keep the keys from ever leaving it.
    feedbackTextEdit->setAcceptRichText(false);
    feedbackTextEdit->setTabChangesFocus(true);

    feedbackQqEdit = new QLineEdit;
    feedbackQqEdit->setObjectName(QStringLiteral("feedbackQqEdit"));
    feedbackQqEdit->setFont(UiState::uiFont);
    feedbackQqEdit->setPlaceholderText(QStringLiteral("请输入QQ号码（选填）"));
    feedbackPhoneEdit = new QLineEdit;
    feedbackPhoneEdit->setObjectName(QStringLiteral("feedbackPhoneEdit"));
    feedbackPhoneEdit->setFont(UiState::uiFont);
    feedbackPhoneEdit->setPlaceholderText(QStringLiteral("请输入手机号码（选填）"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(formLabel(QStringLiteral("当前部分：")));
    layout->addSpacing(5);
    layout->addWidget(feedbackInfoEdit);
    layout->addSpacing(5);
    layout->addWidget(formLabel(QStringLiteral("选择错误类型：")));
    layout->addSpacing(5);
    layout->addWidget(feedbackTypeCombo);
    layout->addSpacing(5);
    layout->addSpacing(5);
    layout->addWidget(formLabel(QStringLiteral("描述错误内容：")));
    layout->addSpacing(5);
    layout->addWidget(feedbackTextEdit);
    layout->addSpacing(5);
    // One line wider than the form on a small screen: it wraps instead of
    // losing both ends.
    QLabel *prompt =
        formLabel(QStringLiteral("您希望收到Velora教育团队对此题修正的反馈(请输入您的QQ号和手机号)"));
    prompt->setObjectName(QStringLiteral("contactPrompt"));
    prompt->setWordWrap(true);
    layout->addWidget(prompt);
    layout->addSpacing(5);
    auto *contactRow = new QHBoxLayout;
    contactRow->addWidget(feedbackQqEdit);
    contactRow->addSpacing(10);
    contactRow->addWidget(feedbackPhoneEdit);
    layout->addLayout(contactRow);
    layout->addSpacing(5);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    QPushButton *send = formButton(QStringLiteral("提交"));
    send->setObjectName(QStringLiteral("sendButton"));
    buttonRow->addWidget(send);
    connect(send, &QPushButton::clicked, this, &ErrorReportForm::btn_sure_clicked);
    if (kind == ErrorReport::Host::PracticeRunner) {
        QPushButton *quit = formButton(QStringLiteral("关闭"));
        quit->setObjectName(QStringLiteral("closeButton"));
        buttonRow->addSpacing(10);
        buttonRow->addWidget(quit);
        connect(quit, &QPushButton::clicked, this, &ErrorReportForm::btn_quit_clicked);
    }
    buttonRow->addStretch();
    layout->addLayout(buttonRow);
    // The form opens with the keys in the description, so a candidate who
    // starts typing writes it; the type is a Shift+Tab away.
    feedbackTextEdit->setFocus();
}

void ErrorReportForm::btn_sure_clicked()
{
    const QString description = feedbackTextEdit->toPlainText();
    if (ErrorReport::isDescriptionEmpty(description)) {
        showMessageBox(ErrorReport::emptyDescriptionText());
        return;
    }
    // While its screen is on show the report names the question on show
    // there; once the screen has been left, the question the form names.
    const bool hostOnShow = m_host && m_host->isVisible();
    const ErrorReport::Place place =
        ErrorReport::sentPlace(m_kind, hostOnShow ? currentQuestion() : m_question);
    if (hostOnShow)
        ExamSession::location = place.location;
    const QList<QPair<QString, QString>> fields =
        ErrorReport::formFields(feedbackTypeCombo->currentText(), description, place, AppConfig::softVersion,
                                feedbackQqEdit->text(), feedbackPhoneEdit->text());
    // The report belongs to no window: its reply is shown when it comes,
    // whether or not the form or its screen is still there.
    QPointer<ErrorReportForm> self(this);
    ServiceClient::postForm(ServiceClient::serviceUrl(QStringLiteral("/zep/submitmessage")), fields, nullptr,
                            [self](const ServiceReply &reply) { handleReply(self, reply); });
}

void ErrorReportForm::btn_quit_clicked()
{
    close();
}

void ErrorReportForm::handleReply(QPointer<ErrorReportForm> form, const ServiceReply &reply)
{
    if (!reply.ok) {
        showMessageBox(ErrorReport::networkFailureText());
        return;
    }
    const ErrorReport::ReplyMeaning meaning = ErrorReport::readReply(reply.body);
    switch (meaning.kind) {
    case ErrorReport::ReplyKind::Empty: showMessageBox(meaning.text); break;
    case ErrorReport::ReplyKind::Known:
        if (form)
            form->close();
        showMessageBoxOfKind(meaning.text, meaning.boxKind);
        break;
    case ErrorReport::ReplyKind::Unknown: break;
    }
}
