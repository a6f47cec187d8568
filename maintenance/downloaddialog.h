#pragma once

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include "platform/servicerequest.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QSaveFile;

// Fetches the installer of the latest version: asks the maker's service for
// the link, downloads it into the per-user download folder under a
// temporary name with progress, speed and time left, and renames it only
// when complete. A failed download says why in an error box and leaves no
// partial file. Nothing downloaded is ever started (the reply carries no
// checksum): on completion the file is kept and, when the candidate wants,
// its folder shown.
class DownLoad : public QDialog
{
    Q_OBJECT
public:
    explicit DownLoad(QWidget *parent = nullptr);
    ~DownLoad() override;

    // Starts one GET of the installer into the download folder.
    void startRequest(const QUrl &url);

    // "%1.%2" of a byte count with the whole part and the first two digits
    // of the remainder ("1.05KB" for 1029); empty below -1023.
    static QString sizeText(qint64 bytes);
    // "hh:mm:ss" with at least two digits each ("100:00:00").
    static QString timeText(qint64 seconds);
    // Label texts of one tick with `delta` new bytes.
    static QString speedLabelText(qint64 delta);
    static QString timeLabelText(qint64 received, qint64 total, qint64 delta);

    // Where installers are kept: the user's download folder, else the
    // program's data folder.
    static QString downloadFolder();
    static QString downloadFileName(); // "download.exe"
    QString downloadPath() const;

    bool isDownloading() const { return !downloadRequest.isNull(); }

    // Why a download failed, in the candidate's words; `writeError` is the
    // file's own error text for a failed write.
    static QString failureText(const ServiceReply &reply, const QString &writeError);
    // The question once the installer is saved at `path`.
    static QString completedQuestion(const QString &path);

public slots:
    void startToDownload();
    void downLoadFinished(const ServiceReply &reply);
    void updateDownloadSpeed();
    void downloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void replyFinished(const ServiceReply &reply);

protected:
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void stopTransfer();
    void failDownload(const QString &why);
    void showBusy();

    QPointer<QSaveFile> downloadFile;
    QTimer speedTimer;
    QLabel *timeLabel = nullptr;
    QLabel *speedLabel = nullptr;
    QPointer<ServiceRequest> downloadRequest;
    QProgressBar *progressBar = nullptr;
    qint64 bytesReceived = 0;
    qint64 bytesTotal = 0;
    qint64 lastTickBytes = 0;
    QPushButton *downloadButton = nullptr;
    QList<QPointer<ServiceRequest>> checkRequests;
};
