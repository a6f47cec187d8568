#include "app/homescreen.h"

#include "platform/serviceclient.h"
#include "rules/checkreply.h"
#include "rules/examdate.h"
#include "rules/homegeometry.h"
#include "store/appconfig.h"
#include "store/examsession.h"
#include "store/privateconnection.h"
#include "store/programend.h"
#include "store/recorddatabase.h"
#include "store/recordmigration.h"
#include "store/recordpreparation.h"
#include "ui/datefield.h"
#include "ui/messagebox.h"
#include "ui/navigation.h"
#include "ui/noticelabel.h"
#include "ui/screenhandover.h"
#include "ui/settingmenu.h"
#include "ui/sharedicon.h"
#include "ui/uistate.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSqlDatabase>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariant>

namespace {

QSize primaryScreenSize()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    return screens.isEmpty() ? QSize(800, 600) : screens.first()->geometry().size();
}

// The screen's width and the height left for the home screen.
QSize homeScreenSize(const QStyle *style)
{
    const QSize screen = primaryScreenSize();
    const int titleBar = style->pixelMetric(QStyle::PM_TitleBarHeight);
    return QSize(screen.width(),
                 HomeGeometry::usableScreenHeight(screen.height(), titleBar, UiState::fullScreen));
}

const char kBannerPicture[] = ":/image/zhutu.png";
const char kFullScreenPicture[] = ":/image/FullScreen.png";
const char kExitPicture[] = ":/image/Exit.png";
const char kLogoPicture[] = ":/image/tubiao.png";

// The stored entry picture nearest the shown size.
QString entryPicture(const char *name, int side)
{
    return QStringLiteral(":/image/%1_%2.png")
        .arg(QLatin1String(name))
        .arg(HomeGeometry::entryPictureSide(side));
}

// Only the one stored picture nearest the shown size is decoded; its shadow
// is part of the picture, so nothing is blurred at paint time.
void makeEntryButton(QPushButton *button, const char *picture, int side)
{
    button->setIcon(sharedIcon(entryPicture(picture, side)));
    button->setIconSize(QSize(side, side));
    button->setFixedSize(side, side);
    button->setProperty("pictureButton", true);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
}

void makeCornerButton(QPushButton *button, const QRect &rect, const QString &icon, const QString &tip)
{
    button->setGeometry(rect);
    button->setIcon(sharedIcon(icon));
    button->setIconSize(rect.size());
    button->setToolTip(tip);
    button->setProperty("pictureButton", true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
}

QString daysText(int days)
{
    return QStringLiteral("<font color = yellow>%1</font>").arg(days);
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : FullWindowScreen(parent)
{
    ExamSession::section = QStringLiteral("Reading");
    initUI();
    UiState::menuMode = 0;
    // The check request goes out right after the first paint (paintEvent):
    // nothing slow stands between the start and the first screen.
}

MainWindow::~MainWindow()
{
    stopCheckRequest();
    // Closed while the records were prepared: the work ends on its own, or
    // is stopped when the program ends; the cursor comes back now.
    if (waitCursorShown)
        QApplication::restoreOverrideCursor();
}

void MainWindow::startPictureDecoding()
{
    const QSize size = homeScreenSize(QApplication::style());
    const int side = HomeGeometry::entryButtonSide(size.width(), size.height());
    // Two workers, each in the order the home screen asks for its
    // pictures: the entry pictures beside the rest.
    preloadPictures({QLatin1String(kFullScreenPicture), QLatin1String(kExitPicture),
                     QLatin1String(kLogoPicture), QLatin1String(kBannerPicture), DateField::arrowPicture()});
    preloadPictures({entryPicture("exam_button", side), entryPicture("quorin_button", side)});
}

void MainWindow::initUI()
{
    setUpFullWindowScreen(this);

    const QSize size = homeScreenSize(style());
    UiState::screenWidth = size.width();
    UiState::screenHeight = size.height();
    const int width = UiState::screenWidth;

    setLightScreen(this);

    // The lowest child: everything else lies over it.
    auto *banner = new QLabel(this);
    banner->setObjectName(QStringLiteral("banner"));
    banner->setGeometry(HomeGeometry::bannerRect(width));

    fullScreenButton = new QPushButton(this);
    fullScreenButton->setObjectName(QStringLiteral("fullScreenButton"));
    makeCornerButton(fullScreenButton, HomeGeometry::fullScreenButtonRect(width),
                     QLatin1String(kFullScreenPicture), QStringLiteral("全屏"));
    exitButton = new QPushButton(this);
    exitButton->setObjectName(QStringLiteral("exitButton"));
    makeCornerButton(exitButton, HomeGeometry::exitButtonRect(width), QLatin1String(kExitPicture),
                     QStringLiteral("退出"));

    // Maintenance of the shipped database: never shown to the candidate.
    auto *encryptButton = new QPushButton(QStringLiteral("加密"), this);
    encryptButton->setObjectName(QStringLiteral("encryptButton"));
    encryptButton->setGeometry(HomeGeometry::encryptButtonRect(width));
    encryptButton->setCursor(Qt::PointingHandCursor);
    encryptButton->hide();
    auto *decryptButton = new QPushButton(QStringLiteral("解密"), this);
    decryptButton->setObjectName(QStringLiteral("decryptButton"));
    decryptButton->setGeometry(HomeGeometry::decryptButtonRect(width));
    decryptButton->setCursor(Qt::PointingHandCursor);
    decryptButton->hide();
    connect(decryptButton, &QPushButton::clicked, this, &MainWindow::jiemi_clicked);
    connect(encryptButton, &QPushButton::clicked, this, &MainWindow::jiami_clicked);

    connect(fullScreenButton, &QPushButton::clicked, this, &MainWindow::fullscreen_clicked);
    connect(exitButton, &QPushButton::clicked, this, &MainWindow::Exit_btn_clicked);

    initHomeWidgets();

    // The corner buttons lie over the banner.
    fullScreenButton->raise();
    exitButton->raise();
    // Stretched over the banner's width like a border image; asked for last,
    // the picture is the one most likely to be still on its way.
    banner->setPixmap(sharedPicture(QLatin1String(kBannerPicture)));
    banner->setScaledContents(true);

    // Laid out for the whole screen: fill it even where nothing maximises
    // the window.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    showFullWindowScreen(this);
}

void MainWindow::initHomeWidgets()
{
    const int width = UiState::screenWidth;

    noticeLabel = new myLabel(this);
    noticeLabel->setObjectName(QStringLiteral("noticeLabel"));
    noticeLabel->setWordWrap(true);
    noticeLabel->setMinimumWidth(width - 600);
    noticeLabel->setAlignment(Qt::AlignHCenter);
    noticeLabel->setFont(UiState::uiFont);

    const int side = HomeGeometry::entryButtonSide(width, UiState::screenHeight);
    testButton = new QPushButton(this);
    testButton->setObjectName(QStringLiteral("testButton"));
    makeEntryButton(testButton, "exam_button", side);
    auto *practiceButton = new QPushButton(this);
    practiceButton->setObjectName(QStringLiteral("practiceButton"));
    makeEntryButton(practiceButton, "quorin_button", side);

    auto *logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setGeometry(HomeGeometry::logoRect());
    logo->setPixmap(sharedPicture(QLatin1String(kLogoPicture)));
    logo->setAlignment(Qt::AlignCenter);

    auto *rights = new QLabel(QStringLiteral("© 2026 ZELK 版权所有"), this);
    rights->setObjectName(QStringLiteral("rightsLabel"));
    rights->setFont(UiState::uiFont);
    rights->setAlignment(Qt::AlignCenter);

    examDateEdit = new DateField(QDate::currentDate(), this);
    examDateEdit->setObjectName(QStringLiteral("examDateEdit"));
    // Shown in the stored form, so no locale makes it too wide for the field.
    examDateEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    examDateEdit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    examDateEdit->setAlignment(Qt::AlignCenter);
    examDateEdit->setCalendarPopup(true);
    examDateEdit->setFont(UiState::uiFont);
    // Room for the whole date and the pop-up arrow.
    examDateEdit->setMinimumWidth(
        QFontMetrics(UiState::uiFont).horizontalAdvance(QStringLiteral("8888-88-88")) + 60);

    const QString dateFile = ExamDate::filePath(AppConfig::appDir);
    if (!dateFile.isEmpty())
        QDir().mkpath(QFileInfo(dateFile).absolutePath());
    bool opened = false;
    const QDate stored = ExamDate::read(dateFile, QDate(), &opened);
    if (!opened)
        qDebug() << "Can't open the file!";
    if (stored.isValid())
        examDateEdit->setDate(stored);

    const QString white = QStringLiteral("<font color = white>%1</font>");
    auto *dateCaption = new QLabel(white.arg(tr("设置您的考试日期:")), this);
    auto *leftCaption = new QLabel(white.arg(tr("距离您的考试还剩")), this);
    daysLeftLabel = new QLabel(this);
    daysLeftLabel->setObjectName(QStringLiteral("daysLeftLabel"));
    daysLeftLabel->setText(daysText(ExamDate::daysLeft(QDate::currentDate(), examDateEdit->date())));
    daysLeftLabel->setAlignment(Qt::AlignCenter);
    auto *dayUnit = new QLabel(white.arg(tr("天")), this);
    dayUnit->setAlignment(Qt::AlignCenter);
    for (QLabel *label : {dateCaption, leftCaption, daysLeftLabel, dayUnit})
        label->setFont(UiState::uiFont);

    auto *dateRow = new QHBoxLayout;
    dateRow->addStretch();
    dateRow->addWidget(dateCaption);
    dateRow->addWidget(examDateEdit);
    dateRow->addWidget(leftCaption);
    dateRow->addWidget(daysLeftLabel);
    dateRow->addWidget(dayUnit);
    dateRow->addStretch();

    auto *noticeRow = new QHBoxLayout;
    noticeRow->addStretch();
    noticeRow->addWidget(noticeLabel);
    noticeRow->addStretch();

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(testButton);
    buttonRow->addSpacing(150);
    buttonRow->addWidget(practiceButton);
    buttonRow->addStretch();

    auto *rightsRow = new QHBoxLayout;
    rightsRow->addStretch();
    rightsRow->addWidget(rights);
    rightsRow->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addSpacing(30);
    layout->addLayout(dateRow);
    layout->addSpacing(35);
    layout->addLayout(noticeRow);
    layout->addStretch();
    layout->addLayout(buttonRow);
    layout->addStretch();
    layout->addLayout(rightsRow);
    layout->addSpacing(30);

    // The notice has a room of its own, kept while it is hidden: whatever
    // it holds, the entry buttons stay where the layout puts them, and a
    // longer notice is cut inside the room.
    noticeLabel->setFixedHeight(0);
    const int spare = UiState::screenHeight - layout->totalMinimumSize().height();
    noticeLabel->setFixedHeight(
        HomeGeometry::noticeRoomHeight(spare, noticeLabel->fontMetrics().lineSpacing()));
    QSizePolicy noticePolicy = noticeLabel->sizePolicy();
    noticePolicy.setRetainSizeWhenHidden(true);
    noticeLabel->setSizePolicy(noticePolicy);

    // Shown only while the records are prepared for an entry and that takes
    // a moment; placed under the entry buttons when it shows.
    busyLabel = new QLabel(QStringLiteral("正在准备做题记录，请稍候…"), this);
    busyLabel->setObjectName(QStringLiteral("recordsBusyLabel"));
    busyLabel->setFont(UiState::uiFont);
    busyLabel->setAlignment(Qt::AlignCenter);
    busyLabel->hide();
    busyLineTimer = new QTimer(this);
    busyLineTimer->setSingleShot(true);
    busyLineTimer->setInterval(1000);
    connect(busyLineTimer, &QTimer::timeout, this, [this] {
        placeBusyLine();
        busyLabel->show();
        busyLabel->raise();
    });

    // Connected only now, so that loading the stored date does not write it back.
    connect(testButton, &QPushButton::clicked, this, &MainWindow::test_clicked);
    connect(practiceButton, &QPushButton::clicked, this, &MainWindow::practice_clicked);
    connect(examDateEdit.data(), &QDateEdit::dateChanged, this, &MainWindow::datechange);
}

void MainWindow::datechange()
{
    if (!examDateEdit)
        return;
    const QDate date = examDateEdit->date();
    if (!ExamDate::write(ExamDate::filePath(AppConfig::appDir), date))
        qDebug() << "can't open";
    daysLeftLabel->setText(daysText(ExamDate::daysLeft(QDate::currentDate(), date)));
}

bool MainWindow::provisionRecordDatabase(const std::function<void()> &openList)
{
    if (preparing || RecordPreparation::isRunning())
        return false;
    // The work replaces or rebuilds the file on its own connection: the
    // screens' one lets go of it here, on its own thread.
    closeRecordDatabase();
    const bool started =
        RecordPreparation::start(this, [this, openList](ProvisionOutcome outcome, const QString &message) {
            endBusy();
            if (provisionLetsListOpen(outcome)) {
                openList();
                return;
            }
            // An empty list would hide what went wrong; the candidate's
            // files stay where they are.
            showMessageBox(message);
        });
    if (started)
        showBusy();
    return started;
}

void MainWindow::showBusy()
{
    preparing = true;
    if (!waitCursorShown) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        waitCursorShown = true;
    }
    busyLineTimer->start();
}

void MainWindow::endBusy()
{
    preparing = false;
    busyLineTimer->stop();
    busyLabel->hide();
    if (waitCursorShown) {
        QApplication::restoreOverrideCursor();
        waitCursorShown = false;
    }
}

void MainWindow::placeBusyLine()
{
    // One line across the window, midway between the entry buttons and the
    // rights line (just under the buttons when they leave no room).
    const int height = busyLabel->fontMetrics().lineSpacing() + 4;
    const int below = testButton->geometry().bottom() + 1;
    int top = below + 12;
    if (const auto *rights = findChild<QLabel *>(QStringLiteral("rightsLabel"))) {
        const int room = rights->geometry().top() - below - height;
        if (room >= 0)
            top = below + room / 2;
    }
    busyLabel->setGeometry(0, qMin(top, this->height() - height), width(), height);
}

void MainWindow::test_clicked()
{
    provisionRecordDatabase([this] { openScreen(Screen::PaperList, this); });
}

void MainWindow::practice_clicked()
{
    provisionRecordDatabase([this] { openScreen(Screen::PracticeList, this); });
}

void MainWindow::accept2()
{
    // An unset or malformed service address fails the request at once and
    // the notice is hidden; a stalled or oversized reply fails the same way.
    checkRequest =
        ServiceClient::postForm(ServiceClient::serviceUrl(QStringLiteral("/zep/softcheck")),
                                CheckReply::requestFields(AppConfig::softVersion, AppConfig::appName), this,
                                [this](const ServiceReply &reply) { replyFinished(reply); });
}

void MainWindow::replyFinished(const ServiceReply &reply)
{
    checkAnswered = true;
    if (!reply.ok || CheckReply::decodeBody(reply.body).isEmpty()) {
        noticeLabel->hide();
        return;
    }
    const HomeNotice notice = HomeNotice::fromReply(CheckReply::parse(reply.body), AppConfig::softVersion);
    AppConfig::noticeUrl = notice.noticeUrl;
    AppConfig::downloadUrl = notice.downloadUrl;
    if (notice.kind == HomeNotice::Hidden) {
        noticeLabel->hide();
        return;
    }
    noticeLabel->setText(notice.text);
    noticeLabel->show();
}

void MainWindow::stopCheckRequest()
{
    // A closed or hidden home screen handles no reply any more.
    if (checkRequest)
        checkRequest->abort();
}

void MainWindow::fullscreen_clicked()
{
    const QSize screen = primaryScreenSize();
    if (UiState::fullScreen) {
        UiState::fullScreen = false;
        fullScreenButton->setIcon(sharedIcon(QLatin1String(kFullScreenPicture)));
        fullScreenButton->setIconSize(QSize(32, 32));
        fullScreenButton->setToolTip(QStringLiteral("全屏"));
        showMaximized();
        UiState::screenHeight =
            HomeGeometry::usableScreenHeight(screen.height(), style()->pixelMetric(QStyle::PM_TitleBarHeight),
                                             false);
    } else {
        UiState::fullScreen = true;
        fullScreenButton->setIcon(sharedIcon(QStringLiteral(":/image/exitfullScreen.png")));
        fullScreenButton->setIconSize(QSize(32, 32));
        fullScreenButton->setToolTip(QStringLiteral("退出全屏"));
        showFullScreen();
        UiState::screenHeight = screen.height();
    }
}

void MainWindow::Exit_btn_clicked()
{
    // Records under preparation are stopped once the event loop has ended;
    // the window goes at once.
    if (preparing)
        hide();
    ProgramEnd::request();
}

namespace {

// Opens the shipped database with a key option of the driver, which then
// decrypts or encrypts the file in place. A connection of its own, gone
// again before returning: "QBond" never carries the option.
bool convertShippedDatabase(const char *option)
{
    PrivateConnection shipped(QStringLiteral("shipped-key"), AppConfig::shippedDbPath,
                              AppConfig::dbPassPhrase, QLatin1String(option));
    return shipped.open();
}

} // namespace

bool MainWindow::migrateRecordDatabase()
{
    return ::migrateRecordDatabase();
}

void MainWindow::jiemi_clicked()
{
    // The shipped database may be being copied right now.
    if (RecordPreparation::isRunning()) {
        qDebug() << "records are being prepared; the shipped database is left as it is";
        return;
    }
    qDebug() << (convertShippedDatabase("QSQLITE_REMOVE_KEY") ? "数据库解密完成" : "数据库已解密");
}

void MainWindow::jiami_clicked()
{
    if (RecordPreparation::isRunning()) {
        qDebug() << "records are being prepared; the shipped database is left as it is";
        return;
    }
    qDebug() << (convertShippedDatabase("QSQLITE_CREATE_KEY") ? "数据库加密完成" : "数据库已加密");
}

void MainWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::RightButton)
        return;
    SettingMenu::popUp(this);
}

void MainWindow::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    if (!checkRequested) {
        checkRequested = true;
        QTimer::singleShot(0, this, &MainWindow::accept2);
        // Every child has taken its picture by now.
        QTimer::singleShot(0, &dropPreloadedPictures);
    }
}

void MainWindow::hideEvent(QHideEvent *event)
{
    // Minimising hides spontaneously; only a real hide stops the request.
    if (!event->spontaneous())
        stopCheckRequest();
    QDialog::hideEvent(event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    stopCheckRequest();
    if (examDateEdit) {
        delete examDateEdit.data();
        examDateEdit = nullptr;
    }
    closeRecordDatabase();
}
