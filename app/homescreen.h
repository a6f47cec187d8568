#pragma once
// The home screen: banner, the mock-test and practice entry buttons, the
// maker's notice line, the exam date with its countdown, full screen and
// Exit. Every home screen asks the maker's service for news once, as soon
// as it has been painted.
#include "platform/servicerequest.h"
#include "ui/fullwindowscreen.h"

#include <QPointer>

#include <functional>

class QDateEdit;
class QLabel;
class QPushButton;
class QTimer;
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
    // Copies or updates the candidate's record database before a list
    // opens, on a worker thread: the home screen keeps painting, shows that
    // it is busy and takes no other entry meanwhile. Then runs `openList`,
    // or shows the message box when no list can open. False when nothing
    // was started (a preparation is already under way).
    bool provisionRecordDatabase(const std::function<void()> &openList);
    // Whether the records are being prepared for an entry.
    bool isPreparingRecords() const { return preparing; }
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
    void showBusy();
    void endBusy();
    void placeBusyLine();

    myLabel *noticeLabel = nullptr;
    QPointer<QDateEdit> examDateEdit;
    QLabel *daysLeftLabel = nullptr;
    QPushButton *fullScreenButton = nullptr;
    QPushButton *exitButton = nullptr;

    bool checkRequested = false;
    bool checkAnswered = false;
    QPointer<ServiceRequest> checkRequest;

    // While the records are prepared: the wait cursor at once, the busy
    // line after a moment, placed under the entry buttons.
    QPushButton *testButton = nullptr;
    QLabel *busyLabel = nullptr;
    QTimer *busyLineTimer = nullptr;
    bool preparing = false;
    bool waitCursorShown = false;
};
