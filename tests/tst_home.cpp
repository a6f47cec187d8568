/*
 * Drives the home screen and the parts it relies on (geometry, exam date, version check, notice
 * clicks, record preparation) through a real window, a local HTTP server and temporary folders.
 * One environment, server and link recorder serve the whole run, while init gives each test a new
 * install folder, empty links and a plain default reply. Table tests check the pure rules first,
 * and later tests build a MainWindow and look up its children by object name. The program's state
 * is static (AppConfig, UiState, ExamSession), so a test that changes what init does not reset
 * must put it back itself. Dialog drivers, captures and locks have to be in place before the
 * action they observe, because that action may block or finish at once.
 */
#include "app/homescreen.h"
#include "mocktest/paperlist.h"
#include "platform/instancelock.h"
#include "platform/recordfolderlock.h"
#include "platform/richtextfilter.h"
#include "platform/serviceclient.h"
#include "platform/servicesettings.h"
#include "practice/practicelist.h"
#include "rules/checkreply.h"
#include "rules/examdate.h"
#include "rules/homegeometry.h"
#include "store/appconfig.h"
#include "store/essaydraftkeeper.h"
#include "store/examsession.h"
#include "store/recorddatabaseerror.h"
#include "store/recordpreparation.h"
#include "ui/desktoplinks.h"
#include "ui/noticelabel.h"
#include "ui/uistate.h"

#include "support/debugcapture.h"
#include "support/dialogdriver.h"
#include "support/fixturebuilder.h"
#include "support/linkrecorder.h"
#include "support/localhttpserver.h"
#include "support/processrecords.h"
#include "support/screentesthelpers.h"
#include "support/stalleddisk.h"
#include "support/stallwatch.h"
#include "support/testenvironment.h"

#include <QDateEdit>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <sys/stat.h>

namespace {

// Builds a service reply with the markers that CheckReply looks for. The parameter order differs
// from the order in the text: the notes come last here but fill %1. All five values go in through
// one arg() call, so a value that itself holds something like %2 is not replaced a second time.
// The Windows link sits between [windows] and [mac], followed by a fixed second link.
QByteArray checkReplyBody(const QString &version, const QString &announcement,
                          const QString &announcementLink, const QString &windowsLink,
                          const QString &notes = QStringLiteral("修复了若干问题"))
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soft>"
                          "<tip><![CDATA[%1]]></tip><versionNo>%2</versionNo>"
                          "<ptip><![CDATA[%3]]></ptip><ptipUrl><![CDATA[%4]]></ptipUrl>"
                          "<versionUrl><![CDATA[[windows]%5[mac]http://127.0.0.1/mac.dmg]]></versionUrl>"
                          "</soft>")
        .arg(notes, version, announcement, announcementLink, windowsLink)
        .toUtf8();
}

// Gives back a marker text when the file cannot be opened, so a comparison can tell a missing file
// from an empty one and the failure message shows which it was.
QString readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    return QString::fromUtf8(file.readAll());
}

// True when the file opened and took the full length of the data. The old content is cut first, so
// a shorter text leaves no tail of a longer one. The file is closed on return, and a screen built
// next reads the complete content.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

} // namespace

// Qt Test runs the private slots in the order they stand. A slot whose name ends in _data fills
// the table for the slot of the same name, which then runs once per row, with init before and
// cleanup after each row.
class tst_home : public QObject
{
    Q_OBJECT

private:
    // These three are made in initTestCase and live until cleanupTestCase. The server's address is
    // handed to ServiceSettings, so the server has to outlive the screens that send requests to
    // it.
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<LocalHttpServer> server;
    std::unique_ptr<LinkRecorder> links;
    // Raised before use, so the folders are named install1, install2 and so on, and no row meets a
    // date file left by an earlier one.
    int folderCount = 0;

    // A home screen whose check request has been answered.
    MainWindow *answeredHome()
    {
        // Has no parent and deletes itself when closed (homeScreenWidgets checks the attribute).
        // Callers therefore close it rather than delete it, and hold it in a QPointer that turns
        // null by itself.
        auto *home = new MainWindow(nullptr);
        // The request goes out once the screen has been painted.
        if (!QTest::qWaitFor([&] { return home->isCheckAnswered(); }, 10000))
            qWarning("check reply did not arrive");
        // The screen is returned even if the wait ran out, since a function with a return value
        // cannot use QVERIFY. The warning then stands in the log just before the caller's own
        // check fails.
        return home;
    }
    myLabel *notice(MainWindow *home) { return home->findChild<myLabel *>(QStringLiteral("noticeLabel")); }
    void freshInstallFolder()
    {
        // Just the install folder changes per test. The record database and the shipped bank stay
        // where initTestCase put them, which is why tests of a first entry remove the record files
        // themselves.
        AppConfig::appDir = env->makeFolder(QStringLiteral("install%1").arg(++folderCount));
    }
    // Closes what is visible and then carries out the pending deletions, so a screen from one test
    // cannot be found among the top-level widgets of the next.
    void closeAllScreens()
    {
        // A copy of the list is walked, because closing a window can change the application's own
        // list.
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *w : windows) {
            if (w->isVisible())
                w->close();
        }
        QTest::qWait(0);
        // Screens that delete themselves on closing do so through a posted event. Sending those
        // events here makes the screens go now instead of at some later turn of the loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A first entry (no records yet) whose record folder `other` holds: the
    // preparation waits on the lock until the holder lets go.
    void holdFirstEntry(std::unique_ptr<InstanceLock> *other)
    {
        closeAllScreens();
        // With both the record file and its version marker gone, the next entry has to make the
        // records anew, and that is the work which waits for the folder.
        QFile::remove(AppConfig::recordDbPath);
        QFile::remove(AppConfig::versionMarkerPath());
        // The shipped bank is shared by the tests and is rebuilt only if it does not open with the
        // pass phrase. One paper is enough for the lists to open.
        if (!FixtureBuilder::canOpen(AppConfig::shippedDbPath, env->passPhrase())) {
            QFile::remove(AppConfig::shippedDbPath);
            FixtureBuilder bank(AppConfig::shippedDbPath, env->passPhrase());
            bank.addPaper();
            QVERIFY(bank.ok());
        }
        // The folder must exist before it can be locked, and after the removals above nothing
        // promises that an earlier test has made it.
        QVERIFY(QDir().mkpath(AppConfig::recordFolder()));
        // Two minutes is well beyond the 30 seconds the callers wait. When their wait succeeds, it
        // is because the lock was released and not because the preparation gave up waiting.
        RecordFolderLock::setWaitOverrideMs(120000);
        *other = std::make_unique<InstanceLock>();
        QCOMPARE((*other)->tryLockFolder(AppConfig::recordFolder()), InstanceLock::Result::Taken);
    }

private slots:
    void initTestCase()
    {
        // Registers the compiled-in resources by hand, which Qt needs when they are linked in from
        // a static library. The button pictures under :/image are read from them.
        Q_INIT_RESOURCE(resources);
        env = std::make_unique<TestEnvironment>();
        QVERIFY(env->isValid());
        // The folders are assigned before setDatabasePaths() and the pass phrase right after it,
        // all ahead of the first test, so no screen is built on paths outside the test
        // environment.
        AppConfig::appDataDir = env->appDataFolder();
        AppConfig::appDir = env->workFolder();
        AppConfig::setDatabasePaths();
        AppConfig::dbPassPhrase = env->passPhrase();
        server = std::make_unique<LocalHttpServer>();
        QVERIFY(server->isListening());
        // From here on a check request goes to the local server. init does not repeat this, so a
        // test that clears the address has to set it again.
        QVERIFY(ServiceSettings::setMakerServiceBase(server->baseUrl().toString()));
        links = std::make_unique<LinkRecorder>();
    }
    // Runs before each test and each table row. The server keeps its modes, replies and request
    // list between rows, and the links are static, so all of them are brought back to a known
    // start.
    void init()
    {
        resetProcessRecords();
        freshInstallFolder();
        server->clearRequests();
        server->setDefaultMode(LocalHttpServer::Mode::Reply);
        server->setMode(QStringLiteral("/zep/softcheck"), LocalHttpServer::Mode::Reply);
        // The default answer is status 200 with an empty body, which shows no notice. Tests that
        // are not about the notice can build a home screen without setting up a reply.
        server->setReply(QStringLiteral("/zep/softcheck"), 200, QByteArray());
        links->clear();
        AppConfig::noticeUrl.clear();
        AppConfig::downloadUrl.clear();
        UiState::fullScreen = false;
    }
    // Also runs after a failed test, so it has to cope with held records and open windows. The
    // wait is shortened first, then the preparation is allowed to end, and the windows close last
    // because a finished preparation can still open a list.
    void cleanup()
    {
        // A test that failed while the records were held lets the work end.
        RecordFolderLock::setWaitOverrideMs(0);
        RecordPreparation::waitForEnd();
        // Keeps the event loop turning until the preparation is reported as over. If it stays
        // running the check fails here rather than letting the work reach into the next test.
        QTRY_VERIFY(!RecordPreparation::isRunning());
        closeAllScreens();
    }
    // Lets go in the reverse order of creation: the recorder, then the server, and the environment
    // with its folders at the end.
    void cleanupTestCase()
    {
        links.reset();
        server.reset();
        env.reset();
    }

    // ---- geometry -------------------------------------------------------

    void entryButtonSide_data()
    {
        // The first row uses the smallest size the window allows, 800x600. The two capped rows
        // differ widely in size and shape yet both expect 1024, which shows a fixed upper limit
        // and not a share of the screen.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("side");
        QTest::newRow("800x600") << 800 << 600 << 250;
        QTest::newRow("1920x1056") << 1920 << 1056 << 550;
        QTest::newRow("1366x738") << 1366 << 738 << 384;
        QTest::newRow("2560x1440") << 2560 << 1440 << 749;
        QTest::newRow("2348x2200 capped") << 2348 << 2200 << 1024;
        QTest::newRow("5000x3000 capped") << 5000 << 3000 << 1024;
    }
    void entryButtonSide()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, side);
        QCOMPARE(HomeGeometry::entryButtonSide(width, height), side);
    }

    // The picture decoded for a button is the stored one nearest its size,
    // never smaller (up to the largest), and it exists at that size.
    void entryPictureSide_data()
    {
        // The rows imply three stored sizes: 250, 384 and 550. A side of 251 no longer fits the
        // 250 picture and takes 384, 500 goes up to 550, and 1024 also gets 550 because nothing
        // larger is stored, so that picture is enlarged on screen.
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("picture");
        QTest::newRow("800x600") << 250 << 250;
        QTest::newRow("just over") << 251 << 384;
        QTest::newRow("1366x738") << 384 << 384;
        QTest::newRow("1920x1056") << 550 << 550;
        QTest::newRow("between") << 500 << 550;
        QTest::newRow("capped side") << 1024 << 550;
        QTest::newRow("tiny") << 1 << 250;
    }
    void entryPictureSide()
    {
        QFETCH(int, side);
        QFETCH(int, picture);
        QCOMPARE(HomeGeometry::entryPictureSide(side), picture);
        // Both buttons need a file at the chosen size. A missing resource loads as a null image of
        // size 0x0, so the size check catches an absent picture as well as one of the wrong
        // dimensions.
        for (const char *name : {"exam_button", "quorin_button"}) {
            const QImage image(QStringLiteral(":/image/%1_%2.png").arg(QLatin1String(name)).arg(picture));
            QCOMPARE(image.size(), QSize(picture, picture));
        }
    }

    void cornerGeometry()
    {
        // Outside full screen the 24 is taken off the height, 1080 - 24 = 1056; in full screen the
        // whole 1080 can be used.
        QCOMPARE(HomeGeometry::usableScreenHeight(1080, 24, false), 1056);
        QCOMPARE(HomeGeometry::usableScreenHeight(1080, 24, true), 1080);
        // Positions are counted from the right edge. At 1920 the full screen button covers x 1774
        // to 1806 and the exit button starts at 1832, which leaves 26 between them. Both are
        // centred on y = 50 (34 + 16 and 26 + 24) although their heights differ.
        QCOMPARE(HomeGeometry::fullScreenButtonRect(1920), QRect(1774, 34, 32, 32));
        QCOMPARE(HomeGeometry::exitButtonRect(1920), QRect(1832, 26, 72, 48));
        // The buttons stand one below the other, 100 in from the right edge: 1366 - 100 = 1266.
        // The upper one ends at 7 + 40 = 47 and the lower one begins at 54, so a gap of 7 remains.
        QCOMPARE(HomeGeometry::encryptButtonRect(1366), QRect(1266, 7, 80, 40));
        QCOMPARE(HomeGeometry::decryptButtonRect(1366), QRect(1266, 54, 80, 40));
        // Nothing in the top-right corner overlaps.
        QVERIFY(!HomeGeometry::fullScreenButtonRect(1366).intersects(HomeGeometry::exitButtonRect(1366)));
    }

    // ---- exam date --------------------------------------------------------

    void parseDateText_data()
    {
        // The rule behind the rows is that a valid line replaces the date found so far and an
        // invalid line leaves it alone, starting from the fallback. "2027-03-15\nsoon" therefore
        // keeps March 15, and a text without one valid line ends with the fallback.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected");
        // Has to be the same date that parseDateText passes as its fallback, because the rows
        // compare against it.
        const QDate fallback(2020, 1, 1);
        QTest::newRow("empty") << "" << fallback;
        QTest::newRow("one date") << "2027-03-15" << QDate(2027, 3, 15);
        QTest::newRow("two lines, last wins") << "2027-03-15\n2027-04-20" << QDate(2027, 4, 20);
        QTest::newRow("garbage line") << "next spring" << fallback;
        QTest::newRow("garbage after a date") << "2027-03-15\nsoon" << QDate(2027, 3, 15);
        // The form is right but the day does not exist, so the date is refused and not moved on to
        // March 2.
        QTest::newRow("impossible day") << "2027-02-30" << fallback;
        QTest::newRow("other format") << "15.03.2027" << fallback;
        QTest::newRow("windows line end") << "2027-03-15\r\n" << QDate(2027, 3, 15);
    }
    void parseDateText()
    {
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        QCOMPARE(ExamDate::parse(text, QDate(2020, 1, 1)), expected);
    }

    // A date in the past counts as 0 days, the same as today, so the screen does not show a
    // negative number.
    void daysLeft_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("days");
        QTest::newRow("last year") << -365 << 0;
        QTest::newRow("yesterday") << -1 << 0;
        QTest::newRow("today") << 0 << 0;
        QTest::newRow("tomorrow") << 1 << 1;
        QTest::newRow("in 100 days") << 100 << 100;
    }
    void daysLeft()
    {
        QFETCH(int, offset);
        QFETCH(int, days);
        // A fixed day keeps the result independent of the clock. It lies close to the end of a
        // year on purpose of the count: 100 days later is 2027-03-24, so the difference has to run
        // across the year change.
        const QDate today(2026, 12, 14);
        QCOMPARE(ExamDate::daysLeft(today, today.addDays(offset)), days);
    }

    void homeShowsStoredDate_data()
    {
        QTest::addColumn<QByteArray>("content"); // "<none>" for no file
        QTest::addColumn<int>("offset");         // expected date, days from today
        QTest::addColumn<int>("days");
        // The home screen compares with the real current date, so the rows are built from it too
        // and store offsets instead of fixed dates.
        const QDate today = QDate::currentDate();
        auto line = [&](int d) { return today.addDays(d).toString(QStringLiteral("yyyy-MM-dd")).toLatin1(); };
        QTest::newRow("no file") << QByteArray("<none>") << 0 << 0;
        QTest::newRow("tomorrow") << line(1) << 1 << 1;
        QTest::newRow("yesterday") << line(-1) << -1 << 0;
        QTest::newRow("two lines") << (line(10) + "\n" + line(20)) << 20 << 20;
        // The bytes are not valid UTF-8. The screen must fall back to today without an error and,
        // as checked below, leave the bytes in the file untouched.
        QTest::newRow("garbage") << QByteArray("\xff\xfe garbage") << 0 << 0;
    }
    void homeShowsStoredDate()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, offset);
        QFETCH(int, days);
        const QString path = ExamDate::filePath(AppConfig::appDir);
        if (content != "<none>") {
            QDir().mkpath(AppConfig::appDir + QStringLiteral("/date"));
            QVERIFY(writeFile(path, content));
        }
        // Has to exist before the screen is built, since the date file is read and the message
        // logged inside the constructor.
        DebugCapture capture;
        QPointer<MainWindow> home = new MainWindow(nullptr);
        // Checks both directions: the message appears when there is no file and stays away when
        // there is one, even if that file holds garbage.
        QCOMPARE(capture.contains(QStringLiteral("Can't open the file!")), content == "<none>");
        auto *edit = home->findChild<QDateEdit *>(QStringLiteral("examDateEdit"));
        QVERIFY(edit);
        QCOMPARE(edit->date(), QDate::currentDate().addDays(offset));
        auto *count = home->findChild<QLabel *>(QStringLiteral("daysLeftLabel"));
        // The label's text is rich text, so the comparison includes the colour markup around the
        // number. A change of the markup breaks these checks although the number is right.
        QCOMPARE(count->text(), QStringLiteral("<font color = yellow>%1</font>").arg(days));
        // Loading did not write the file back.
        QCOMPARE(QFile::exists(path), content != "<none>");
        if (content != "<none>") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Compared as raw bytes. A screen that wrote back the date it understood would turn
            // two lines into one and garbage into today's date.
            QCOMPARE(file.readAll(), content);
        }
        home->close();
    }

    // Without an install folder the date lives only on screen: nothing is
    // made at the root of the disk or in the working folder.
    void noInstallFolderWritesNoDate()
    {
        // An empty temporary folder becomes the working folder, so a date written to a relative
        // path by mistake would show up in it as an entry.
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(work.path()));
        AppConfig::appDir.clear();
        QVERIFY(ExamDate::filePath(QString()).isEmpty());
        QVERIFY(!ExamDate::write(QString(), QDate::currentDate()));
        // The machine may have a /date of its own. Its presence is noted beforehand and compared
        // afterwards, so the test asks whether something changed and not whether the path is free.
        const bool rootHadDate = QFileInfo::exists(QStringLiteral("/date"));
        {
            QPointer<MainWindow> home = new MainWindow(nullptr);
            auto *edit = home->findChild<QDateEdit *>(QStringLiteral("examDateEdit"));
            QVERIFY(edit);
            // The count has to follow the edit although the date cannot be stored: the label
            // depends on the field and not on a successful write.
            edit->setDate(QDate::currentDate().addDays(7));
            QCOMPARE(home->findChild<QLabel *>(QStringLiteral("daysLeftLabel"))->text(),
                     QStringLiteral("<font color = yellow>7</font>"));
            home->close();
        }
        // The old working folder comes back before the temporary one is removed at the end of this
        // function; otherwise later tests would run in a folder that is gone.
        QVERIFY(QDir::setCurrent(previous));
        QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        QCOMPARE(QFileInfo::exists(QStringLiteral("/date")), rootHadDate);
    }

    void editingDateWritesFile()
    {
        // The test makes no date folder itself, so the first edit has to create it along with the
        // file.
        QPointer<MainWindow> home = new MainWindow(nullptr);
        auto *edit = home->findChild<QDateEdit *>(QStringLiteral("examDateEdit"));
        const QDate target = QDate::currentDate().addDays(42);
        edit->setDate(target);
        // Read directly after setDate(), with no wait: the write happens within the change of the
        // date and not on a later turn of the event loop.
        QCOMPARE(readFile(ExamDate::filePath(AppConfig::appDir)),
                 target.toString(QStringLiteral("yyyy-MM-dd")));
        QCOMPARE(home->findChild<QLabel *>(QStringLiteral("daysLeftLabel"))->text(),
                 QStringLiteral("<font color = yellow>42</font>"));
        // A day in the past is accepted by the field, and the count stops at 0.
        edit->setDate(QDate::currentDate().addDays(-3));
        QCOMPARE(home->findChild<QLabel *>(QStringLiteral("daysLeftLabel"))->text(),
                 QStringLiteral("<font color = yellow>0</font>"));
        home->close();
    }

    // The keys column also sets which section of the field is current when the wheel turns. The
    // after column then shows, with one more key press, that the wheel did not move that section
    // either.
    void wheelKeepsExamDate_data()
    {
        // How the candidate used the field before the wheel: not at all,
        // typed a year into it, or stepped its year with the up key.
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("date");  // what the field then holds
        QTest::addColumn<QString>("after"); // after one more up key, the wheel turned
        // An empty after column means that the field has no focus in this row, so the key press at
        // the end is left out.
        QTest::newRow("not used") << QString() << "2027-03-20" << QString();
        // Four digits fill the year and move on to the month.
        QTest::newRow("typed into") << "2028"
                                    << "2028-03-20"
                                    << "2028-04-20";
        QTest::newRow("stepped with its arrow key") << "<up>"
                                                    << "2028-03-20"
                                                    << "2029-03-20";
    }
    // The wheel turned over the exam date, focused or not, leaves the date,
    // the stored file and the count of days alone; typing and the arrow keys
    // still change it.
    void wheelKeepsExamDate()
    {
        QFETCH(QString, keys);
        QFETCH(QString, date);
        QFETCH(QString, after);
        const QString path = ExamDate::filePath(AppConfig::appDir);
        QDir().mkpath(AppConfig::appDir + QStringLiteral("/date"));
        // A fixed date is enough here, because the test compares the count of days with itself
        // before and after the wheel and not with a number.
        QVERIFY(writeFile(path, "2027-03-20"));
        QPointer<MainWindow> home = new MainWindow(nullptr);
        // Key presses go to the focus widget, and there is none unless the window is active.
        // Without this wait the rows with keys would depend on timing.
        QApplication::setActiveWindow(home);
        QVERIFY(QTest::qWaitForWindowActive(home));
        auto *edit = home->findChild<QDateEdit *>(QStringLiteral("examDateEdit"));
        auto *count = home->findChild<QLabel *>(QStringLiteral("daysLeftLabel"));
        QVERIFY(edit && count);
        if (!keys.isEmpty()) {
            edit->setFocus(Qt::TabFocusReason); // the year is the section Tab lands on
            // "<up>" is a word of this table for one press of the up key; other texts are typed
            // character by character.
            if (keys == QLatin1String("<up>"))
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
            else
                QTest::keyClicks(QApplication::focusWidget(), keys);
        }
        const QDate held = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(edit->date(), held);
        QTRY_COMPARE(readFile(path), date);
        const QString days = count->text();
        // Remembered so that the check below works both ways: the wheel must not give the field
        // focus in the unused row nor take it away in the others.
        const bool focused = edit->hasFocus();

        // Turned twice, so that a first turn which merely gives the field focus cannot hide a
        // second one that changes the date.
        turnWheel(edit);
        turnWheel(edit);

        QCOMPARE(edit->date(), held);
        QCOMPARE(readFile(path), date);
        QCOMPARE(count->text(), days);
        QCOMPARE(edit->hasFocus(), focused);
        // Shows that the keys still work and which section they act on. After typing 2028 the
        // month is current, so up gives 2028-04-20; after stepping the year it still is, so up
        // gives 2029-03-20.
        if (!after.isEmpty()) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
            QCOMPARE(edit->date(), QDate::fromString(after, QStringLiteral("yyyy-MM-dd")));
            QCOMPARE(readFile(path), after);
        }
        home->close();
    }

    // Whatever sits at date/date.txt, the home screen opens at once with
    // today, reads no more than a few bytes and writes into nothing but a
    // regular file.
    void hostileDateFile_data()
    {
        QTest::addColumn<QString>("kind");
        // False is expected for the large files too, although their first line is a valid date:
        // they are turned down before their content counts.
        QTest::addColumn<bool>("opened"); // read as a date file (no "Can't open the file!")
        QTest::newRow("link to /dev/zero") << "zero" << false;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("named pipe") << "fifo" << false;
        QTest::newRow("100 MB file") << "huge" << false;
        QTest::newRow("700 MB file") << "huger" << false;
        QTest::newRow("garbage first line") << "garbage" << true;
    }
    void hostileDateFile()
    {
        QFETCH(QString, kind);
        QFETCH(bool, opened);
        const QString path = ExamDate::filePath(AppConfig::appDir);
        QVERIFY(QDir().mkpath(AppConfig::appDir + QStringLiteral("/date")));
        if (kind == "zero") {
            // Reading from this device gives zeros without end and without a line break, so a
            // reader that waits for the end of the file or of the line would not come back.
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == "fifo") {
            // Opening a named pipe blocks until the other end is opened as well. The path goes
            // through encodeName() because mkfifo takes the bytes of the file system and not a
            // QString.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == "huge" || kind == "huger") {
            // Sparse: a date followed by nothing but zeros.
            QVERIFY(writeFile(path, "2031-01-01\n"));
            // The multiplication is done in 64 bits, and 100 gives 104857600 bytes. Growing a file
            // this way leaves a hole that takes hardly any disk space where the file system
            // supports it.
            QVERIFY(QFile::resize(path, (kind == "huge" ? 100 : 700) * qint64(1024 * 1024)));
        } else {
            // The line contains something close to a date, but with other text around it. It has
            // to be refused as a whole, with no attempt to pick 2031-01-01 out of it.
            QVERIFY(writeFile(path, QByteArray("\xff\xfe not a date 2031-01-01x\n") + QByteArray(100, '#')));
        }
        // Measured just before the screen is built. The limit of 64 MB further down lies below the
        // smaller of the two large files, so reading either one whole would go over it.
        const double residentBefore = StallWatch::residentMegabytes();
        DebugCapture capture;
        QPointer<MainWindow> home = new MainWindow(nullptr);
        QVERIFY(home);
        QCOMPARE(capture.contains(QStringLiteral("Can't open the file!")), !opened);
        auto *edit = home->findChild<QDateEdit *>(QStringLiteral("examDateEdit"));
        QCOMPARE(edit->date(), QDate::currentDate());
        QCOMPARE(home->findChild<QLabel *>(QStringLiteral("daysLeftLabel"))->text(),
                 QStringLiteral("<font color = yellow>0</font>"));
        QVERIFY(StallWatch::residentMegabytes() - residentBefore < 64);

        // A new date goes into a regular file only: never into the device or
        // the pipe (whose open would wait for a reader).
        edit->setDate(QDate::currentDate().addDays(3));
        QCOMPARE(home->findChild<QLabel *>(QStringLiteral("daysLeftLabel"))->text(),
                 QStringLiteral("<font color = yellow>3</font>"));
        // What lies at the path must still be of the same kind after the edit. For the large and
        // the garbage file the whole content must equal the new date, which shows that the old
        // content was replaced and not written over in part.
        const QFileInfo after(path);
        if (kind == "folder")
            QVERIFY(after.isDir());
        else if (kind == "zero")
            QVERIFY(after.isSymLink() && after.symLinkTarget() == QStringLiteral("/dev/zero"));
        else if (kind == "fifo")
            QVERIFY(!after.isFile() && after.exists());
        else
            QCOMPARE(readFile(path), QDate::currentDate().addDays(3).toString(QStringLiteral("yyyy-MM-dd")));
        home->close();
        // Removes a link, a pipe or a plain file; a link goes without touching its target. A
        // folder is not removed by this call and is left to the next line. In that order the
        // recursive removal does not meet the link.
        QFile::remove(path);
        QDir(path).removeRecursively();
    }

    void unwritableDateStillCounts()
    {
        // "date" is a file here, so date/date.txt cannot be written.
        QVERIFY(writeFile(AppConfig::appDir + QStringLiteral("/date"), "x"));
        QPointer<MainWindow> home = new MainWindow(nullptr);
        // Starts after the screen was built, so the message about the missing file at loading is
        // not in it and the one found below comes from the write.
        DebugCapture capture;
        auto *edit = home->findChild<QDateEdit *>(QStringLiteral("examDateEdit"));
        edit->setDate(QDate::currentDate().addDays(5));
        QVERIFY(capture.contains(QStringLiteral("can't open")));
        QCOMPARE(home->findChild<QLabel *>(QStringLiteral("daysLeftLabel"))->text(),
                 QStringLiteral("<font color = yellow>5</font>"));
        home->close();
    }

    // ---- check reply -------------------------------------------------------

    void versionOrder_data()
    {
        // The expected order is not a comparison of numbers part by part: 10.00 counts as older
        // than V1.0.3, while 9.9.9 counts as newer. Texts that are not a version, such as "</ver"
        // or "1.0.x", are not newer, so a broken reply does not announce an update.
        QTest::addColumn<QString>("remote");
        QTest::addColumn<bool>("newer");
        QTest::newRow("1.0.4") << "1.0.4" << true;
        QTest::newRow("1.0.3 equal") << "1.0.3" << false;
        QTest::newRow("0.9.9") << "0.9.9" << false;
        QTest::newRow("10.00 sorts first") << "10.00" << false;
        QTest::newRow("9.9.9 sorts after") << "9.9.9" << true;
        QTest::newRow("1.0.1 (from 1.0.10)") << "1.0.1" << false;
        QTest::newRow("V1.0.5") << "V1.0.5" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("cut closing tag") << "</ver" << false;
        QTest::newRow("letters") << "1.0.x" << false;
    }
    void versionOrder()
    {
        QFETCH(QString, remote);
        QFETCH(bool, newer);
        // The installed version carries a leading V and the remote one may come with or without
        // it; both forms have to compare alike, as the rows 1.0.4 and V1.0.5 show.
        QCOMPARE(CheckReply::isNewer(QStringLiteral("V1.0.3"), remote), newer);
    }

    void parseReply_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("announcement");
        QTest::addColumn<QString>("announcementLink");
        QTest::addColumn<QString>("windowsLink");
        // The expected columns start with the notes, while checkReplyBody takes them as its last
        // argument. The two lists in a row are therefore not in the same order.
        QTest::newRow("full") << checkReplyBody("1.0.4", "考试通知", "http://a.example/n",
                                                "http://a.example/s.exe", "新题库")
                              << "新题库"
                              << "1.0.4"
                              << "考试通知"
                              << "http://a.example/n"
                              << "http://a.example/s.exe";
        // Five characters of the version are kept, so 1.0.10 becomes 1.0.1 and will later count as
        // older than V1.0.3.
        QTest::newRow("six-character version is cut")
            << checkReplyBody("1.0.10", "", "", "") << "修复了若干问题"
            << "1.0.1"
            << ""
            << ""
            << "";
        // Each value is looked up by its own marker, so their order does not matter, and a marker
        // that is absent leaves its value empty without affecting the others.
        QTest::newRow("markers in another order")
            << QByteArray("<ptip><![CDATA[A]]></ptip><versionNo>1.0.3</versionNo><tip><![CDATA[N]]></tip>")
            << "N"
            << "1.0.3"
            << "A"
            << ""
            << "";
        // A version without its closing tag is still read up to the end of the body.
        QTest::newRow("missing markers") << QByteArray("<versionNo>1.0.9") << ""
                                         << "1.0.9"
                                         << ""
                                         << ""
                                         << "";
        QTest::newRow("garbage") << QByteArray("<html><body>502 Bad Gateway</body></html>") << ""
                                 << ""
                                 << ""
                                 << ""
                                 << "";
        // The closing marker is no use before the opening one, and the text after the opening
        // marker has no end, so nothing is taken.
        QTest::newRow("closing marker first") << QByteArray("]]></ptip> <ptip><![CDATA[late") << ""
                                              << ""
                                              << ""
                                              << ""
                                              << "";
        // The length is given explicitly because the body holds a NUL; built from a plain C string
        // it would already stop there, and the parser would not be tested with the bytes behind
        // it.
        QTest::newRow("text after a NUL is ignored")
            << QByteArray("<versionNo>1.0.3</versionNo>\0<ptip><![CDATA[x]]></ptip>", 47) << ""
            << "1.0.3"
            << ""
            << ""
            << "";
        QTest::newRow("empty") << QByteArray() << ""
                               << ""
                               << ""
                               << ""
                               << "";
        // A version element that holds no version gives none.
        QTest::newRow("empty version") << checkReplyBody("", "", "", "") << "修复了若干问题"
                                       << ""
                                       << ""
                                       << ""
                                       << "";
        QTest::newRow("markup version") << checkReplyBody("<b>1.0.4</b>", "", "", "") << "修复了若干问题"
                                        << ""
                                        << ""
                                        << ""
                                        << "";
        QTest::newRow("words for a version") << checkReplyBody("new", "", "", "") << "修复了若干问题"
                                             << ""
                                             << ""
                                             << ""
                                             << "";
        // A text of 18 characters is dropped altogether, unlike the six-character one above, which
        // is cut. Cutting it would have given the believable version 1.0.4.
        QTest::newRow("version too long")
            << checkReplyBody("1.0.4.5.6.7.8.9.10", "", "", "") << "修复了若干问题"
            << ""
            << ""
            << ""
            << "";
        // The text has five characters, just like 10.00, so it is the blank that makes it invalid
        // and not the length.
        QTest::newRow("blank in the version") << checkReplyBody("1.0 4", "", "", "") << "修复了若干问题"
                                              << ""
                                              << ""
                                              << ""
                                              << "";
    }
    void parseReply()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, notes);
        QFETCH(QString, version);
        QFETCH(QString, announcement);
        QFETCH(QString, announcementLink);
        QFETCH(QString, windowsLink);
        const CheckReply reply = CheckReply::parse(body);
        QCOMPARE(reply.releaseNotes, notes);
        QCOMPARE(reply.latestVersion, version);
        QCOMPARE(reply.announcement, announcement);
        QCOMPARE(reply.announcementLink, announcementLink);
        QCOMPARE(reply.windowsLink, windowsLink);
    }

    void noticeFromReply_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("noticeUrl");
        QTest::addColumn<QString>("downloadUrl");
        // Only the remote version is left open as %1. The installed version and the notes are
        // fixed, matching the version passed in noticeFromReply and the default notes of
        // checkReplyBody.
        const QString update = QStringLiteral(
            "<font color='red'>软件更新提示：</font>您当前的软件版本为V1.0.3，最新版本为%1。<br>更新内容：<br>修复了若干问题"
            "<br><font color='blue'><u>点击此处进行软件下载更新</u></font>");
        // When an update and an announcement arrive together the update wins, and the
        // announcement's link is left out: a click has to lead to the download and not to the news
        // page.
        QTest::newRow("update and announcement")
            << checkReplyBody("1.0.4", "新题上线", "http://n.example/a", "http://d.example/s.exe")
            << int(HomeNotice::Update) << update.arg("1.0.4") << ""
            << "http://d.example/s.exe";
        QTest::newRow("9.9.9 is newer as text") << checkReplyBody("9.9.9", "", "", "http://d.example/s.exe")
                                                << int(HomeNotice::Update) << update.arg("9.9.9") << ""
                                                << "http://d.example/s.exe";
        // Blanks are taken out of the announcement's link, "a b c" becoming "abc", but the
        // download link keeps its blank.
        QTest::newRow("equal version, announcement")
            << checkReplyBody("1.0.3", "新题上线", "http://n.example/a b c", "http://d.example/s p.exe")
            << int(HomeNotice::Announcement) << "<font color='red'>公告：</font>新题上线"
            << "http://n.example/abc"
            << "http://d.example/s p.exe";
        QTest::newRow("10.00 is older as text")
            << checkReplyBody("10.00", "", "", "") << int(HomeNotice::Hidden) << ""
            << ""
            << "";
        // A hidden notice still hands on the links of the reply. Whether something is shown and
        // which links are set are separate results.
        QTest::newRow("nothing to show")
            << checkReplyBody("0.9.9", "", "http://n.example/a", "") << int(HomeNotice::Hidden) << ""
            << "http://n.example/a"
            << "";
        QTest::newRow("garbage") << QByteArray("<html>Service Unavailable, try again in 10 minutes</html>")
                                 << int(HomeNotice::Hidden) << ""
                                 << ""
                                 << "";
        // No version means no update, but it does not make the rest of the reply useless: the
        // announcement and both links are still taken.
        QTest::newRow("empty version, announcement")
            << checkReplyBody("", "新题上线", "http://n.example/a", "http://d.example/s.exe")
            << int(HomeNotice::Announcement) << "<font color='red'>公告：</font>新题上线"
            << "http://n.example/a"
            << "http://d.example/s.exe";
        QTest::newRow("markup version, nothing to show")
            << checkReplyBody("</x>", "", "", "http://d.example/s.exe") << int(HomeNotice::Hidden) << ""
            << ""
            << "http://d.example/s.exe";
    }
    void noticeFromReply()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QString, noticeUrl);
        QFETCH(QString, downloadUrl);
        const HomeNotice notice = HomeNotice::fromReply(CheckReply::parse(body), QStringLiteral("V1.0.3"));
        // Compared as int because the table column is an int, which Qt Test can store without the
        // enum being registered as a meta type.
        QCOMPARE(int(notice.kind), kind);
        QCOMPARE(notice.text, text);
        QCOMPARE(notice.noticeUrl, noticeUrl);
        QCOMPARE(notice.downloadUrl, downloadUrl);
    }

    void requestBodyEncodesEachValue()
    {
        QCOMPARE(CheckReply::requestBody(QStringLiteral("V1.0.3"), QStringLiteral("zelk")),
                 QByteArray("method=check&softVersion=V1.0.3&moudle=zelk"));
        // Characters that have a meaning in a form body are escaped: + becomes %2B, & becomes %26,
        // = becomes %3D and # becomes %23. An unescaped & would end the version and start another
        // field. A blank is sent as %20 and not as +.
        QCOMPARE(CheckReply::requestBody(QStringLiteral("V1+0&3=#"), QStringLiteral("z k")),
                 QByteArray("method=check&softVersion=V1%2B0%263%3D%23&moudle=z%20k"));
    }

    // ---- the check request against a local service -------------------------

    void homeSendsCheckRequest()
    {
        // The count below can be exact because init clears the server's list and the screen has
        // already had its answer when this returns.
        QPointer<MainWindow> home = answeredHome();
        QCOMPARE(server->requestCount(), 1);
        const RecordedRequest request = server->lastRequest();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path(), QStringLiteral("/zep/softcheck"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        // The field names belong to what the service receives, including the spelling "moudle", so
        // they are compared byte by byte.
        QCOMPARE(request.body, QByteArray("method=check&softVersion=V1.0.3&moudle=zelk"));
        // Every home screen built asks once more.
        QPointer<MainWindow> second = answeredHome();
        QCOMPARE(server->requestCount(), 2);
        home->close();
        second->close();
    }

    // Takes the rules of noticeFromReply through the whole way: server, request, parser, label and
    // the links in AppConfig.
    void replyFillsNotice_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("startsWith");
        QTest::addColumn<QString>("noticeUrl");
        QTest::addColumn<QString>("downloadUrl");
        // Ends just before the version number, so a row adds the one it expects. The label is
        // checked for its beginning, and the notes after it are left open.
        const QString update =
            QStringLiteral("<font color='red'>软件更新提示：</font>您当前的软件版本为V1.0.3，最新版本为");
        QTest::newRow("newer") << checkReplyBody("1.0.4", "", "", "http://127.0.0.1/s.exe") << true
                               << update + "1.0.4"
                               << ""
                               << "http://127.0.0.1/s.exe";
        QTest::newRow("equal with announcement")
            << checkReplyBody("1.0.3", "周末维护", "http://127.0.0.1/ma int", "") << true
            << "<font color='red'>公告：</font>周末维护"
            << "http://127.0.0.1/maint"
            << "";
        QTest::newRow("older") << checkReplyBody("0.9.9", "", "", "") << false << ""
                               << ""
                               << "";
        QTest::newRow("10.00") << checkReplyBody("10.00", "", "", "") << false << ""
                               << ""
                               << "";
        QTest::newRow("9.9.9") << checkReplyBody("9.9.9", "", "", "") << true << update + "9.9.9"
                               << ""
                               << "";
        // Cut to 1.0.1 on the way in, which is older than the installed 1.0.3, so the notice stays
        // hidden.
        QTest::newRow("1.0.10") << checkReplyBody("1.0.10", "", "", "") << false << ""
                                << ""
                                << "";
        QTest::newRow("update beats announcement")
            << checkReplyBody("1.0.4", "公告内容", "http://127.0.0.1/n", "http://127.0.0.1/s.exe") << true
            << update + "1.0.4"
            << ""
            << "http://127.0.0.1/s.exe";
        QTest::newRow("empty body") << QByteArray() << false << ""
                                    << ""
                                    << "";
        QTest::newRow("garbage") << QByteArray("<<<>>> not a reply") << false << ""
                                 << ""
                                 << "";
    }
    void replyFillsNotice()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, shown);
        QFETCH(QString, startsWith);
        QFETCH(QString, noticeUrl);
        QFETCH(QString, downloadUrl);
        server->setReply(QStringLiteral("/zep/softcheck"), 200, body);
        QPointer<MainWindow> home = answeredHome();
        myLabel *label = notice(home);
        QCOMPARE(label->isVisible(), shown);
        if (shown) {
            QVERIFY2(label->text().startsWith(startsWith), qPrintable(label->text()));
            // Shown as rich text: the candidate reads the words, not the markup.
            const QString words = QTextDocumentFragment::fromHtml(startsWith).toPlainText();
            // The shown words are worked out by letting Qt turn the expected markup into plain
            // text, so the table needs just one form of the text for both checks.
            QVERIFY2(label->shownText().startsWith(words), qPrintable(label->shownText()));
            QVERIFY(!label->shownText().contains(QLatin1String("<font")));
        }
        if (!body.isEmpty()) {
            QCOMPARE(AppConfig::noticeUrl, noticeUrl);
            QCOMPARE(AppConfig::downloadUrl, downloadUrl);
        }
        home->close();
    }

    void failedCheckHidesNotice_data()
    {
        // The rows cover a failure at different stages: no connection, an answer that is not HTTP,
        // an error status, a body that is too long or has no end, and no answer at all. The same
        // result is expected for all of them.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("status");
        QTest::newRow("refused") << int(LocalHttpServer::Mode::Refuse) << 200;
        QTest::newRow("not http") << int(LocalHttpServer::Mode::Garbage) << 200;
        QTest::newRow("server error") << int(LocalHttpServer::Mode::Reply) << 500;
        QTest::newRow("not found") << int(LocalHttpServer::Mode::Reply) << 404;
        QTest::newRow("endless body") << int(LocalHttpServer::Mode::Endless) << 200;
        QTest::newRow("100 MB body") << int(LocalHttpServer::Mode::Huge) << 200;
        QTest::newRow("silent server") << int(LocalHttpServer::Mode::Stall) << 200;
    }
    void failedCheckHidesNotice()
    {
        QFETCH(int, mode);
        QFETCH(int, status);
        // The silent server is given up after a short test deadline.
        ServiceClient::setTimeoutOverrideMs(500);
        // The server's count runs on through all tests, so what this request caused is the
        // difference from the value taken here.
        const qint64 streamedBefore = server->streamedBytes();
        // Links of an earlier reply survive a failed one.
        AppConfig::noticeUrl = QStringLiteral("http://127.0.0.1/old");
        server->setMode(QStringLiteral("/zep/softcheck"), LocalHttpServer::Mode(mode));
        // The body is a valid reply with an announcement and a new link. If a 500 or 404 were
        // treated like a success, the notice would show and the link would change, so both checks
        // below would notice.
        server->setReply(QStringLiteral("/zep/softcheck"), status,
                         checkReplyBody("1.0.3", "公告", "http://127.0.0.1/new", ""));
        QPointer<MainWindow> home = answeredHome();
        // The short limit applies to all requests and is taken back before the first check, since
        // a failed check leaves the function at once.
        ServiceClient::setTimeoutOverrideMs(0);
        // A failed request also counts as answered. Otherwise the notice would stay in its waiting
        // state and answeredHome would run into its 10 second limit.
        QVERIFY(home->isCheckAnswered());
        QVERIFY(!notice(home)->isVisible());
        QCOMPARE(AppConfig::noticeUrl, QStringLiteral("http://127.0.0.1/old"));
        // An oversized body is dropped soon after the cap, not read whole.
        QVERIFY(server->streamedBytes() - streamedBefore < 16 * ServiceClient::maxReplyBytes);
        home->close();
    }

    void nestedTableAnnouncementShowsPlainAndShort()
    {
        // Forty tables one inside the other, with a fixed width at each level, would make the rich
        // text layout very costly. Bold text and an image follow, so the filter meets other kinds
        // of markup too.
        QString nested;
        for (int i = 0; i < 40; ++i)
            nested += QStringLiteral("<table width=100%><tr><td><div style='width:900px'>考试");
        for (int i = 0; i < 40; ++i)
            nested += QStringLiteral("</div></td></tr></table>");
        nested += QStringLiteral("<b>报名</b><img src='x'>");
        server->setMode(QStringLiteral("/zep/softcheck"), LocalHttpServer::Mode::Reply);
        server->setReply(QStringLiteral("/zep/softcheck"), 200,
                         checkReplyBody("1.0.3", nested, "http://127.0.0.1/n", ""));
        QPointer<MainWindow> home = answeredHome();
        myLabel *label = notice(home);
        QVERIFY(label->isVisible());
        const QString text = label->text();
        // The words must follow the heading directly: the tags around them are dropped, but the
        // text inside is kept.
        QVERIFY(text.startsWith(QStringLiteral("<font color='red'>公告：</font>考试")));
        for (const char *tag : {"<table", "<tr", "<td", "<div", "<img", "style="})
            QVERIFY2(!text.contains(QLatin1String(tag), Qt::CaseInsensitive), tag);
        // A loose bound. It leaves room for the heading and the remaining markup, but fails if the
        // announcement is passed on at a length that the filter does not limit.
        QVERIFY(text.size() < 8 * RichTextFilter::announcementChars);
        // Laying the screen out and painting it again comes back.
        QVERIFY(!home->grab().isNull());
        QTest::qWait(0);
        home->close();
    }

    void unsetServiceAddressHidesNotice()
    {
        // Without an address no request can go out, yet the screen has to reach the answered
        // state, so it is treated like a failed check and hides the notice.
        QVERIFY(ServiceSettings::setMakerServiceBase(QString()));
        QPointer<MainWindow> home = answeredHome();
        QVERIFY(!notice(home)->isVisible());
        QCOMPARE(server->requestCount(), 0);
        // The address is kept for the whole run, so it has to be set again here or the tests that
        // follow would send nothing.
        QVERIFY(ServiceSettings::setMakerServiceBase(server->baseUrl().toString()));
        home->close();
    }

    void stalledCheckStopsWithScreen()
    {
        server->setMode(QStringLiteral("/zep/softcheck"), LocalHttpServer::Mode::Stall);
        QPointer<MainWindow> home = new MainWindow(nullptr);
        QVERIFY(!home->pendingCheckRequest()); // nothing before the first paint
        QTRY_VERIFY(home->pendingCheckRequest());
        // A QPointer, because the request may be deleted together with the screen. That makes it
        // possible to ask afterwards whether it still exists.
        QPointer<ServiceRequest> reply = home->pendingCheckRequest();
        QTRY_COMPARE(server->requestCount(), 1);
        // Pending: the notice is still there and empty; a click does nothing.
        QVERIFY(notice(home)->isVisible());
        QVERIFY(notice(home)->text().isEmpty());
        // Armed although no dialog is expected: should one open, the driver closes it and the
        // check fails, where otherwise the test would hang in a modal box.
        DialogDriver driver;
        driver.closeWindow();
        notice(home)->slotClicked();
        QVERIFY(!driver.hasHandled());
        // Closing the screen stops the request; nothing handles it later.
        home->close();
        // Either is right straight after closing: the request may already be deleted, or finished
        // and waiting for its deletion. Once the events below have run, both pointers must be
        // null.
        QVERIFY(!reply || reply->isFinished());
        QTest::qWait(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!home);
        QVERIFY(!reply);
    }

    // ---- clicks on the notice ---------------------------------------------

    void openLinkOpensOnlyWebLinks()
    {
        QVERIFY(DesktopLinks::openLink(QUrl("https://example.invalid/a")));
        QVERIFY(!DesktopLinks::openLink(QUrl("file:///etc/passwd")));
        QVERIFY(!DesktopLinks::openLink(QUrl("ftp://example.invalid/b")));
        QVERIFY(!DesktopLinks::openLink(QUrl("javascript:alert(1)")));
        QVERIFY(DesktopLinks::openLink(QUrl("http://example.invalid/c")));
        // The recorder keeps the links in the order they were opened. The three refused ones are
        // absent, so they were stopped before reaching the desktop and not merely reported as
        // failed.
        QCOMPARE(links->links(),
                 QList<QUrl>({QUrl("https://example.invalid/a"), QUrl("http://example.invalid/c")}));
    }

    void clickOpensOnlyWebLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        QTest::newRow("http") << "http://127.0.0.1/news" << true;
        QTest::newRow("https") << "https://127.0.0.1/news" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1/x" << false;
        QTest::newRow("no scheme") << "127.0.0.1/news" << false;
    }
    void clickOpensOnlyWebLinks()
    {
        QFETCH(QString, link);
        QFETCH(bool, opens);
        // The label is not shown and has no home screen around it. The click is delivered straight
        // to it, which is enough because it takes its links from AppConfig.
        myLabel label;
        label.setText(QStringLiteral("<font color='red'>公告：</font>x"));
        AppConfig::noticeUrl = link;
        // A usable download link is present as well. An announcement link that is refused must end
        // in the error box and not fall back to this one.
        AppConfig::downloadUrl = QStringLiteral("http://127.0.0.1/s.exe");
        DialogDriver driver;
        // Prepared before the click, because a modal box keeps the click from returning until
        // somebody answers it.
        driver.clickButton(QStringLiteral("btnOk"));
        QTest::mouseClick(&label, Qt::LeftButton);
        QCOMPARE(links->links().size(), opens ? 1 : 0);
        if (opens)
            QCOMPARE(links->links().first(), QUrl(link));
        QCOMPARE(driver.hasHandled(), !opens);
        if (!opens)
            QVERIFY(driver.dialogText().endsWith(QStringLiteral("服务器链接失败，请稍后重试。")));
    }

    // An empty label stands for a check that is still pending or gave nothing. The link is set
    // here, so it is the missing text alone that makes the click do nothing.
    void clickOnEmptyNoticeDoesNothing()
    {
        myLabel label;
        AppConfig::noticeUrl = QStringLiteral("http://127.0.0.1/news");
        DialogDriver driver;
        driver.closeWindow();
        QTest::mouseClick(&label, Qt::RightButton);
        QVERIFY(links->links().isEmpty());
        QVERIFY(!driver.hasHandled());
    }

    void clickWithoutLinksShowsError()
    {
        myLabel label;
        label.setText(QStringLiteral("x"));
        DialogDriver driver;
        driver.clickButton(QStringLiteral("btnOk"));
        // init has emptied both links, so there is a notice to click but nowhere to go, and the
        // user is told so.
        label.slotClicked();
        QVERIFY(driver.hasHandled());
        QVERIFY(driver.dialogText().endsWith(QStringLiteral("服务器链接失败，请稍后重试。")));
        QVERIFY(links->links().isEmpty());
    }

    void downloadNeedsConfirmation_data()
    {
        QTest::addColumn<QString>("answer"); // what the question box gets
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opensAndQuits");
        // The blank in the link tests that it is opened all the same. The expected value is built
        // in tolerant mode, which accepts the blank and encodes it.
        QTest::newRow("confirmed") << "btnOk"
                                   << "http://127.0.0.1/set up.exe" << true;
        QTest::newRow("cancelled") << "btnCancel"
                                   << "http://127.0.0.1/setup.exe" << false;
        QTest::newRow("escape") << "escape"
                                << "http://127.0.0.1/setup.exe" << false;
        QTest::newRow("window closed") << "close"
                                       << "http://127.0.0.1/setup.exe" << false;
        QTest::newRow("confirmed, not a web link") << "btnOk"
                                                   << "file:///tmp/setup.exe" << false;
    }
    void downloadNeedsConfirmation()
    {
        QFETCH(QString, answer);
        QFETCH(QString, link);
        QFETCH(bool, opensAndQuits);
        // Shown like the home screen's notice, so the program has a window.
        auto *label = new myLabel;
        label->setText(QStringLiteral("update"));
        label->show();
        // An empty announcement link is what sends the click to the download question; with one
        // set, the click would open that page instead.
        AppConfig::noticeUrl.clear();
        AppConfig::downloadUrl = link;
        DialogDriver driver;
        if (answer == QLatin1String("escape"))
            driver.pressEscape();
        else if (answer == QLatin1String("close"))
            driver.closeWindow();
        else
            driver.clickButton(answer);
        const bool unsafe = link.startsWith(QLatin1String("file:"));
        // After the confirmation a link that is not a web link brings up a second box, the error.
        // It needs an answer of its own, queued behind the first, and makes the expected number of
        // boxes 2.
        if (unsafe)
            driver.clickButton(QStringLiteral("btnOk"));
        const auto click = [&] { label->slotClicked(); };
        // A confirmed download opens the link and quits the program, so that row must end the
        // event loop, while the others must leave it running. The negation brings both helpers to
        // the same meaning: true when the program goes on.
        const bool survived = opensAndQuits ? !endsEventLoop(click) : survivesInEventLoop(click);
        QCOMPARE(survived, !opensAndQuits);
        QCOMPARE(links->links().size(), opensAndQuits ? 1 : 0);
        if (opensAndQuits)
            QCOMPARE(links->links().first(), QUrl(link, QUrl::TolerantMode));
        QVERIFY2(driver.handledCount() == (unsafe ? 2 : 1), qPrintable(driver.failure()));
        if (unsafe)
            QVERIFY(driver.dialogText().endsWith(QStringLiteral("服务器链接失败，请稍后重试。")));
        // Declining leaves the notice as it was.
        QCOMPARE(label->text(), QStringLiteral("update"));
        delete label;
    }

    void updateNoticeClickGoesToDownloadQuestion()
    {
        // The reply has a link for the announcement and one for the download. Since the update
        // takes the notice, the click has to ask about the download, and cancelling must not open
        // either link.
        server->setReply(QStringLiteral("/zep/softcheck"), 200,
                         checkReplyBody("1.0.4", "公告", "http://127.0.0.1/news", "http://127.0.0.1/s.exe"));
        QPointer<MainWindow> home = answeredHome();
        DialogDriver driver;
        driver.clickButton(QStringLiteral("btnCancel"));
        notice(home)->slotClicked();
        QCOMPARE(driver.handledCount(), 1);
        QVERIFY(driver.dialogText().endsWith(QStringLiteral("是否确认下载最新版本软件？")));
        QVERIFY(links->links().isEmpty());
        home->close();
    }

    // ---- the home screen itself ---------------------------------------------

    void homeScreenWidgets()
    {
        QPointer<MainWindow> home = new MainWindow(nullptr);
        // No show() is called here: the constructor shows the screen itself.
        QVERIFY(home->isVisible());
        // The other tests depend on this: they close the screen without deleting it and expect
        // their QPointer to become null.
        QVERIFY(home->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(home->minimumSize(), QSize(800, 600));
        // The constructor sets these shared values back, so a return to the home screen starts
        // from the same state no matter which screen was open before.
        QCOMPARE(UiState::menuMode, 0);
        QCOMPARE(ExamSession::section, QStringLiteral("Reading"));
        QVERIFY(UiState::screenWidth > 0);
        QVERIFY(UiState::screenHeight > 0);
        // Worked out from the size the constructor has just stored in UiState, so the check holds
        // on a display of any size.
        const int side = HomeGeometry::entryButtonSide(UiState::screenWidth, UiState::screenHeight);
        for (const char *name : {"testButton", "practiceButton"}) {
            auto *button = home->findChild<QPushButton *>(QLatin1String(name));
            QVERIFY(button);
            QCOMPARE(button->size(), QSize(side, side));
            QVERIFY(!button->icon().isNull());
        }
        auto *encrypt = home->findChild<QPushButton *>(QStringLiteral("encryptButton"));
        auto *decrypt = home->findChild<QPushButton *>(QStringLiteral("decryptButton"));
        QCOMPARE(encrypt->text(), QStringLiteral("加密"));
        QCOMPARE(decrypt->text(), QStringLiteral("解密"));
        // Both buttons exist and have their place, but are hidden, so the candidate does not see
        // them on a freshly opened home screen.
        QVERIFY(!encrypt->isVisible());
        QVERIFY(!decrypt->isVisible());
        QCOMPARE(encrypt->geometry(), HomeGeometry::encryptButtonRect(UiState::screenWidth));
        auto *exit = home->findChild<QPushButton *>(QStringLiteral("exitButton"));
        QCOMPARE(exit->toolTip(), QStringLiteral("退出"));
        QVERIFY(!exit->icon().isNull());
        QVERIFY(!home->findChild<QLabel *>(QStringLiteral("logo"))->pixmap(Qt::ReturnByValue).isNull());
        home->close();
    }

    void fullScreenToggle()
    {
        QPointer<MainWindow> home = new MainWindow(nullptr);
        auto *button = home->findChild<QPushButton *>(QStringLiteral("fullScreenButton"));
        // Noted before the first click, so that the second one can be checked for bringing back
        // exactly the same size.
        const int width = UiState::screenWidth;
        const int height = UiState::screenHeight;
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(UiState::fullScreen);
        // The tooltip names what the next click will do and not the current state.
        QCOMPARE(button->toolTip(), QStringLiteral("退出全屏"));
        QVERIFY(home->windowState() & Qt::WindowFullScreen);
        // Not strictly greater: where the display has no bar that takes up height, both modes give
        // the same value.
        QVERIFY(UiState::screenHeight >= height);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!UiState::fullScreen);
        QCOMPARE(button->toolTip(), QStringLiteral("全屏"));
        QVERIFY(home->windowState() & Qt::WindowMaximized);
        QCOMPARE(UiState::screenHeight, height);
        QCOMPARE(UiState::screenWidth, width);
        home->close();
    }

    void rightClickShowsMenu()
    {
        QPointer<MainWindow> home = new MainWindow(nullptr);
        QStringList items;
        // The menu runs its own event loop inside the mouse click, so code after the click would
        // come too late. The timer fires within that loop, reads the entries and closes the menu,
        // which lets the click return. Without a menu the list stays empty and the comparison
        // fails.
        QTimer::singleShot(0, this, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *action : menu->actions())
                items << action->text();
            menu->close();
        });
        QTest::mouseClick(home, Qt::RightButton, Qt::NoModifier, QPoint(400, 300));
        // The extra parentheses keep the commas inside the braces from being taken as separators
        // of the macro's arguments.
        QCOMPARE(items, (QStringList{QStringLiteral("关于"), QStringLiteral("退出")}));
        // A left click on the background does nothing.
        QTest::mouseClick(home, Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
        QVERIFY(home && home->isVisible());
        home->close();
    }

    void exitEndsEventLoop()
    {
        QPointer<MainWindow> home = new MainWindow(nullptr);
        auto *exit = home->findChild<QPushButton *>(QStringLiteral("exitButton"));
        QVERIFY(endsEventLoop([&] { exit->click(); }));
        home->close();
    }

    void entryButtonsOpenListsAndKeepRunning_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("listClass");
        QTest::addColumn<QString>("origin");
        // The class name and the origin differ in one capital letter, test_list and test_List.
        // They are compared exactly, so the two columns cannot be merged.
        QTest::newRow("mock tests") << "testButton"
                                    << "test_list"
                                    << "test_List";
        QTest::newRow("practice") << "practiceButton"
                                  << "practice_list"
                                  << "practice_List";
    }
    void entryButtonsOpenListsAndKeepRunning()
    {
        QFETCH(QString, button);
        QFETCH(QString, listClass);
        QFETCH(QString, origin);
        // The search below goes through all top-level widgets, so a list left open before would be
        // taken for the new one.
        closeAllScreens();
        QFile::remove(AppConfig::recordDbPath);
        QFile::remove(AppConfig::versionMarkerPath());
        // A bank that opens: a damaged or missing one keeps the home screen.
        if (!FixtureBuilder::canOpen(AppConfig::shippedDbPath, env->passPhrase())) {
            QFile::remove(AppConfig::shippedDbPath);
            FixtureBuilder bank(AppConfig::shippedDbPath, env->passPhrase());
            bank.addPaper();
            QVERIFY(bank.ok());
        }
        QPointer<MainWindow> home = new MainWindow(nullptr);
        auto *entry = home->findChild<QPushButton *>(button);
        // Finds the list by the class name in its meta object, so one function serves both rows
        // and the table can name the class as text.
        const auto shownList = [&listClass] {
            QWidget *list = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->isVisible() && QLatin1String(w->metaObject()->className()) == listClass)
                    list = w;
            }
            return list;
        };
        // The preparation's end is known a queued call before the list opens
        // and the home screen closes: the loop waits for those.
        QVERIFY(survivesInEventLoop([&] { entry->click(); }, [&] { return !home && shownList(); }));
        QVERIFY(!RecordPreparation::isRunning());
        QWidget *list = shownList();
        QVERIFY(list);
        QCOMPARE(ExamSession::listOrigin, origin);
        QCOMPARE(ExamSession::currentScreen, QString());
        // Provisioning ran first: the record folder exists.
        QVERIFY(QDir(AppConfig::recordFolder()).exists());
        list->close();
    }

    // Preparing the records can take seconds on a long history: the home
    // screen keeps its event loop turning meanwhile, shows the wait cursor
    // at once and its line after a moment, and takes no second entry. The
    // work is held here by another holder of the record folder, as another
    // process would hold it.
    void entryWaitsForRecordsWithoutStalling_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("otherButton");
        QTest::addColumn<QString>("listClass");
        QTest::addColumn<QString>("otherListClass");
        QTest::newRow("mock tests") << "testButton"
                                    << "practiceButton"
                                    << "test_list"
                                    << "practice_list";
        QTest::newRow("practice") << "practiceButton"
                                  << "testButton"
                                  << "practice_list"
                                  << "test_list";
    }
    void entryWaitsForRecordsWithoutStalling()
    {
        QFETCH(QString, button);
        QFETCH(QString, otherButton);
        QFETCH(QString, listClass);
        QFETCH(QString, otherListClass);
        // Belongs to this function, so the lock is released on each way out, also when a check
        // fails in the middle.
        std::unique_ptr<InstanceLock> other;
        holdFirstEntry(&other);
        // A failed check inside the helper returned only from the helper. Going on without the
        // lock would test an entry that has nothing to wait for.
        if (QTest::currentTestFailed())
            return;

        QPointer<MainWindow> home = new MainWindow(nullptr);
        // The screen should be on display before the entry is clicked, so that its first painting
        // does not get mixed up with the wait that is measured here.
        QVERIFY(QTest::qWaitForWindowExposed(home));
        auto *busyLine = home->findChild<QLabel *>(QStringLiteral("recordsBusyLabel"));
        QVERIFY(busyLine);
        QVERIFY(!busyLine->isVisible());
        // The folder is held on this very thread: had the screen waited for
        // it, it would have waited the whole wait and the work would have
        // ended as held, with a box and no list.
        home->findChild<QPushButton *>(button)->click();
        // Already true when click() returns, with no turn of the event loop in between, and that
        // is what lets the screen refuse the next click.
        QVERIFY(home->isPreparingRecords());
        QVERIFY(RecordPreparation::isRunning());
        // Checked for null before its shape is read, since no override cursor is set when the
        // screen is idle.
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);

        // A second entry, by either button, is not taken.
        home->findChild<QPushButton *>(button)->click();
        home->findChild<QPushButton *>(otherButton)->click();
        // The line shows after a moment, from the screen's own timer, while
        // the work still waits for the folder: the screen's thread went on.
        QTRY_VERIFY_WITH_TIMEOUT(busyLine->isVisible(), 30000);
        QCOMPARE(busyLine->text(), QStringLiteral("正在准备做题记录，请稍候…"));
        QVERIFY(home->isVisible());
        QVERIFY(home->isPreparingRecords());
        QVERIFY(RecordPreparation::isRunning());
        // The line lies within the window, under the entry buttons.
        const QRect entry = home->findChild<QPushButton *>(button)->geometry();
        // An entry button's lower edge and the rights label leave a limited strip; the line must
        // fit into it without covering either and without running out of the window.
        QVERIFY(home->rect().contains(busyLine->geometry()));
        QVERIFY(busyLine->geometry().top() > entry.bottom());
        QVERIFY(!busyLine->geometry().intersects(home->findChild<QLabel *>("rightsLabel")->geometry()));

        other.reset(); // the other holder lets go: the work goes on
        // The home screen going away marks the end of the entry. If the wait for the folder were
        // not ended by the release, it would last up to two minutes and this limit of 30 seconds
        // would run out first.
        QTRY_VERIFY_WITH_TIMEOUT(!home, 30000);
        QWidget *list = nullptr;
        // Counts the lists of both kinds, visible or not. Had one of the two extra clicks been
        // kept for later, a second list would exist and the count would be 2.
        int lists = 0;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            const QLatin1String name(w->metaObject()->className());
            if (w->isVisible() && name == listClass)
                list = w;
            if (name == listClass || name == otherListClass)
                ++lists;
        }
        QVERIFY(list);
        QCOMPARE(lists, 1);
        QVERIFY(!RecordPreparation::isRunning());
        QVERIFY(!QApplication::overrideCursor());
        // The list alone does not prove that the records were made, so the new file is opened with
        // the pass phrase as well.
        QVERIFY(FixtureBuilder::canOpen(AppConfig::recordDbPath, env->passPhrase()));
        RecordFolderLock::setWaitOverrideMs(0);
        list->close();
    }

    // A home screen closed while the records are prepared leaves the work
    // to end on its own, and gives the cursor back.
    void closedHomeLeavesPreparationWhole()
    {
        std::unique_ptr<InstanceLock> other;
        holdFirstEntry(&other);
        if (QTest::currentTestFailed())
            return;
        QPointer<MainWindow> home = new MainWindow(nullptr);
        home->findChild<QPushButton *>(QStringLiteral("testButton"))->click();
        QVERIFY(RecordPreparation::isRunning());
        // The folder is still held at this point, so the screen closes in the middle of the work
        // and not after it.
        home->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY(!home);
        // Checked while the preparation is still waiting: the cursor is given back with the screen
        // and not at the end of the work, which would leave the rest of the program with a wait
        // cursor.
        QVERIFY(!QApplication::overrideCursor());
        // Only now can the work go on. It has no screen left to report to, and still has to finish
        // the copy and its marker.
        other.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!RecordPreparation::isRunning(), 30000);
        RecordFolderLock::setWaitOverrideMs(0);
        // The copy was made and marked; no list opened for a gone home.
        QVERIFY(FixtureBuilder::canOpen(AppConfig::recordDbPath, env->passPhrase()));
        // The marker is written in the form versionDigits() gives, so the test compares it with
        // the same function and not with the plain version text.
        QCOMPARE(readFile(AppConfig::versionMarkerPath()), versionDigits(AppConfig::softVersion));
        // The end of the work must not open a list, since the screen that asked for it is gone.
        QCOMPARE(openScreens().size(), 0);
    }

    void entryNamesOwnSaveHoldingRecords_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("mock tests") << "testButton";
        QTest::newRow("practice") << "practiceButton";
    }
    // The disk stops answering in a keep of the essay, which holds the
    // record file whole from then on: an entry that cannot open the records
    // meanwhile says that the program's own save is unfinished, never that
    // another program uses the file, and opens no list.
    void entryNamesOwnSaveHoldingRecords()
    {
        QFETCH(QString, button);
        closeAllScreens();
        QFile::remove(AppConfig::recordDbPath);
        int paperId = 0;
        {
            // Stands in a block of its own so that the builder is gone before the save below
            // starts on the same file.
            FixtureBuilder records(AppConfig::recordDbPath, env->passPhrase());
            paperId = records.addPaper().testId;
            QVERIFY(records.ok());
        }
        StalledDisk stall(StalledDisk::Step::Sync, 60000);
        // Handed to keep() along with the callback. The callback is empty, because this test looks
        // at the save while it is unfinished and not at its result.
        QObject keeping;
        EssayDraftKeeper::keep(paperId, {QStringLiteral("Typed as the disk stops answering."), 900}, &keeping,
                               [](const EssayDraftKeeper::KeepEnd &) {});
        // The save runs beside this thread, so the test waits until it has really reached the held
        // step. Clicking earlier could find the records free.
        QTRY_VERIFY_WITH_TIMEOUT(stall.heldCount() > 0, 30000); // in its commit

        QPointer<MainWindow> home = new MainWindow(nullptr);
        auto *entry = home->findChild<QPushButton *>(button);
        QVERIFY(entry);
        // Prepared before the click, for the box appears while the event loop of the helper is
        // running.
        DialogDriver told;
        told.clickButton(QStringLiteral("btnOk"));
        const bool survived = survivesInEventLoop([&] { entry->click(); },
                                                  [&] {
                                                      // Waits for more than the box: the preparation must
                                                      // be over and the home screen ready for another
                                                      // entry, so that the checks below look at a settled
                                                      // state.
                                                      return told.hasHandled()
                                                             && !RecordPreparation::isRunning() && home
                                                             && !home->isPreparingRecords();
                                                  },
                                                  60000);
        // Read before the release. If the save had ended by itself, the message would have been
        // tested against records that nobody held.
        const bool stillHeld = stall.heldCount() > 0;
        // The disk is let go and the save finished before the first check that can leave the
        // function. A failure would otherwise leave the save stuck for the tests that follow.
        stall.release();
        EssayDraftKeeper::finish();
        QVERIFY(survived);
        QVERIFY(stillHeld);
        QVERIFY2(!told.hasFailed(), qPrintable(told.failure()));
        // The message shows the path in the form of the platform and in full, so the expected text
        // is built the same way.
        const QString records =
            QDir::toNativeSeparators(QFileInfo(AppConfig::recordDbPath).absoluteFilePath());
        // Compared as a whole: title line, path, reason and the assurance that the file is
        // unchanged. The reason comes from recordFailureText(), so its wording is kept in one
        // place.
        QCOMPARE(told.dialogText(),
                 QStringLiteral("错误\n您的记录数据库无法打开：%1\n原因：%2。\n文件保持原样，没有任何改动。")
                     .arg(records, recordFailureText(RecordFailure::OwnSaveUnfinished)));
        QVERIFY(!told.dialogText().contains(QStringLiteral("另一个程序")));
        QVERIFY(home->isVisible());
        // One open screen is the home screen itself, so no list was opened. It is closed by
        // cleanup.
        QCOMPARE(openScreens().size(), 1);
    }

    void practiceListBackOpensNewHome()
    {
        closeAllScreens();
        auto *list = new practice_list(nullptr);
        list->show();
        // The list is expected to delete itself on the way back, and this pointer shows it without
        // touching freed memory.
        QPointer<practice_list> guard = list;
        // Any value other than 1 would do; it shows that going back really sets the number and
        // does not just leave it as it was.
        ExamSession::questionNumber = 7;
        QVERIFY(survivesInEventLoop([&] { list->fanhui_clicked(); }));
        QVERIFY(!guard);
        QCOMPARE(ExamSession::listOrigin, QString());
        QCOMPARE(ExamSession::questionNumber, 1);
        // The new home screen is created by the list and not handed out, so it has to be searched
        // for among the top-level widgets.
        MainWindow *home = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *m = qobject_cast<MainWindow *>(w); m && m->isVisible())
                home = m;
        }
        QVERIFY(home);
        home->close();
    }
};

// Creates the QApplication that the widgets need and runs the slots. The moc output is included
// below because a class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(tst_home)
#include "tst_home.moc"
