/*
 * Turns a mouse press on the label into opening a link. The press emits clicked, which the
 * constructor connects to slotClicked, and that slot reads both addresses from AppConfig at the
 * moment of the press. The notice address goes before the download address; with neither set, the
 * failure message appears.
 */
#include "app/mylabel.h"

#include "app/appconfig.h"
#include "app/frmmessagebox.h"
#include "platform/desktoplauncher.h"

#include <QCoreApplication>
#include <QDebug>
#include <QUrl>

namespace {
const char kLinkFailed[] = "服务器链接失败，请稍后重试。";
const char kConfirmDownload[] = "是否确认下载最新版本软件？";
} // namespace

myLabel::myLabel(QWidget *parent)
    : QLabel(parent)
{
    connect(this, &myLabel::clicked, this, &myLabel::slotClicked);
}

myLabel::myLabel(const QString &text, QWidget *parent)
    : myLabel(parent)
{
    Q_UNUSED(text)
}

void myLabel::mousePressEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    emit clicked();
}

void myLabel::slotClicked()
{
    // An empty label ignores presses, so no message box appears while there is no notice text.
    if (text().isEmpty())
        return;
    if (!AppConfig::noticeUrl.isEmpty()) {
        // Links come from the service: only http and https are opened.
        if (!DesktopLauncher::openLink(QUrl(AppConfig::noticeUrl, QUrl::TolerantMode)))
            showMessageBox(QString::fromUtf8(kLinkFailed));
        return;
    }
    if (!AppConfig::downloadUrl.isEmpty()) {
        if (!confirmMessageBox(QString::fromUtf8(kConfirmDownload)))
            return;
        const QUrl link(AppConfig::downloadUrl, QUrl::TolerantMode);
        // Checked ahead of the quit below, so a link that cannot be opened leaves the program
        // running.
        if (!DesktopLauncher::isOpenableLink(link)) {
            showMessageBox(QString::fromUtf8(kLinkFailed));
            return;
        }
        qDebug() << AppConfig::downloadUrl;
        DesktopLauncher::openLink(link);
        QCoreApplication::quit();
        return;
    }
    showMessageBox(QString::fromUtf8(kLinkFailed));
}
