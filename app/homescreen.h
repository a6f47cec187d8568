#pragma once
// The home screen: banner, the mock-test and practice entry buttons, the
// maker's notice line, the exam date with its countdown, full screen and
// Exit. Every home screen asks the maker's service for news once, as soon
// as it has been painted.
#include "ui/fullwindowscreen.h"
#include <QPointer>

#include "platform/servicerequest.h"

class QDateEdit;
class QLabel;
class QPushButton;
class myLabel;

class MainWindow : public FullWindowScreen
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Starts decoding the pictures of the first paint on a worker thread
    // (called once the application exists, before the home is built).
    static void startPictureDecoding();

    void initUI();
    void initHomeWidgets();
    // Copies or updates the candidate's record database before a list opens.
    // False, after a message box, when no list can open.
    bool provisionRecordDatabase();
    // Carries the candidate's records into a fresh copy of the shipped
    // database after an update; true when the new database is in place.
    static bool migrateRecordDatabase();

    // The check request still under way, if any (for tests and diagnostics).
    ServiceRequest *pendingCheckRequest() const { return checkRequest; }
    // True once the check reply (or its failure) has been handled.
    bool isCheckAnswered() const { return checkAnswered; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

public slots:
    void datechange();
    void test_clicked();
    void practice_clicked();
    void accept2();
    void replyFinished(const ServiceReply &reply);
    void fullscreen_clicked();
    void Exit_btn_clicked();
    // Maintenance of the shipped database, behind two hidden buttons.
    void jiemi_clicked();
    void jiami_clicked();

private:
    void stopCheckRequest();

    myLabel *noticeLabel = nullptr;
    QPointer<QDateEdit> examDateEdit;
    QLabel *daysLeftLabel = nullptr;
    QPushButton *fullScreenButton = nullptr;
    QPushButton *exitButton = nullptr;

    bool checkRequested = false;
    bool checkAnswered = false;
    QPointer<ServiceRequest> checkRequest;
};
