/*
 * Runs the check for a newer version in a small window on top of the others. The constructor shows
 * a waiting text and starts a short timer, whose first tick sends the request. The reply then
 * either closes the dialog, reports that the program is up to date, or shows the release notes and
 * reveals the update button. That button closes this dialog and opens the download dialog in its
 * place. Closing or destroying the dialog aborts a request still under way.
 */
#include "maintenance/updatedialog.h"

#include "maintenance/downloaddialog.h"
#include "maintenance/versioncheck.h"
#include "platform/richtextfilter.h"
#include "rules/checkreply.h"
#include "store/appconfig.h"
#include "ui/outsidetextbrowser.h"
#include "ui/uistate.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QTimer>

namespace {

const char *const kMessageStyle = "color: rgb(0, 0, 0);";

QFont bigArial()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(32);
    return font;
}

} // namespace

UpDate::UpDate(QWidget *parent)
    : QDialog(parent)
{
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    setFixedSize(600, 400);
    setWindowTitle(QStringLiteral("软件更新检测"));
    setAttribute(Qt::WA_DeleteOnClose);

    startTimer = new QTimer(this);
    connect(startTimer, &QTimer::timeout, this, &UpDate::timerDone);
    // The request goes out from the event loop about 100 ms later, not from within the
    // constructor.
    startTimer->start(100);

    // Release notes come from outside: pictures only from the program's
    // resources, no link followed.
    messageView = new OutsideTextBrowser(this);
    messageView->setObjectName(QStringLiteral("messageView"));
    messageView->setGeometry(20, 50, 560, 290);
    messageView->setText(QStringLiteral("检测更新中，请稍等..."));
    messageView->setStyleSheet(QString::fromLatin1(kMessageStyle));
    messageView->setFont(bigArial());
    messageView->setAlignment(Qt::AlignCenter);

    updateButton = new QPushButton(QStringLiteral("立即更新"), this);
    updateButton->setObjectName(QStringLiteral("updateButton"));
    updateButton->setGeometry(260, 350, 80, 40);
    updateButton->setCursor(Qt::PointingHandCursor);
    updateButton->setFont(UiState::uiFont);
    // Stays hidden until a reply has named a newer version.
    updateButton->hide();
    connect(updateButton, &QPushButton::clicked, this, &UpDate::btn_sure_clicked1);

    // Centres the dialog: on a 1920 x 1080 screen, 960 - 300 and 540 - 200 put its corner at (660,
    // 340).
    move(UiState::screenWidth / 2 - width() / 2, UiState::screenHeight / 2 - height() / 2);
}

// Covers destruction without a close event, which would otherwise leave the request running.
UpDate::~UpDate()
{
    if (checkRequest)
        checkRequest->abort();
}

void UpDate::timerDone()
{
    // The timer repeats, so stopping it at its first tick makes the check run once.
    startTimer->stop();
    if (checkRequest)
        return;
    checkRequest = VersionCheck::send(this, [this](const ServiceReply &reply) { replyFinished(reply); });
}

void UpDate::replyFinished(const ServiceReply &reply)
{
    // On true the dialog has already been closed and the error shown, so nothing here may go on to
    // fill it.
    if (VersionCheck::closeOnUnusableReply(this, reply))
        return;
    const CheckReply check = CheckReply::parse(reply.body);
    if (!CheckReply::isNewer(AppConfig::softVersion, check.latestVersion)) {
        showUpToDate();
        return;
    }
    // Undoes the centred, large type of the waiting text before the longer notes go in.
    messageView->setAlignment(Qt::AlignLeft);
    messageView->setStyleSheet(QString::fromLatin1(kMessageStyle));
    messageView->setFont(UiState::uiFont);
    // The version texts come from outside too: shown as text.
    messageView->setHtml(QStringLiteral("软件更新提示：您当前的软件版本为")
                         + AppConfig::softVersion.toHtmlEscaped() + QStringLiteral("，最新版本为")
                         + check.latestVersion.toHtmlEscaped() + QStringLiteral("。<br>更新内容：<br>")
                         + RichTextFilter::filter(check.releaseNotes, RichTextFilter::releaseNotes()));
    updateButton->show();
}

void UpDate::showUpToDate()
{
    messageView->setAlignment(Qt::AlignCenter);
    messageView->setStyleSheet(QString::fromLatin1(kMessageStyle));
    messageView->setFont(bigArial());
    messageView->setText(QStringLiteral("软件已是最新版！"));
    // The text replaced the document, so centre it again.
    messageView->setAlignment(Qt::AlignCenter);
}

void UpDate::btn_sure_clicked1()
{
    // Has no parent, because this dialog deletes itself on close and would take a child down with
    // it. The QPointer turns null if the download dialog is destroyed while exec() runs.
    QPointer<DownLoad> download = new DownLoad(nullptr);
    close();
    download->exec();
    // A declined install only hides the download dialog.
    if (download)
        download->deleteLater();
}

void UpDate::closeEvent(QCloseEvent *event)
{
    // Without this, a close within the first 100 ms could still be followed by a request.
    startTimer->stop();
    if (checkRequest)
        checkRequest->abort();
    QDialog::closeEvent(event);
}
