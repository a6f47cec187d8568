/*
 * Downloads the installer in two stages: a press of the button sends a version check, and the link
 * in its reply starts the transfer into a QSaveFile. Progress signals only record byte counts; a
 * one-second timer turns them into the bar, speed and remaining time. When the reply ends the
 * transfer, the file is committed under its final name, and the user is asked what to do next.
 * Closing, hiding and destruction all go through stopTransfer(), which aborts the requests before
 * it drops the file they write to.
 */
#include "maintenance/download.h"

#include "app/checkreply.h"
#include "app/frmmessagebox.h"
#include "app/uistate.h"
#include "maintenance/update.h"
#include "platform/desktoplauncher.h"
#include "platform/serviceclient.h"

#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <climits>

namespace {

// The progress bar counts in int; larger installers are refused.
constexpr qint64 kMaxInstallerBytes = INT_MAX;

QString twoDigits(qint64 remainder)
{
    return QString::number(remainder).left(2).rightJustified(2, QLatin1Char('0'));
}

// Limits the value instead of letting the cast wrap: 3,000,000,000 becomes 2,147,483,647, not a
// negative number.
int clampToInt(qint64 value)
{
    return int(qBound<qint64>(INT_MIN, value, INT_MAX));
}

} // namespace

DownLoad::DownLoad(QWidget *parent)
    : QDialog(parent)
{
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    // A screen size not yet known must not give a zero-sized window.
    const int w = qMax(320, int(UiState::screenWidth / 3.5));
    // On a 1920 by 1080 screen this gives 548 by 284, which move() below centres at (686, 398).
    const int h = qMax(200, int(UiState::screenHeight / 3.8));
    setFixedSize(w, h);
    setWindowTitle(QStringLiteral("下载"));
    move(UiState::screenWidth / 2 - w / 2, UiState::screenHeight / 2 - h / 2);
    // close() also destroys the dialog, so it must be created with new. A plain hide() does not
    // destroy it.
    setAttribute(Qt::WA_DeleteOnClose);

    timeLabel = new QLabel(this);
    timeLabel->setObjectName(QStringLiteral("timeLabel"));
    timeLabel->setFont(UiState::uiFont);
    // Both labels stay hidden until updateDownloadSpeed() first sees new bytes.
    timeLabel->hide();
    speedLabel = new QLabel(this);
    speedLabel->setObjectName(QStringLiteral("speedLabel"));
    speedLabel->setFont(UiState::uiFont);
    speedLabel->hide();

    progressBar = new QProgressBar(this);
    progressBar->setValue(0);
    progressBar->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    downloadButton = new QPushButton(QStringLiteral("点击下载"), this);
    downloadButton->setObjectName(QStringLiteral("downloadButton"));
    downloadButton->setMaximumSize(120, 40);
    downloadButton->setCursor(Qt::PointingHandCursor);
    downloadButton->setFont(UiState::uiFont);
    downloadButton->setStyleSheet(UiState::styleSheet);

    auto *layout = new QVBoxLayout(this);
    layout->addSpacing(30);
    layout->addWidget(progressBar);
    layout->addSpacing(10);
    auto *labels = new QHBoxLayout;
    labels->addSpacing(20);
    labels->addStretch();
    labels->addWidget(timeLabel);
    labels->addSpacing(30);
    labels->addWidget(speedLabel);
    labels->addStretch();
    labels->addSpacing(20);
    layout->addLayout(labels);
    layout->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(downloadButton);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addSpacing(30);

    connect(downloadButton, &QPushButton::clicked, this, &DownLoad::startToDownload);
    // One second is part of the arithmetic: the bytes gained between two ticks are shown as a rate
    // per second and used to work out the time left. Another interval would falsify both.
    speedTimer.setInterval(1000);
    connect(&speedTimer, &QTimer::timeout, this, &DownLoad::updateDownloadSpeed);
}

// The request callbacks capture `this`, so running requests are aborted before the members go.
DownLoad::~DownLoad()
{
    stopTransfer();
}

QString DownLoad::sizeText(qint64 bytes)
{
    const QString form = QStringLiteral("%1.%2");
    if (bytes <= -1024)
        return QString();
    if (bytes < 1024)
        return form.arg(bytes).arg(QStringLiteral("00"));
    if (bytes < (qint64(1) << 20))
        return form.arg(bytes >> 10).arg(twoDigits(bytes & 1023) + QStringLiteral("KB"));
    if (bytes < (qint64(1) << 30))
        return form.arg(bytes >> 20).arg(twoDigits(bytes & ((qint64(1) << 20) - 1)) + QStringLiteral("M"));
    return form.arg(bytes >> 30).arg(twoDigits(bytes & ((qint64(1) << 30) - 1)) + QStringLiteral("T"));
}

// Hours are not wrapped into days, and fields may grow beyond two digits: 3725 gives "01:02:05",
// 360000 gives "100:00:00".
QString DownLoad::timeText(qint64 seconds)
{
    const auto field = [](qint64 value) {
        return QString::number(qint32(value)).rightJustified(2, QLatin1Char('0'));
    };
    return QStringLiteral("%1:%2:%3")
        .arg(field(seconds / 3600), field((seconds % 3600) / 60), field(seconds % 60));
}

QString DownLoad::speedLabelText(qint64 delta)
{
    return QStringLiteral("速度：") + sizeText(delta) + QStringLiteral("/s");
}

QString DownLoad::timeLabelText(qint64 received, qint64 total, qint64 delta)
{
    // Without new bytes or a known total there is nothing to count down.
    if (delta <= 0 || total <= 0)
        return QStringLiteral("99:99:99");
    // The added second covers the part lost in integer division. With 6,000,000 bytes left at
    // 1,500,000 a second the result is 4 + 1, shown as "00:00:05"; the countdown does not reach
    // zero while bytes arrive.
    return QStringLiteral("时间：") + timeText((total - received) / delta + 1);
}

// Falls back to a subfolder of the application's data when there is no download location. The
// result may be empty, and the folder need not exist yet; startRequest() handles both.
QString DownLoad::downloadFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty()) {
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        if (!data.isEmpty())
            folder = data + QStringLiteral("/download");
    }
    return folder;
}

// The name is fixed, so a completed download replaces the one before it.
QString DownLoad::downloadFileName()
{
    return QStringLiteral("download.exe");
}

QString DownLoad::downloadPath() const
{
    const QString folder = downloadFolder();
    // An empty folder must not reach QDir, which would take it as the current directory.
    return folder.isEmpty() ? QString() : QDir(folder).filePath(downloadFileName());
}

void DownLoad::startToDownload()
{
    // Drops the guards of requests that no longer exist. The button stays enabled until a reply
    // comes, so several checks can be under way at once.
    checkRequests.removeAll(nullptr);
    checkRequests.append(
        UpDate::sendCheck(this, [this](const ServiceReply &reply) { replyFinished(reply); }));
}

void DownLoad::replyFinished(const ServiceReply &reply)
{
    if (UpDate::closeOnUnusableReply(this, reply))
        return;
    // Disabled before the link is examined; the paths that start no transfer end in showBusy(),
    // which enables the button again.
    downloadButton->setText(QStringLiteral("正在下载"));
    downloadButton->setEnabled(false);
    // A second press's reply finds the first download under way.
    if (isDownloading())
        return;
    const QUrl link = QUrl(CheckReply::parse(reply.body).windowsLink.trimmed(), QUrl::TolerantMode);
    if (!DesktopLauncher::isOpenableLink(link)) {
        showBusy();
        return;
    }
    startRequest(link);
}

void DownLoad::startRequest(const QUrl &url)
{
    const QString path = downloadPath();
    delete downloadFile.data();
    // Written next to its final name and renamed only when complete; an
    // unfinished file is removed with the object.
    downloadFile = new QSaveFile(path, this);
    // The order matters: an empty path stops before a folder is created, and the file is opened
    // only once its folder exists. mkpath() also succeeds for a folder that is already there.
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath())
        || !downloadFile->open(QIODevice::WriteOnly)) {
        delete downloadFile.data();
        showBusy();
        return;
    }
    // Cleared before sending. A count left from an earlier transfer would make the first tick's
    // difference negative.
    bytesReceived = 0;
    bytesTotal = 0;
    lastTickBytes = 0;
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    ServiceRequest::Options options = ServiceClient::defaultOptions();
    options.idleTimeout = true;
    options.maxBytes = kMaxInstallerBytes;
    // The body goes straight into this file, so the file has to outlive the request.
    options.sink = downloadFile.data();
    downloadRequest = ServiceClient::send(url, options, this,
                                          [this](const ServiceReply &reply) { downLoadFinished(reply); });
    connect(downloadRequest.data(), &ServiceRequest::progress, this, &DownLoad::downloadProgress);
    speedTimer.start();
    downloadButton->setText(QStringLiteral("正在下载"));
    downloadButton->setEnabled(false);
}

void DownLoad::downloadProgress(qint64 received, qint64 total)
{
    bytesReceived = received;
    bytesTotal = total;
}

void DownLoad::downLoadFinished(const ServiceReply &reply)
{
    // A finished request must not be aborted by a later stopTransfer().
    downloadRequest = nullptr;
    // No file means the transfer was already stopped, so there is nothing to complete or report.
    if (!downloadFile)
        return;
    // A cut transfer is shorter than announced: not complete.
    const bool complete = reply.ok && (bytesTotal <= 0 || bytesReceived == bytesTotal);
    if (!complete) {
        failDownload();
        return;
    }
    // commit() renames the temporary file to its final name and returns false if that or an
    // earlier write failed.
    if (!downloadFile->commit()) {
        delete downloadFile.data();
        failDownload();
        return;
    }
    const QString path = downloadFile->fileName();
    delete downloadFile.data();
    speedTimer.stop();
    timeLabel->hide();
    speedLabel->hide();
    // The ticks left the range in bytes, and the last one may have come before the end; percent
    // with a full value shows completion.
    progressBar->setRange(0, 100);
    progressBar->setValue(100);
    downloadButton->setText(QStringLiteral("点击下载"));
    downloadButton->setEnabled(true);
    // The box can run an event loop in which this dialog is closed and deleted. After it, members
    // may be touched only while the guard is set.
    QPointer<DownLoad> self(this);
    const bool confirmed = confirmMessageBox(QStringLiteral("下载完成，是否立即安装？"));
    if (!self)
        return;
    if (confirmed) {
        // No checksum comes with the link, so the installer is never run
        // from here: it is kept and its folder shown.
        DesktopLauncher::openFolder(QFileInfo(path).absolutePath());
        showMessageBoxOfKind(QStringLiteral("安装程序已保存为：") + QDir::toNativeSeparators(path)
                                 + QStringLiteral("\n本程序不会自动运行下载的文件，请确认来源后手动安装。"),
                             0);
        if (!self)
            return;
    }
    // Leads to hideEvent(), which also aborts version checks still waiting for a reply.
    hide();
}

// Safe to call without a file, as after a failed commit, where the caller has already deleted it.
void DownLoad::failDownload()
{
    // The partial file goes; the button lets the candidate start over.
    if (downloadFile) {
        downloadFile->cancelWriting();
        delete downloadFile.data();
    }
    downloadButton->setEnabled(true);
}

// The button is restored before the box opens, and no member is used after it, because the dialog
// may be gone by then.
void DownLoad::showBusy()
{
    downloadButton->setText(QStringLiteral("点击下载"));
    downloadButton->setEnabled(true);
    showMessageBox(QStringLiteral("服务器正忙，请稍后再试！"));
}

void DownLoad::updateDownloadSpeed()
{
    // Range before value, as QProgressBar ignores values outside its range. An unknown total gives
    // the range 0 to 0, which Qt draws as a busy indicator.
    progressBar->setRange(0, clampToInt(bytesTotal < 0 ? 0 : bytesTotal));
    // Growth since the previous tick: from 1,000,000 to 3,097,152 is 2,097,152, shown as
    // "2.00M/s".
    const qint64 delta = bytesReceived - lastTickBytes;
    lastTickBytes = bytesReceived;
    progressBar->setValue(clampToInt(bytesReceived));
    speedLabel->setText(speedLabelText(delta));
    timeLabel->setText(timeLabelText(bytesReceived, bytesTotal, delta));
    if (delta != 0) {
        timeLabel->show();
        speedLabel->show();
    }
}

// May run several times for one dialog, on close, hide and destruction; a repeated call finds
// nothing left to stop.
void DownLoad::stopTransfer()
{
    speedTimer.stop();
    for (const QPointer<ServiceRequest> &request : qAsConst(checkRequests)) {
        if (request)
            request->abort();
    }
    checkRequests.clear();
    if (downloadRequest)
        downloadRequest->abort();
    // The request is let go before the file below is deleted, so that nothing still writes into
    // it.
    downloadRequest = nullptr;
    if (downloadFile) {
        downloadFile->cancelWriting();
        delete downloadFile.data();
    }
}

void DownLoad::closeEvent(QCloseEvent *event)
{
    stopTransfer();
    QDialog::closeEvent(event);
}

// hide() does not pass through closeEvent(), so this is where a dialog that is hidden but not
// closed stops its work.
void DownLoad::hideEvent(QHideEvent *event)
{
    // Hidden, the dialog does nothing more (a minimised one goes on).
    if (!event->spontaneous())
        stopTransfer();
    QDialog::hideEvent(event);
}
