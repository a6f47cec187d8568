/*
 * Fetches the installer and tells the user how it ended. The button starts a version check, whose
 * reply supplies the link; the transfer then streams into a QSaveFile that gets its final name
 * only on success. The display runs on a one-second timer fed by progress counts, while success is
 * judged from the lengths in the final reply. Each failed transfer is put into words by
 * failureText() and shown by failDownload(), whereas problems before the transfer starts end in
 * showBusy(). Closing, hiding and destroying the dialog share stopTransfer().
 */
#include "maintenance/downloaddialog.h"

#include "maintenance/versioncheck.h"
#include "platform/desktoplauncher.h"
#include "platform/serviceclient.h"
#include "rules/checkreply.h"
#include "ui/desktoplinks.h"
#include "ui/messagebox.h"
#include "ui/uistate.h"

#include <QCloseEvent>
#include <QDebug>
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

// Keeps byte counts within what QProgressBar can hold; a plain cast of a larger count could turn
// negative.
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
    // With a screen height of 1080 this is int(284.2) = 284; a height of 0 gives the minimum of
    // 200.
    const int h = qMax(200, int(UiState::screenHeight / 3.8));
    setFixedSize(w, h);
    setWindowTitle(QStringLiteral("下载"));
    move(UiState::screenWidth / 2 - w / 2, UiState::screenHeight / 2 - h / 2);
    // Closing destroys the dialog, which is why the code below guards itself with a QPointer
    // around message boxes.
    setAttribute(Qt::WA_DeleteOnClose);

    timeLabel = new QLabel(this);
    timeLabel->setObjectName(QStringLiteral("timeLabel"));
    timeLabel->setFont(UiState::uiFont);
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
    // Must stay at one second, because updateDownloadSpeed() labels the bytes of one tick as a
    // rate per second.
    speedTimer.setInterval(1000);
    connect(&speedTimer, &QTimer::timeout, this, &DownLoad::updateDownloadSpeed);
}

// Covers destruction without a close or hide, for example by the parent, so no request keeps a
// callback into a dead dialog.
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

// Splits seconds into hours, minutes and seconds, padded to two digits: 7384 gives "02:03:04".
// Hours simply grow past 99.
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
    // Integer division drops the started second, so one is added: 500 bytes left at 1,000 a second
    // gives 0 + 1, one second rather than none.
    return QStringLiteral("时间：") + timeText((total - received) / delta + 1);
}

// May return an empty string when the platform names neither location; downloadPath() passes that
// on and startRequest() treats it as a failure.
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

// The same name each time, so committing a new download overwrites the earlier installer.
QString DownLoad::downloadFileName()
{
    return QStringLiteral("download.exe");
}

QString DownLoad::downloadPath() const
{
    const QString folder = downloadFolder();
    // QDir reads an empty path as the working directory, so the empty case is kept apart.
    return folder.isEmpty() ? QString() : QDir(folder).filePath(downloadFileName());
}

void DownLoad::startToDownload()
{
    // The list holds guarded pointers; those whose request has been destroyed are null by now and
    // are removed before the new one is added.
    checkRequests.removeAll(nullptr);
    checkRequests.append(
        VersionCheck::send(this, [this](const ServiceReply &reply) { replyFinished(reply); }));
}

void DownLoad::replyFinished(const ServiceReply &reply)
{
    // A true result ends the handling at once, and no member is touched after it.
    if (VersionCheck::closeOnUnusableReply(this, reply))
        return;
    // Blocks further presses while the link is examined. If no transfer comes of it, showBusy()
    // restores both the text and the button.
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
    // Discards a file left from an earlier attempt; deleting a null pointer does nothing.
    delete downloadFile.data();
    // Written next to its final name and renamed only when complete; an
    // unfinished file is removed with the object.
    downloadFile = new QSaveFile(path, this);
    // Evaluated left to right: no folder is created for an empty path, and no file is opened in a
    // folder that could not be made.
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath())
        || !downloadFile->open(QIODevice::WriteOnly)) {
        delete downloadFile.data();
        showBusy();
        return;
    }
    // The three counters belong to one transfer and are reset together before its first tick.
    bytesReceived = 0;
    bytesTotal = 0;
    lastTickBytes = 0;
    // A provisional scale; the first tick replaces it with one in bytes.
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    ServiceRequest::Options options = ServiceClient::defaultOptions();
    options.idleTimeout = true;
    options.maxBytes = kMaxInstallerBytes;
    // The request writes the received body here, so downLoadFinished() has only to commit it.
    options.sink = downloadFile.data();
    downloadRequest = ServiceClient::send(url, options, this,
                                          [this](const ServiceReply &reply) { downLoadFinished(reply); });
    connect(downloadRequest.data(), &ServiceRequest::progress, this, &DownLoad::downloadProgress);
    speedTimer.start();
    downloadButton->setText(QStringLiteral("正在下载"));
    downloadButton->setEnabled(false);
}

// Feeds the display alone. However often the signal comes, the labels change once per tick.
void DownLoad::downloadProgress(qint64 received, qint64 total)
{
    bytesReceived = received;
    bytesTotal = total;
}

// Turns the reply's failure into a sentence for the user; `writeError` is used only when writing
// failed. The switch has no default, so a compiler can warn when a new Failure value is left out.
QString DownLoad::failureText(const ServiceReply &reply, const QString &writeError)
{
    using Failure = ServiceReply::Failure;
    const QString bytes = QStringLiteral("%1 字节");
    QString why;
    switch (reply.failure) {
    case Failure::TooManyRedirects: why = QStringLiteral("下载地址被重定向的次数过多。"); break;
    case Failure::RedirectRefused: why = QStringLiteral("下载地址被重定向到不允许的位置。"); break;
    case Failure::Cut:
        // A negative announced length means that the server gave none, so only the received count
        // can be named.
        why = reply.announcedBytes >= 0
                  ? QStringLiteral("传输中断，只收到 %1，服务器声明的长度为 %2。")
                        .arg(bytes.arg(reply.receivedBytes), bytes.arg(reply.announcedBytes))
                  : QStringLiteral("传输中断，只收到 %1。").arg(bytes.arg(reply.receivedBytes));
        break;
    case Failure::TooLarge:
        // Tells two cases apart: the server announced more than the limit of 2,147,483,647 bytes,
        // or it announced less or nothing and the data itself ran over.
        why = reply.announcedBytes > kMaxInstallerBytes
                  ? QStringLiteral("服务器声明的文件长度（%1）超过 2 GB，无法下载。")
                        .arg(bytes.arg(reply.announcedBytes))
                  : QStringLiteral("收到的数据超过 2 GB，无法下载。");
        break;
    case Failure::WriteFailed:
        why = QStringLiteral("安装程序无法写入磁盘，磁盘可能已满（%1）。").arg(writeError);
        break;
    case Failure::Timeout: why = QStringLiteral("服务器长时间没有响应。"); break;
    case Failure::HttpStatus:
        why = QStringLiteral("服务器返回错误（HTTP %1）。").arg(reply.httpStatus);
        break;
    case Failure::None:
        // Ended without error, but not with the announced length.
        why = QStringLiteral("收到的数据长度（%1）与服务器声明的长度（%2）不符。")
                  .arg(bytes.arg(reply.receivedBytes), bytes.arg(reply.announcedBytes));
        break;
    case Failure::NoAddress:
    case Failure::Network: why = QStringLiteral("网络连接失败。"); break;
    }
    return QStringLiteral("下载失败：") + why + QStringLiteral("\n请稍后再试。");
}

// Takes the reply through three stages: check the length, commit the file, ask the user. Each
// failure returns early through failDownload().
void DownLoad::downLoadFinished(const ServiceReply &reply)
{
    downloadRequest = nullptr;
    // stopTransfer() deletes the file, so a reply arriving after it is ignored without a message.
    if (!downloadFile)
        return;
    // Shorter or longer than announced: not the file the server meant.
    const bool complete =
        reply.ok && (reply.announcedBytes < 0 || reply.receivedBytes == reply.announcedBytes);
    // An announced 1,000 bytes with 999 received fails even if the reply is ok; with an announced
    // length of -1 the ok alone decides.
    if (!complete) {
        // The file's error text is read while the arguments are built, before failDownload()
        // deletes the file.
        failDownload(failureText(reply, downloadFile->errorString()));
        return;
    }
    if (!downloadFile->commit()) {
        // The transfer itself succeeded, so its reply names no disk error. A copy marked
        // WriteFailed lets failureText() give the real reason.
        ServiceReply unsaved = reply;
        unsaved.failure = ServiceReply::Failure::WriteFailed;
        failDownload(failureText(unsaved, downloadFile->errorString()));
        return;
    }
    // Taken before the file object goes; the path is needed for the question and the folder.
    const QString path = downloadFile->fileName();
    delete downloadFile.data();
    speedTimer.stop();
    timeLabel->hide();
    speedLabel->hide();
    progressBar->setRange(0, 100);
    progressBar->setValue(100);
    downloadButton->setText(QStringLiteral("点击下载"));
    downloadButton->setEnabled(true);
    // Both boxes below can let the dialog be closed and deleted while they are open, so the guard
    // is tested after each. The path and folder are local copies and stay valid.
    QPointer<DownLoad> self(this);
    // Nothing downloaded is run from here (no checksum comes with the
    // link): the question is whether to show the installer's folder.
    const QString folder = QFileInfo(path).absolutePath();
    const bool confirmed = confirmMessageBox(completedQuestion(path));
    if (!self)
        return;
    // The folder is opened only after a yes, and the message appears only if opening it failed.
    if (confirmed && !DesktopLinks::openFolder(folder)) {
        showMessageBox(QStringLiteral("无法打开文件夹：") + QDir::toNativeSeparators(folder));
        if (!self)
            return;
    }
    hide();
}

// Shows the path with the platform's own separators, backslashes on Windows.
QString DownLoad::completedQuestion(const QString &path)
{
    return QStringLiteral("下载完成，安装程序已保存为：\n") + QDir::toNativeSeparators(path)
           + QStringLiteral("\n是否打开安装程序所在的文件夹？");
}

void DownLoad::failDownload(const QString &why)
{
    // The partial file goes; the button lets the candidate start over.
    if (downloadFile) {
        downloadFile->cancelWriting();
        delete downloadFile.data();
    }
    downloadButton->setEnabled(true);
    qDebug() << "download failed:" << why;
    // Comes last, because the dialog may be deleted while the box is open; downLoadFinished()
    // likewise returns straight after this call.
    showMessageBox(why);
}

// For failures before any transfer exists: an unusable link, or a file that cannot be created.
void DownLoad::showBusy()
{
    downloadButton->setText(QStringLiteral("点击下载"));
    downloadButton->setEnabled(true);
    showMessageBox(QStringLiteral("服务器正忙，请稍后再试！"));
}

void DownLoad::updateDownloadSpeed()
{
    // Set on each tick, since the total is known only once progress arrives. Until then the range
    // is 0 to 0, Qt's busy display.
    progressBar->setRange(0, clampToInt(bytesTotal < 0 ? 0 : bytesTotal));
    const qint64 delta = bytesReceived - lastTickBytes;
    lastTickBytes = bytesReceived;
    progressBar->setValue(clampToInt(bytesReceived));
    speedLabel->setText(speedLabelText(delta));
    timeLabel->setText(timeLabelText(bytesReceived, bytesTotal, delta));
    // A tick without new bytes does not hide labels already shown; they then read zero speed and
    // "99:99:99".
    if (delta != 0) {
        timeLabel->show();
        speedLabel->show();
    }
}

// Can be called at any time and repeatedly: each pointer is tested first and cleared afterwards.
void DownLoad::stopTransfer()
{
    speedTimer.stop();
    // qAsConst() keeps the loop from detaching the implicitly shared list.
    for (const QPointer<ServiceRequest> &request : qAsConst(checkRequests)) {
        if (request)
            request->abort();
    }
    checkRequests.clear();
    if (downloadRequest)
        downloadRequest->abort();
    downloadRequest = nullptr;
    // Reached after the download is aborted, so the file is not taken from under a running
    // request. cancelWriting() makes sure the partial data can never be committed.
    if (downloadFile) {
        downloadFile->cancelWriting();
        delete downloadFile.data();
    }
}

// Stops the work before the base class handles the event, as the dialog is deleted once the close
// is accepted.
void DownLoad::closeEvent(QCloseEvent *event)
{
    stopTransfer();
    QDialog::closeEvent(event);
}

// Also runs for the hide() that ends a successful download, where it clears version checks still
// open.
void DownLoad::hideEvent(QHideEvent *event)
{
    // Hidden, the dialog does nothing more (a minimised one goes on).
    if (!event->spontaneous())
        stopTransfer();
    QDialog::hideEvent(event);
}
