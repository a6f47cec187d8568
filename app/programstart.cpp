#include "app/programstart.h"

#include "app/homescreen.h"
#include "app/singleapplication.h"
#include "app/startup.h"
#include "platform/appsettings.h"
#include "platform/channelfolder.h"
#include "platform/fontconfigload.h"
#include "platform/passphrase.h"
#include "platform/recordlocation.h"
#include "platform/sqlitecipherdriver.h"
#include "store/appconfig.h"
#include "store/essaydraftkeeper.h"
#include "store/programend.h"
#include "store/recorddatabase.h"
#include "store/recordpreparation.h"
#include "ui/messagebox.h"
#include "ui/sharedicon.h"
#include "ui/uistate.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>

#include <cstdio>
#include <cstdlib>
#include <thread>

// Outside any namespace: the macro declares the resource initialiser.
static void initResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace {

// A refused start says why in a box (of the message box's `kind`) rather
// than vanishing without a word.
int tellRefusedStart(QApplication &app, const QString &text, int kind)
{
    UiState::styleSheet = readFileLatin1(QStringLiteral(":/image/navy.css"));
    app.setStyleSheet(UiState::styleSheet);
    showMessageBoxOfKind(text, kind);
    return recordsHeldExitCode;
}

// The records are held by an instance that took nothing (another
// session's, a stopped or a hung one): which records, and what to do.
int tellRecordsHeldElsewhere(QApplication &app)
{
    const QString folder = RecordLocation::recordFolder();
    qDebug().noquote() << "records held by another instance:" << folder;
    QString text = QStringLiteral("您的记录正被另一个运行中的%1使用").arg(AppConfig::productLabel);
    if (!folder.isEmpty())
        text += QStringLiteral("：\n%1").arg(QDir::toNativeSeparators(folder));
    text += QStringLiteral("\n请先关闭它，再启动本程序。");
    return tellRefusedStart(app, text, 2);
}

// This session's instance runs but has no channel a start can reach: it is
// there to be used, in its own window. Nothing is wrong with the records.
int tellInstanceOutOfReach(QApplication &app)
{
    qDebug() << "the running instance cannot be reached on its channel";
    return tellRefusedStart(app,
                            QStringLiteral("%1已经在运行，但本次启动无法与它取得联系。\n"
                                           "请切换到已打开的%1窗口继续使用。")
                                .arg(AppConfig::productLabel),
                            0);
}

// This session's instance runs, but something the program did not put
// there has the name of the lock file beside its channel: which file, that
// it is left as it is, and where to go on.
int tellChannelBlocked(QApplication &app, const QString &file)
{
    qDebug().noquote() << "the channel's lock file is not the program's:" << file;
    return tellRefusedStart(app,
                            QStringLiteral("%1已经在运行，但本次启动无法与它取得联系：\n%2\n"
                                           "原因：这个文件不是%1的锁文件，挡住了启动与它之间的通道。\n"
                                           "文件保持原样，没有任何改动。\n"
                                           "请切换到已打开的%1窗口继续使用；移走这个文件后，"
                                           "以后的启动即可与它取得联系。")
                                .arg(AppConfig::productLabel, QDir::toNativeSeparators(file)),
                            0);
}

// No channel (no folder for it, or no lock beside it) and no record folder
// to lock: nothing could tell this start from a second one, so it does not
// run.
int tellNothingTellsInstances(QApplication &app, const QString &folder)
{
    qDebug().noquote() << "no channel folder and no record folder to lock:" << folder;
    const QString records = RecordLocation::recordFolder();
    return tellRefusedStart(
        app,
        QStringLiteral(
            "无法确认是否已有%1在运行：\n%2\n原因：它挡住了%1的通道（不是%1可用的私有文件夹或锁文件），"
            "记录文件夹%3也无法创建或锁定。\n文件保持原样，没有任何改动。\n"
            "请移走这个文件或文件夹，再启动本程序。")
            .arg(AppConfig::productLabel, QDir::toNativeSeparators(folder),
                 records.isEmpty() ? QString()
                                   : QStringLiteral("（%1）").arg(QDir::toNativeSeparators(records))),
        2);
}

} // namespace

int runProgram(int &argc, char **argv, const std::function<void()> &beforeHome)
{
    initResources();
    FontConfigLoad fontConfig;
    // Where a folder on the way to the channel's is open to the user's
    // group, the start's look at it walks the accounts: begun while the
    // application object is made.
    std::thread channelLook([]() {
        ChannelFolder::lookAhead(
            QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).fileName());
    });
    SingleApplication app(argc, argv);
    channelLook.join();
    registerSqliteCipherDriver();
    // Decoded while the fonts and settings load.
    if (!app.instanceAlreadyRunning())
        MainWindow::startPictureDecoding();

    const QString runtimeVersion = QString::fromLatin1(qVersion());
    if (!isQtVersionAccepted(runtimeVersion)) {
        const QString text =
            QApplication::translate("QApplication", "Executable '%1' requires Qt %2, found Qt %3.")
                .arg(QCoreApplication::applicationName(), QLatin1String(minimumQtVersion), runtimeVersion);
        QMessageBox::critical(nullptr,
                              QApplication::translate("QApplication", "Incompatible Qt Library Error"), text,
                              QMessageBox::Abort);
        // The machine's Qt is at fault, not the program: an exit status, no abort.
        qCritical("%s", qPrintable(text));
        dropPreloadedPictures();
        return 1;
    }

    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    UiState::defaultFontSize = 13;
    AppConfig::appDir = QDir::currentPath();
    // APPDATA when set, else the per-user data folder: never the root.
    AppConfig::appDataDir = RecordLocation::appDataFolder();
    fontConfig.wait();
    loadApplicationFonts();

    if (app.instanceAlreadyRunning()) {
        if (!app.handOverRefused())
            return 0;
        if (!app.channelBlockedBy().isEmpty()) {
            return app.instanceUnreachable() ? tellChannelBlocked(app, app.channelBlockedBy())
                                             : tellNothingTellsInstances(app, app.channelBlockedBy());
        }
        return app.instanceUnreachable() ? tellInstanceOutOfReach(app) : tellRecordsHeldElsewhere(app);
    }

    // Private from its first byte: it will hold the pass phrase and keys.
    AppSettings::prepareUserOnlyStore();

    // Read once: the tables take the text, the application the same sheet.
    UiState::styleSheet = readFileLatin1(QStringLiteral(":/image/navy.css"));
    app.setStyleSheet(UiState::styleSheet);

    AppConfig::setDatabasePaths();

    bool passPhraseRead = false;
    AppConfig::dbPassPhrase = PassPhrase::read(&passPhraseRead);
    if (!passPhraseRead)
        qDebug() << "Can't open the file!";

    {
        QSettings settings(AppConfig::appName, AppConfig::appName);
        UiState::readingFont = readingFontFromSettings(settings);
    }

    if (beforeHome)
        beforeHome();
    (new MainWindow(nullptr))->show();
    const int exitCode = app.exec();
    // From here on a start finds no channel and waits for the lock, which
    // this process lets go of within moments, rather than for an answer
    // that will not come.
    app.stopListening();
    // Its windows go now, rather than stand unanswering while the records
    // are let go of.
    for (QWidget *window : QApplication::topLevelWidgets())
        window->hide();
    // One bound for the whole end, from the candidate's request (what the
    // essay waited for to be kept before the loop ended came out of it).
    const QDeadlineTimer endWait = ProgramEnd::deadline();
    // What a window still holds that its part in the end did not keep (the
    // loop ended some other way) goes to be kept now.
    ProgramEnd::loopEnded();
    // Records still being prepared (the home was closed meanwhile) are left
    // whole: the work stops at its next step and starts over at the next
    // entry, so the program ends now rather than when the work would have.
    // Drafts handed over to be kept are kept, each with its own wait for a
    // held file. Work held up by a disk that does not answer is not waited
    // for past the bound: nothing of it is half done once SQLite and the
    // next entry have looked at the records.
    if (!RecordPreparation::stop(int(endWait.remainingTime()))
        || !EssayDraftKeeper::finishWithin(int(endWait.remainingTime()))) {
        qDebug() << "work on the records did not end in time: the program ends without it";
        std::fflush(nullptr);
        std::_Exit(exitCode);
    }
    // Workers still decoding finish while Qt is there.
    dropPreloadedPictures();
    if (AppConfig::database.isValid())
        closeRecordDatabase();
    return exitCode;
}
