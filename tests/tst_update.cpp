/*
 * Drives the update-check and download dialogs from the outside: each test sets up replies on a
 * local HTTP server, shows a dialog, presses its button and then checks texts, requests and files.
 * A download takes two steps, a POST to the check path whose XML reply carries the link, then a
 * GET of that link. Message boxes are answered by a DialogDriver, which has to be armed before the
 * action that opens the box. Links the program opens are read back from a recorder, and the
 * download folder is emptied before each test row. Data-only tests cover the size and time texts
 * and the rich text filter that cleans the release notes.
 */
#include <QScopeGuard>
#include <QtTest>

#include "app/startup.h"
#include "maintenance/downloaddialog.h"
#include "maintenance/updatedialog.h"
#include "mocktest/paperlist.h"
#include "platform/richtextfilter.h"
#include "platform/serviceclient.h"
#include "platform/servicesettings.h"
#include "store/appconfig.h"

#include "support/dialogdriver.h"
#include "support/filesizelimit.h"
#include "support/linkrecorder.h"
#include "support/localhttpserver.h"
#include "support/lookchecks.h"
#include "support/screentesthelpers.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>

#include <memory>

// Lets Mode travel through QVariant, which addColumn and QFETCH need for the "mode" column of
// downloadOutcome. The macro has to stand at global scope, so it comes before the unnamed
// namespace.
Q_DECLARE_METATYPE(LocalHttpServer::Mode)

namespace {

const QString kCheckPath = QStringLiteral("/zep/softcheck");
const QString kInstallerPath = QStringLiteral("/download/zelk-setup.exe");

// Builds the XML answer to a version check. The notes sit in CDATA, so markup in them arrives as
// text, while the version does not, so a version such as "<i>1.0.4</i>" becomes a nested element.
// The Windows link is whatever stands between the [windows] and [mac] marks.
QByteArray checkReply(const QString &version, const QString &windowsLink,
                      const QString &notes = QStringLiteral("修复了若干问题"))
{
    // The three-argument arg() fills all places in one pass, so a percent sign followed by a digit
    // inside the notes or the link is not taken for another place.
    return QStringLiteral(
               "<soft><tip><![CDATA[%1]]></tip><versionNo>%2</versionNo>"
               "<ptip><![CDATA[]]></ptip><ptipUrl><![CDATA[]]></ptipUrl>"
               "<versionUrl><![CDATA[[windows]%3[mac]http://127.0.0.1/mac.dmg]]></versionUrl></soft>")
        .arg(notes, version, windowsLink)
        .toUtf8();
}

// Gives 300 * 1024 = 307200 bytes, the number the "cut body" row expects to read in the failure
// box. Change the size here and that row must change too.
QByteArray installerBytes()
{
    QByteArray bytes;
    // The pattern repeats every 23 bytes, which shares no factor with power-of-two block sizes. A
    // lost or repeated block of 1024 bytes shifts the letters by 12 places, so comparing the
    // contents shows it.
    for (int i = 0; i < 300 * 1024; ++i)
        bytes += char('A' + i % 23);
    return bytes;
}

// Everything in the download folder (temporary files included).
QStringList downloadFolderEntries()
{
    // Without the Hidden flag, entryList() would leave out dot files, and a temporary file with
    // such a name would go unnoticed.
    return QDir(DownLoad::downloadFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

// QtTest runs the private slots in order of declaration and pairs each test with the slot of the
// same name ending in _data. init() and cleanup() run around every data row, not just around every
// test function.
class tst_update : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { env = std::make_unique<TestEnvironment>(); }
    void init();
    void cleanup();
    void cleanupTestCase() { env.reset(); }

    void sizeText_data();
    void sizeText();
    void timeText_data();
    void timeText();
    void tickTexts_data();
    void tickTexts();

    void checkOutcome_data();
    void checkOutcome();
    void paperListOpensUpdateCheck();
    void checkFailureClosesWithBox_data();
    void checkFailureClosesWithBox();
    void closedBeforeReplyShowsNothing();

    void downloadOutcome_data();
    void downloadOutcome();
    void completedDownloadIsKeptNeverRun_data();
    void completedDownloadIsKeptNeverRun();
    void closedMidTransferLeavesNothing();
    void downloadButtonReadable_data();
    void downloadButtonReadable();
    void doublePressDownloadsOnce();
    void unusableLinkSaysBusy_data();
    void unusableLinkSaysBusy();
    void checkFailureClosesDownload();

    void richTextKeepsSimpleInlineMarkup_data();
    void richTextKeepsSimpleInlineMarkup();
    void richTextNestedTablesBecomeShortPlainText();
    void richTextDeepNestingIsBounded();

private:
    // Shows a download dialog, presses its button and waits until the
    // transfer has ended (or `ms` passed).
    bool runDownload(DownLoad *dialog, int ms = 10000);

    // Lives for the whole run, from initTestCase() to cleanupTestCase(), while the server and the
    // link recorder below are made anew for each row. Request counts therefore start from zero in
    // every row.
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<LocalHttpServer> server;
    std::unique_ptr<LinkRecorder> links;
};

// Points the program at a fresh server and empties the download folder, so a row can check exact
// request counts and folder contents. If the QVERIFY here fails, QtTest skips the test function
// for that row.
void tst_update::init()
{
    server = std::make_unique<LocalHttpServer>();
    links = std::make_unique<LinkRecorder>();
    QVERIFY(ServiceSettings::setMakerServiceBase(server->baseUrl().toString()));
    QDir(DownLoad::downloadFolder()).removeRecursively();
}

void tst_update::cleanup()
{
    ServiceClient::setTimeoutOverrideMs(0);
    // Screens are closed while the server and the recorder still exist, so a dialog left open by a
    // failed check does not outlive what it talks to.
    closeEveryScreen();
    links.reset();
    server.reset();
}

// Returns true once the transfer has ended or the dialog is hidden or gone, and false after the
// timeout. It suits only links that lead to a second request: if the link is refused outright, the
// count stays at 1 and the wait runs out, which is why unusableLinkSaysBusy() presses the button
// itself.
bool tst_update::runDownload(DownLoad *dialog, int ms)
{
    dialog->show();
    auto *button = dialog->findChild<QPushButton *>(QStringLiteral("downloadButton"));
    QTest::mouseClick(button, Qt::LeftButton);
    // The dialog may be deleted during the wait. The pointer is tested first in the condition, so
    // neither the dialog nor its child button is touched after that.
    QPointer<DownLoad> alive(dialog);
    // Started (button disabled), then ended (enabled again) or gone.
    return QTest::qWaitFor(
        [&] {
            // The press alone does not disable the button, as doublePressDownloadsOnce() shows
            // with its second check request. Without the request count, the condition could hold
            // before anything was downloaded. Request one is the check, request two the file.
            return !alive || alive->isHidden()
                   || (!alive->isDownloading() && button->isEnabled() && server->requestCount() > 1);
        },
        ms);
}

// ---------------------------------------------------------------- texts

void tst_update::sizeText_data()
{
    // The two digits after the point are the leading digits of the remainder in bytes, not a
    // decimal fraction. 1029 leaves 5 and gives .05, 1536 leaves 512 and gives .51, and 1.5 MB
    // leaves 524288 and gives .52. Negative values keep their plain form down to -1023, and from
    // -1024 the text is empty.
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << "0.00";
    QTest::newRow("500") << qint64(500) << "500.00";
    QTest::newRow("1023") << qint64(1023) << "1023.00";
    QTest::newRow("1024") << qint64(1024) << "1.00KB";
    QTest::newRow("1029") << qint64(1029) << "1.05KB";
    QTest::newRow("1536") << qint64(1536) << "1.51KB";
    QTest::newRow("1.5 MB") << qint64((1 << 20) + (1 << 19)) << "1.52M";
    QTest::newRow("2^30") << (qint64(1) << 30) << "1.00T";
    QTest::newRow("-5") << qint64(-5) << "-5.00";
    QTest::newRow("-1023") << qint64(-1023) << "-1023.00";
    QTest::newRow("-1024") << qint64(-1024) << "";
    QTest::newRow("-2048") << qint64(-2048) << "";
}

void tst_update::sizeText()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(DownLoad::sizeText(bytes), text);
}

// Hours are not wrapped into days and may take more than two digits: 360000 / 3600 = 100 gives
// "100:00:00".
void tst_update::timeText_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << "00:00:00";
    QTest::newRow("59") << qint64(59) << "00:00:59";
    QTest::newRow("3725") << qint64(3725) << "01:02:05";
    QTest::newRow("360000") << qint64(360000) << "100:00:00";
}

void tst_update::timeText()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(DownLoad::timeText(seconds), text);
}

// The time left is the whole-number quotient of remaining bytes and delta, plus one. 1048576 /
// 102400 gives 10, so 11 seconds are shown, and with nothing remaining it still says 1. A zero
// delta or an unknown total (-1) gives "99:99:99" without the label in front.
void tst_update::tickTexts_data()
{
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("delta");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<QString>("time");
    QTest::newRow("no new bytes") << qint64(10) << qint64(100) << qint64(0) << "速度：0.00/s"
                                  << "99:99:99";
    QTest::newRow("11 s left") << qint64(1000) << qint64(1000 + 1048576) << qint64(102400)
                               << "速度：100.00KB/s"
                               << "时间：00:00:11";
    // The speed uses the same remainder digits as sizeText(): in the last row 5000 is 4 * 1024 +
    // 904, hence 4.90KB.
    QTest::newRow("last bytes") << qint64(100) << qint64(100) << qint64(100) << "速度：100.00/s"
                                << "时间：00:00:01";
    QTest::newRow("no total") << qint64(5000) << qint64(-1) << qint64(5000) << "速度：4.90KB/s"
                              << "99:99:99";
}

void tst_update::tickTexts()
{
    QFETCH(qint64, received);
    QFETCH(qint64, total);
    QFETCH(qint64, delta);
    QFETCH(QString, speed);
    QFETCH(QString, time);
    QCOMPARE(DownLoad::speedLabelText(delta), speed);
    QCOMPARE(DownLoad::timeLabelText(received, total, delta), time);
}

// ---------------------------------------------------------- update check

void tst_update::checkOutcome_data()
{
    // Rows are judged against the program's own 1.0.3. The rows for 10.00 and 9.9.9 pin that the
    // comparison does not go number by number: 10.00 is not offered although 10 is greater than 1.
    // Turning it into a numeric comparison would break that row.
    QTest::addColumn<QString>("latest");
    QTest::addColumn<bool>("newer");
    QTest::newRow("1.0.4") << "1.0.4" << true;
    QTest::newRow("1.0.3") << "1.0.3" << false;
    QTest::newRow("0.9.9") << "0.9.9" << false;
    QTest::newRow("10.00") << "10.00" << false;
    QTest::newRow("9.9.9") << "9.9.9" << true;
    QTest::newRow("empty version") << "" << false;
    QTest::newRow("markup version") << "<i>1.0.4</i>" << false;
}

// Follows one check from the waiting text to the result, and covers both the offer of a newer
// version and the "up to date" text. An empty or marked-up version must end in the second branch,
// with the update button hidden.
void tst_update::checkOutcome()
{
    QFETCH(QString, latest);
    QFETCH(bool, newer);
    server->setReply(kCheckPath, 200,
                     checkReply(latest, "http://127.0.0.1/s.exe",
                                "<table><tr><td>新题库</td></tr></table><b>更快</b>"));
    QPointer<UpDate> dialog = new UpDate(nullptr);
    dialog->show();
    auto *view = dialog->findChild<QTextBrowser *>(QStringLiteral("messageView"));
    auto *button = dialog->findChild<QPushButton *>(QStringLiteral("updateButton"));
    // Read straight after show(), before the event loop can deliver the reply, so the waiting text
    // is certain to be still there.
    QCOMPARE(view->toPlainText(), QStringLiteral("检测更新中，请稍等..."));
    QVERIFY(server->waitForRequests(1));
    QTRY_VERIFY(view->toPlainText() != QStringLiteral("检测更新中，请稍等..."));
    const RecordedRequest request = server->lastRequest();
    QCOMPARE(request.method, QByteArray("POST"));
    // The form fields are compared literally, the spelling "moudle" included, because they are
    // what goes over the wire. The version is sent without the leading V that
    // AppConfig::softVersion carries.
    QCOMPARE(request.formFields(),
             (FormEncoding::Fields{{"method", "check"}, {"softVersion", "1.0.3"}, {"moudle", "zelk"}}));
    QCOMPARE(AppConfig::softVersion, QStringLiteral("V1.0.3"));
    QCOMPARE(button->isVisible(), newer);
    if (newer) {
        QVERIFY(view->toPlainText().startsWith(
            QStringLiteral("软件更新提示：您当前的软件版本为V1.0.3，最新版本为") + latest));
        QVERIFY(view->toPlainText().contains(QStringLiteral("新题库")));
        // The notes were sent as a table with a bold part. Their words must arrive in the view,
        // but the table itself must have been taken out on the way.
        QVERIFY(!view->toHtml().contains(QStringLiteral("<table")));
        QCOMPARE(view->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    } else {
        QCOMPARE(view->toPlainText(), QStringLiteral("软件已是最新版！"));
        QCOMPARE(view->font().family(), QStringLiteral("Arial"));
        QCOMPARE(view->font().pointSize(), 32);
        QCOMPARE(view->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    }
    // Sent once per dialog: with the reply in, nothing is queued, under way
    // or timed to ask again.
    QVERIFY(requestsEnded());
    QVERIFY(settleQueuedEvents());
    QCOMPARE(server->requestCount(), 1);
    for (const QTimer *timer : dialog->findChildren<QTimer *>())
        QVERIFY2(!timer->isActive(), qPrintable(timer->objectName()));
    dialog->close();
}

// Opens the check from the paper list's own button. The reply names the running version, so the
// dialog ends on the "up to date" text and no download is offered.
void tst_update::paperListOpensUpdateCheck()
{
    server->setReply(kCheckPath, 200, checkReply("1.0.3", ""));
    // There is no record file here: the list says it could not read its
    // papers, and its tool bar works all the same.
    DialogDriver told;
    told.clickButton(QStringLiteral("btnOk"));
    QPointer<test_list> list = new test_list(nullptr);
    list->show();
    QTRY_VERIFY(told.hasHandled());
    auto *button = list->findChild<QPushButton *>(QStringLiteral("jcgxButton"));
    QVERIFY(button);
    DialogDriver driver;
    // The steps have to be handed over before the click, since click() does not return until the
    // modal dialog has closed. That is also why hasHandled() can be checked right after it without
    // waiting.
    driver.run([](QWidget *dialog) {
        // Runs modally until its answer is in, then closed by the candidate.
        QTRY_COMPARE(dialog->findChild<QTextBrowser *>(QStringLiteral("messageView"))->toPlainText(),
                     QStringLiteral("软件已是最新版！"));
        dialog->close();
    });
    button->click();
    QVERIFY(driver.hasHandled());
    QCOMPARE(driver.dialogClass(), QStringLiteral("UpDate"));
    QCOMPARE(driver.dialogTitle(), QStringLiteral("软件更新检测"));
    QCOMPARE(server->requestCount(), 1);
    QVERIFY(list->isVisible());
    list->close();
}

// The two rows separate a connection that fails from one that works but brings nothing usable;
// each has its own message.
void tst_update::checkFailureClosesWithBox_data()
{
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("message");
    QTest::newRow("refused port") << true << "网络连接失败，请重新连接网络后再试。";
    QTest::newRow("empty reply") << false << "服务器正忙，请稍后再试！";
}

void tst_update::checkFailureClosesWithBox()
{
    QFETCH(bool, refused);
    QFETCH(QString, message);
    server->setReply(kCheckPath, 200, QByteArray());
    // Closing the server after init() leaves the program pointed at a port where nobody listens
    // any more, so the connection is refused at once and no timeout has to run.
    if (refused)
        server->close();
    DialogDriver driver;
    driver.clickButton(QStringLiteral("btnOk"));
    QPointer<UpDate> dialog = new UpDate(nullptr);
    dialog->show();
    QTRY_VERIFY(driver.hasHandled());
    QVERIFY(driver.dialogText().endsWith(message));
    // The dialog is removed by a deferred delete, which may still be queued when the box is gone.
    // Letting the loop run once and then sending the DeferredDelete events makes the check of the
    // QPointer dependable.
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog);
}

// Closes the dialog while its request hangs. Both the dialog and its request must disappear, and
// no failure box may follow.
void tst_update::closedBeforeReplyShowsNothing()
{
    server->setMode(kCheckPath, LocalHttpServer::Mode::Stall);
    QPointer<UpDate> dialog = new UpDate(nullptr);
    dialog->show();
    QVERIFY(server->waitForRequests(1));
    QPointer<ServiceRequest> request = dialog->pendingRequest();
    QVERIFY(request);
    dialog->close();
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog);
    QTRY_VERIFY(!request);
    DialogDriver driver;
    // Armed as a trap: a box that did appear would be closed and counted, and would not block the
    // test. Since none is expected, the unused step is dropped at the end.
    driver.closeWindow();
    // The request is gone: once what it left queued has run, no box can come.
    QVERIFY(settleQueuedEvents());
    QVERIFY(!driver.hasHandled());
    driver.dropPendingSteps();
}

// -------------------------------------------------------------- download

void tst_update::downloadOutcome_data()
{
    QTest::addColumn<QString>("route"); // how the link reaches the installer
    QTest::addColumn<LocalHttpServer::Mode>("mode");
    QTest::addColumn<QByteArray>("length"); // a Content-Length of the server's own, or ""
    QTest::addColumn<bool>("fullDisk");
    QTest::addColumn<QString>("why"); // the failure box says it; "" = complete
    const auto reply = LocalHttpServer::Mode::Reply;
    // The complete rows have an empty "why", and downloadOutcome() takes its branch from that. The
    // announced 2147483648 bytes are exactly 2 GB, so the limit itself is already refused. That
    // row uses NoLength so that the header set by the test is the one the client sees.
    QTest::newRow("direct") << "direct" << reply << QByteArray() << false << "";
    QTest::newRow("no length") << "direct" << LocalHttpServer::Mode::NoLength << QByteArray() << false << "";
    QTest::newRow("redirect") << "redirect" << reply << QByteArray() << false << "";
    QTest::newRow("cut body") << "direct" << LocalHttpServer::Mode::Cut << QByteArray() << false
                              << "服务器声明的长度为 307200 字节。";
    QTest::newRow("redirect loop") << "loop" << reply << QByteArray() << false << "重定向的次数过多";
    QTest::newRow("redirect to file") << "file" << reply << QByteArray() << false << "不允许的位置";
    QTest::newRow("not found") << "missing" << reply << QByteArray() << false << "HTTP 404";
    QTest::newRow("2 GB announced") << "direct" << LocalHttpServer::Mode::NoLength << QByteArray("2147483648")
                                    << false << "服务器声明的文件长度（2147483648 字节）超过 2 GB";
    QTest::newRow("disk full") << "direct" << reply << QByteArray() << true << "磁盘可能已满";
}

// Runs a whole download for one route to the installer and checks either the kept file or the
// failure box. All routes are set up in every row; only the link put into the check reply differs.
void tst_update::downloadOutcome()
{
    QFETCH(QString, route);
    QFETCH(LocalHttpServer::Mode, mode);
    QFETCH(QByteArray, length);
    QFETCH(bool, fullDisk);
    QFETCH(QString, why);
    const bool complete = why.isEmpty();
    const QString base = server->baseUrl().toString();
    const QByteArray installer = installerBytes();
    server->setReply(kInstallerPath, 200, installer, "application/octet-stream");
    server->setMode(kInstallerPath, mode);
    if (!length.isEmpty())
        server->setReplyHeader(kInstallerPath, "Content-Length", length);
    // "/r1" takes two hops to reach the installer, "/loop" points at itself so that only the limit
    // on redirects can end it, and "/tofile" leads from HTTP to a local file, which must be
    // refused.
    server->setRedirect("/r1", "/r2");
    server->setRedirect("/r2", kInstallerPath.toUtf8());
    server->setRedirect("/loop", "/loop");
    server->setRedirect("/tofile", "file:///etc/passwd");
    const QHash<QString, QString> routes = {{"direct", base + kInstallerPath},
                                            {"redirect", base + "/r1"},
                                            {"loop", base + "/loop"},
                                            {"file", base + "/tofile"},
                                            {"missing", base + "/nothing.exe"}};
    server->setReply(kCheckPath, 200, checkReply("1.0.4", routes.value(route)));
    DialogDriver driver;
    // Declines the folder question, or closes the failure box.
    driver.clickButton(complete ? QStringLiteral("btnCancel") : QStringLiteral("btnOk"));
    QPointer<DownLoad> dialog = new DownLoad(nullptr);
    {
        // The installer's file may not grow past a third of its size.
        std::unique_ptr<FileSizeLimit> full;
        if (fullDisk) {
            // With 307200 bytes to write, the limit is 102400, so writing fails partway through
            // the body. The limit ends with the enclosing block, after the box has been answered,
            // and so does not reach the later checks or tests.
            full = std::make_unique<FileSizeLimit>(rlim_t(installer.size() / 3));
            QVERIFY(full->isActive());
        }
        QVERIFY(runDownload(dialog));
        QTRY_VERIFY(driver.hasHandled());
    }
    QVERIFY(!driver.hasFailed());
    const QString path = DownLoad::downloadFolder() + "/download.exe";
    if (complete) {
        QVERIFY(driver.dialogText().endsWith(DownLoad::completedQuestion(path)));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), installer);
        // Declined: the dialog is hidden, the file stays, nothing opened.
        QTRY_VERIFY(!dialog || dialog->isHidden());
        QVERIFY(links->links().isEmpty());
        // Exactly one entry means that the temporary file was renamed or removed and did not stay
        // beside the finished one.
        QCOMPARE(downloadFolderEntries(), QStringList{"download.exe"});
    } else {
        QVERIFY2(driver.dialogText().contains(QStringLiteral("下载失败："))
                     && driver.dialogText().contains(why),
                 qPrintable(driver.dialogText()));
        if (mode == LocalHttpServer::Mode::Cut)
            QVERIFY(driver.dialogText().contains(QStringLiteral("传输中断")));
        // The dialog stays for another try, with nothing half-written left.
        QVERIFY(dialog && dialog->isVisible());
        auto *button = dialog->findChild<QPushButton *>(QStringLiteral("downloadButton"));
        QVERIFY(button->isEnabled());
        QVERIFY2(downloadFolderEntries().isEmpty(), qPrintable(downloadFolderEntries().join(',')));
    }
    // In the complete branch the dialog may already have been deleted, so the pointer is tested
    // before the close.
    if (dialog)
        dialog->close();
}

void tst_update::completedDownloadIsKeptNeverRun_data()
{
    // Four ways to answer the question; only btnOk may open the folder, and leaving by Escape or
    // by the window's close button counts as declining.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("shown");
    QTest::newRow("confirmed") << "btnOk" << true;
    QTest::newRow("declined") << "btnCancel" << false;
    QTest::newRow("escape") << "escape" << false;
    QTest::newRow("window closed") << "close" << false;
}

// The question asks what 确定 does: show the installer's folder. Nothing
// downloaded is ever started.
void tst_update::completedDownloadIsKeptNeverRun()
{
    QFETCH(QString, answer);
    QFETCH(bool, shown);
    server->setReply(kInstallerPath, 200, installerBytes(), "application/octet-stream");
    server->setReply(kCheckPath, 200, checkReply("1.0.4", server->baseUrl().toString() + kInstallerPath));
    DialogDriver driver;
    // "escape" and "close" are not button names, so they are picked out first; any other answer is
    // used as the object name of the button to click.
    if (answer == "escape")
        driver.pressEscape();
    else if (answer == "close")
        driver.closeWindow();
    else
        driver.clickButton(answer);
    QPointer<DownLoad> dialog = new DownLoad(nullptr);
    QVERIFY(runDownload(dialog));
    QTRY_VERIFY(driver.isIdle());
    QVERIFY(!driver.hasFailed());
    QCOMPARE(driver.handledCount(), 1);
    const QString path = DownLoad::downloadFolder() + "/download.exe";
    QVERIFY(driver.dialogText().endsWith(DownLoad::completedQuestion(path)));
    QVERIFY(driver.dialogText().contains(QDir::toNativeSeparators(path)));
    QVERIFY(driver.dialogText().endsWith(QStringLiteral("是否打开安装程序所在的文件夹？")));
    QTRY_VERIFY(!dialog || dialog->isHidden());
    QVERIFY(QFile::exists(path));
    if (shown) {
        QCOMPARE(links->links().size(), 1);
        // What is opened must be the folder and not the installer inside it. The path is made
        // absolute because a file URL compared with the recorded one needs the full path.
        QCOMPARE(links->links().first(),
                 QUrl::fromLocalFile(QFileInfo(DownLoad::downloadFolder()).absoluteFilePath()));
    } else {
        QVERIFY(links->links().isEmpty());
    }
}

// Closes the dialog in the middle of a body that never ends, then checks that the dialog, the
// partial file and the connection are all gone and that no box was shown.
void tst_update::closedMidTransferLeavesNothing()
{
    server->setMode(kInstallerPath, LocalHttpServer::Mode::Endless);
    server->setReply(kCheckPath, 200, checkReply("1.0.4", server->baseUrl().toString() + kInstallerPath));
    QPointer<DownLoad> dialog = new DownLoad(nullptr);
    dialog->show();
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("downloadButton")), Qt::LeftButton);
    QTRY_VERIFY(dialog->isDownloading());
    // Waiting for more than 262144 streamed bytes makes sure that the body is really flowing, so
    // the close does not just hit the start of the request.
    QTRY_VERIFY(server->streamedBytes() > 256 * 1024);
    // Still under way: nothing carries the final name yet.
    QVERIFY(!QFile::exists(DownLoad::downloadFolder() + "/download.exe"));
    DialogDriver driver;
    driver.closeWindow();
    dialog->close();
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog);
    QVERIFY(downloadFolderEntries().isEmpty());
    // The transfer stopped with the dialog: the server cannot push on once
    // the connection is closed, and pushed little before it saw that.
    const qint64 streamed = server->streamedBytes();
    QVERIFY(requestsEnded());
    QTRY_COMPARE(server->openConnectionCount(), 0);
    // Data already on its way into socket buffers may still be counted after the close. The 4 MiB
    // allowance covers that, while a transfer that went on would run past it.
    QVERIFY(server->streamedBytes() - streamed < 4 * 1024 * 1024);
    QVERIFY(!driver.hasHandled());
}

void tst_update::downloadButtonReadable_data()
{
    QTest::addColumn<bool>("downloading");
    QTest::newRow("点击下载") << false;
    QTest::newRow("正在下载") << true;
}

// Under the program's style sheet the button's word is the dialog's state:
// while it is greyed out, "正在下载" must still read.
void tst_update::downloadButtonReadable()
{
    QFETCH(bool, downloading);
    Q_INIT_RESOURCE(resources);
    const QString previous = qApp->styleSheet();
    // QVERIFY and QCOMPARE leave the function on failure, so the old style sheet is put back by a
    // guard. Otherwise the application-wide sheet would carry over into later tests.
    const auto restore = qScopeGuard([&] { qApp->setStyleSheet(previous); });
    qApp->setStyleSheet(readFileLatin1(QStringLiteral(":/image/navy.css")));
    QVERIFY(!qApp->styleSheet().isEmpty());
    // The installer request gets no answer, which holds the dialog in its downloading state long
    // enough to take the picture.
    server->setMode(kInstallerPath, LocalHttpServer::Mode::Stall);
    server->setReply(kCheckPath, 200, checkReply("1.0.4", server->baseUrl().toString() + kInstallerPath));
    QPointer<DownLoad> dialog = new DownLoad(nullptr);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    auto *button = dialog->findChild<QPushButton *>(QStringLiteral("downloadButton"));
    if (downloading) {
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(dialog->isDownloading());
        QCOMPARE(button->text(), QStringLiteral("正在下载"));
    }
    QRect rect;
    const QImage image = grabWithRect(button, &rect);
    const QColor background = dominantColour(image, rect);
    // The picture is searched for the pixel that stands out most from the button's main colour.
    // Two pixels are cut off on each side so that a border cannot pass for readable text.
    const double strongest = strongestContrast(image, rect.adjusted(2, 2, -2, -2), background);
    dialog->close();
    QVERIFY2(strongest >= 3.0, qPrintable(QStringLiteral("%1 on %2").arg(strongest).arg(background.name())));
}

// Presses the button twice before any reply can arrive. Both presses send a check, but the two
// replies together may start only one transfer and lead to one finished file.
void tst_update::doublePressDownloadsOnce()
{
    server->setReply(kInstallerPath, 200, installerBytes(), "application/octet-stream");
    server->setReply(kCheckPath, 200, checkReply("1.0.4", server->baseUrl().toString() + kInstallerPath));
    DialogDriver driver;
    driver.clickButton(QStringLiteral("btnCancel"));
    QPointer<DownLoad> dialog = new DownLoad(nullptr);
    dialog->show();
    auto *button = dialog->findChild<QPushButton *>(QStringLiteral("downloadButton"));
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(driver.hasHandled());
    QTRY_VERIFY(!dialog || dialog->isHidden());
    int checks = 0;
    int downloads = 0;
    for (const RecordedRequest &request : server->requests()) {
        // Each comparison adds 1 or 0, so the loop counts the requests by path; requestCount()
        // alone could not tell checks from downloads.
        checks += request.path() == kCheckPath;
        downloads += request.path() == kInstallerPath;
    }
    QCOMPARE(checks, 2);
    QCOMPARE(downloads, 1);
    QCOMPARE(QFileInfo(DownLoad::downloadFolder() + "/download.exe").size(), qint64(installerBytes().size()));
}

// The first two links cannot be downloaded over HTTP at all. The third is well formed, so there it
// is the blocked folder that has to stop the download.
void tst_update::unusableLinkSaysBusy_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("blockFolder");
    QTest::newRow("empty link") << "" << false;
    QTest::newRow("file link") << "file:///etc/passwd" << false;
    QTest::newRow("unwritable folder") << "http://127.0.0.1:1/s.exe" << true;
}

// When a download cannot begin, the dialog stays open and its button returns to the starting text,
// ready for another try. This differs from a failed check, which closes the dialog.
void tst_update::unusableLinkSaysBusy()
{
    QFETCH(QString, link);
    QFETCH(bool, blockFolder);
    const QString folder = DownLoad::downloadFolder();
    if (blockFolder) {
        // A file where the folder should be: nothing can be written there.
        QDir().mkpath(QFileInfo(folder).absolutePath());
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    server->setReply(kCheckPath, 200, checkReply("1.0.4", link));
    DialogDriver driver;
    driver.clickButton(QStringLiteral("btnOk"));
    QPointer<DownLoad> dialog = new DownLoad(nullptr);
    dialog->show();
    auto *button = dialog->findChild<QPushButton *>(QStringLiteral("downloadButton"));
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(driver.hasHandled());
    QVERIFY(driver.dialogText().endsWith(QStringLiteral("服务器正忙，请稍后再试！")));
    QVERIFY(dialog);
    QVERIFY(button->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("点击下载"));
    QCOMPARE(server->requestCount(), 1);
    dialog->close();
    // init() clears the folder through QDir, which does not remove a plain file of that name. Left
    // in place, the blocker would spoil the downloads of later rows.
    if (blockFolder)
        QFile::remove(folder);
}

// The version check behind the download button fails here because the server is already closed.
// The dialog must show the network message and then go away by itself, as the update dialog does.
void tst_update::checkFailureClosesDownload()
{
    server->close();
    DialogDriver driver;
    driver.clickButton(QStringLiteral("btnOk"));
    QPointer<DownLoad> dialog = new DownLoad(nullptr);
    dialog->show();
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("downloadButton")), Qt::LeftButton);
    QTRY_VERIFY(driver.hasHandled());
    QVERIFY(driver.dialogText().endsWith(QStringLiteral("网络连接失败，请重新连接网络后再试。")));
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog);
}

// The limit counts visible characters, not tags. "<b>abcdef</b>" cut at 3 gives "<b>abc...</b>",
// with the dots inside the tag that is still open, and an entity such as "&amp;" counts as one. In
// the misnested row, closing the outer b closes the inner i first, and the late closing i is
// dropped.
void tst_update::richTextKeepsSimpleInlineMarkup_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "新版本上线" << 100 << "新版本上线";
    QTest::newRow("bold italic underline") << "<b>a</b><i>b</i><u>c</u>" << 100 << "<b>a</b><i>b</i><u>c</u>";
    QTest::newRow("upper case tags") << "<B>a</B><BR/>b" << 100 << "<b>a</b><br>b";
    QTest::newRow("font colour kept")
        << "<font color='red'>x</font>" << 100 << "<font color=\"red\">x</font>";
    QTest::newRow("hex colour") << "<font color=#00ff00 size=7>x</font>" << 100
                                << "<font color=\"#00ff00\">x</font>";
    QTest::newRow("odd colour dropped")
        << "<font color=\"url(javascript:x)\" face=a>x</font>" << 100 << "<font>x</font>";
    QTest::newRow("link text only") << "<a href=\"file:///etc\">点此</a>" << 100 << "点此";
    QTest::newRow("image dropped") << "a<img src=x onerror=alert(1)>b" << 100 << "ab";
    QTest::newRow("script text dropped") << "<script>alert('x')</script>ok<style>p{}</style>" << 100 << "ok";
    QTest::newRow("comment dropped") << "a<!-- <b> -->b" << 100 << "ab";
    QTest::newRow("paragraphs become breaks") << "<p>a</p><p>b</p>" << 100 << "a<br>b";
    QTest::newRow("table cells") << "<table><tr><td>a</td><td>b</td></tr></table>" << 100 << "a b ";
    QTest::newRow("bare specials escaped")
        << "a < b & c > \"d\"" << 100 << "a &lt; b &amp; c &gt; &quot;d&quot;";
    QTest::newRow("entities kept") << "&amp;&#20013;&lt;" << 100 << "&amp;&#20013;&lt;";
    QTest::newRow("unclosed tag closed") << "<b>x" << 100 << "<b>x</b>";
    QTest::newRow("stray close dropped") << "x</b></font>" << 100 << "x";
    QTest::newRow("misnested") << "<b><i>x</b>y</i>" << 100 << "<b><i>x</i></b>y";
    QTest::newRow("cut with dots") << "<b>abcdef</b>" << 3 << "<b>abc...</b>";
    QTest::newRow("exact length not cut") << "abc" << 3 << "abc";
    QTest::newRow("entity counts as one") << "&amp;&amp;&amp;&amp;" << 2 << "&amp;&amp;...";
    QTest::newRow("newlines become blanks") << "a\nb" << 100 << "a b";
    QTest::newRow("unfinished tag takes the rest") << "a <b" << 100 << "a ";
    QTest::newRow("empty") << "" << 100 << "";
}

void tst_update::richTextKeepsSimpleInlineMarkup()
{
    QFETCH(QString, html);
    QFETCH(int, limit);
    QFETCH(QString, expected);
    // Starts from the limits used for announcements and changes only the visible length, so each
    // row tests the other rules as the program applies them.
    RichTextFilter::Limits limits = RichTextFilter::announcement();
    limits.visibleChars = limit;
    QCOMPARE(RichTextFilter::filter(html, limits), expected);
}

// Each of the 200 levels adds two visible characters, 400 in all. The result must end in dots, so
// the text was cut, and its full length, markup included, must stay within six times the
// announcement limit.
void tst_update::richTextNestedTablesBecomeShortPlainText()
{
    QString html;
    for (int i = 0; i < 200; ++i)
        html += QStringLiteral("<table border=1><tr><td width=100%><div>公告");
    for (int i = 0; i < 200; ++i)
        html += QStringLiteral("</div></td></tr></table>");
    const QString filtered = RichTextFilter::filter(html, RichTextFilter::announcement());
    QVERIFY(!filtered.contains(QLatin1String("<table"), Qt::CaseInsensitive));
    QVERIFY(!filtered.contains(QLatin1String("<td"), Qt::CaseInsensitive));
    QVERIFY(filtered.startsWith(QString::fromUtf8("公告")));
    QVERIFY(filtered.endsWith(QLatin1String("...")));
    QVERIFY(filtered.size() < 6 * RichTextFilter::announcementChars);
}

// Opens 100 tags around a single letter. No more than maxDepth of them may be written out, each
// kept b must get its closing tag, and the letter must survive even though it sits deeper than the
// limit.
void tst_update::richTextDeepNestingIsBounded()
{
    const QString html = QString(QStringLiteral("<b><i>")).repeated(50) + QStringLiteral("x");
    RichTextFilter::Limits limits = RichTextFilter::announcement();
    limits.visibleChars = 100;
    const QString filtered = RichTextFilter::filter(html, limits);
    QCOMPARE(filtered.count(QLatin1String("<b>")) + filtered.count(QLatin1String("<i>")),
             RichTextFilter::maxDepth);
    QCOMPARE(filtered.count(QLatin1String("</b>")), filtered.count(QLatin1String("<b>")));
    QVERIFY(filtered.contains(QLatin1Char('x')));
}

// The macro supplies main() with the application object that the widgets need. Because the
// Q_OBJECT class is defined in this .cpp, its moc output has to be included after it, or the build
// would lack the class's meta-object.
QTEST_MAIN(tst_update)
#include "tst_update.moc"
