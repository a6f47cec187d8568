#pragma once

#include <QDialog>
#include <QPointer>

#include "platform/servicerequest.h"

class OutsideTextBrowser;
class QPushButton;
class QTimer;

// Asks the maker's service, shortly after opening, whether a newer version
// exists: shows its release notes with "立即更新" (which leads to the
// installer download), or says the program is up to date. A failed or empty
// reply closes the dialog with an error box. Deletes itself on close.
class UpDate : public QDialog
{
    Q_OBJECT
public:
    explicit UpDate(QWidget *parent = nullptr);
    ~UpDate() override;

    // The check request under way, if any (tests).
    ServiceRequest *pendingRequest() const { return checkRequest; }

public slots:
    void btn_sure_clicked1();
    void timerDone();
    void replyFinished(const ServiceReply &reply);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showUpToDate();

    QPushButton *updateButton = nullptr;
    QTimer *startTimer = nullptr;
    OutsideTextBrowser *messageView = nullptr;
    QPointer<ServiceRequest> checkRequest;
};
