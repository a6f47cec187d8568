#include "app/answercheck.h"
#include "app/appconfig.h"
#include "app/examsession.h"
#include "app/frmmessagebox.h"
#include "app/questionrecord.h"
#include "app/recorddatabase.h"
#include "app/screengeometry.h"
#include "app/screenhandover.h"
#include "app/sectionorder.h"
#include "app/uistate.h"

#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <numeric>

namespace {

// Read during static initialisation, before main: the shared records must
// already hold their start values then.
const QString titleSeenBeforeMain = UiState::windowTitle;
const int firstVerbalSeenBeforeMain = ExamSession::sectionOrders[1][1];
const int clockSeenBeforeMain = ExamSession::clockSeconds;

// Runs `action` on the next modal dialog once it is shown.
void onNextModal(std::function<void(QWidget *)> action)
{
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, action]() {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        action(modal);
    });
    poll->start();
}

QStringList orderNumbers(const SectionOrder &order)
{
    QStringList list;
    for (int value : order)
        list << QString::number(value);
    return list;
}

} // namespace

class tst_shell : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void recordsStartValues();
    void defaultOrders_data();
    void defaultOrders();
    void choiceParsing_data();
    void choiceParsing();
    void choiceRoundTrip();

    void answerCheck_data();
    void answerCheck();

    void messageBoxGeometry_data();
    void messageBoxGeometry();
    void messageBoxKinds_data();
    void messageBoxKinds();
    void messageBoxResult_data();
    void messageBoxResult();

    void handOverKeepsProgramRunning_data();
    void handOverKeepsProgramRunning();
    void handOverToNothingEndsProgram();
    void handOverRefusedClose();
    void closingLastWindowEndsProgram();

    void provisioning_data();
    void provisioning();
};

void tst_shell::initTestCase()
{
    Q_INIT_RESOURCE(resources);
}

void tst_shell::recordsStartValues()
{
    QCOMPARE(titleSeenBeforeMain, QStringLiteral("Velora新ZELKTarnelo"));
    QCOMPARE(UiState::windowTitle, QStringLiteral("Velora新ZELKTarnelo"));
    QCOMPARE(firstVerbalSeenBeforeMain, 45);
    QCOMPARE(clockSeenBeforeMain, 3899);

    QCOMPARE(ExamSession::testId, 0);
    QCOMPARE(ExamSession::position, 1);
    QCOMPARE(ExamSession::questionNumber, 1);
    QCOMPARE(ExamSession::section, QStringLiteral("Reading"));
    QVERIFY(ExamSession::sectionOrders == ::defaultSectionOrders);
    QVERIFY(std::all_of(ExamSession::activeOrder.begin(), ExamSession::activeOrder.end(),
                        [](int v) { return v == 0; }));
    QVERIFY(ExamSession::twoPartChoices.isEmpty());

    QCOMPARE(AppConfig::productLabel, QStringLiteral("ZELK"));
    QCOMPARE(AppConfig::appName, QStringLiteral("zelk"));
    QCOMPARE(AppConfig::softVersion, QStringLiteral("V1.0.3"));
    QVERIFY(!AppConfig::database.isValid());
    QCOMPARE(AppConfig::selectAllTestContext_M, QStringLiteral("select * from TestContext_M"));
    QCOMPARE(AppConfig::selectAllDictionary_Us, QStringLiteral("select * from Dictionary_Us"));

    QCOMPARE(UiState::defaultFontFamily, QStringLiteral("Tahoma"));
    QCOMPARE(UiState::screenWidth, 0);
    QCOMPARE(UiState::menuMode, 0);
    QVERIFY(UiState::wordBookWindow.isNull());

    QCOMPARE(currentQuestion.answerId, 0);
    QVERIFY(currentQuestion.trueAnswer.isEmpty());
}

void tst_shell::defaultOrders_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<int>>("blockStarts"); // question number at each section's first position
    QTest::addColumn<QList<int>>("blockLengths");
    QTest::newRow("1: essay, IR, quant, verbal") << 0 << QList<int>{1, 2, 14, 45}
                                                 << QList<int>{1, 12, 31, 36};
    QTest::newRow("2: verbal, quant, IR, essay") << 1 << QList<int>{45, 14, 2, 1}
                                                 << QList<int>{36, 31, 12, 1};
    QTest::newRow("3: quant, verbal, IR, essay") << 2 << QList<int>{14, 45, 2, 1}
                                                 << QList<int>{31, 36, 12, 1};
}

void tst_shell::defaultOrders()
{
    QFETCH(int, kind);
    QFETCH(QList<int>, blockStarts);
    QFETCH(QList<int>, blockLengths);
    const SectionOrder &order = ::defaultSectionOrders[kind];
    QCOMPARE(order[0], 0);
    QVERIFY(isValidSectionOrder(order));
    int position = 1;
    for (int b = 0; b < blockStarts.size(); ++b) {
        for (int i = 0; i < blockLengths[b]; ++i, ++position)
            QCOMPARE(order[position], blockStarts[b] + i);
    }
    QCOMPARE(position, 81);
}

void tst_shell::choiceParsing_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("usesText");
    QTest::addColumn<bool>("ok");

    QStringList own;
    SectionOrders shuffled = ::defaultSectionOrders;
    std::reverse(shuffled[0].begin() + 14, shuffled[0].begin() + 45);
    std::reverse(shuffled[1].begin() + 1, shuffled[1].begin() + 37);
    const QString ownText = formatSectionOrders(shuffled);
    const QStringList ownItems = ownText.split(',');

    QTest::newRow("built-in") << "1" << false << true;
    QTest::newRow("own orders") << ownText << true << true;
    QTest::newRow("empty") << "" << false << false;
    QTest::newRow("garbage") << "abc" << false << false;
    QTest::newRow("242 items") << QStringList(ownItems.mid(0, 242)).join(',') << false << false;
    QTest::newRow("244 items") << ownText + ",5" << false << false;
    QTest::newRow("trailing comma") << ownText + "," << false << false;
    QStringList bad = ownItems;
    bad[5] = "x";
    QTest::newRow("not a number") << bad.join(',') << false << false;
    bad = ownItems;
    bad[100] = "81";
    QTest::newRow("out of range") << bad.join(',') << false << false;
    bad = ownItems;
    bad[200] = bad[201];
    QTest::newRow("duplicate") << bad.join(',') << false << false;
    bad = ownItems;
    bad[81] = "7";
    QTest::newRow("entry 0 not 0") << bad.join(',') << false << false;
    QTest::newRow("negative") << QString(ownText).replace(QLatin1String(",1,"), QLatin1String(",-1,"))
                              << false << false;
}

void tst_shell::choiceParsing()
{
    QFETCH(QString, choice);
    QFETCH(bool, usesText);
    QFETCH(bool, ok);
    bool parsedOk = !ok;
    const SectionOrders orders = parseSectionOrders(choice, &parsedOk);
    QCOMPARE(parsedOk, ok);
    if (usesText)
        QCOMPARE(formatSectionOrders(orders), choice);
    else
        QVERIFY(orders == ::defaultSectionOrders);
    for (const SectionOrder &order : orders)
        QVERIFY(isValidSectionOrder(order));
}

void tst_shell::choiceRoundTrip()
{
    const QString text = formatSectionOrders(::defaultSectionOrders);
    QCOMPARE(text.split(',').size(), 243);
    QCOMPARE(text.left(8), QStringLiteral("0,1,2,3,"));
    QCOMPARE(orderNumbers(parseSectionOrders(text)[2]).mid(0, 3),
             (QStringList{"0", "14", "15"}));
    QCOMPARE(sectionOrderIndex("1"), 0);
    QCOMPARE(sectionOrderIndex("3"), 2);
    QCOMPARE(sectionOrderIndex("4"), -1);
    QCOMPARE(sectionOrderIndex(""), -1);
}

void tst_shell::answerCheck_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("trueAnswer");
    QTest::addColumn<bool>("correct");
    QTest::newRow("letter") << "B" << "B" << true;
    QTest::newRow("wrong letter") << "A" << "B" << false;
    QTest::newRow("empty answer") << "" << "B" << false;
    QTest::newRow("empty both") << "" << "" << false;
    QTest::newRow("empty true answer") << "A" << "" << false;
    QTest::newRow("prefix of a number") << "1" << "10" << false;
    QTest::newRow("partial composite") << "Y;N" << "Y;N;Y" << false;
    QTest::newRow("whole composite") << "Y;N;Y" << "Y;N;Y" << true;
    QTest::newRow("second alternative") << "1/4" << "0.25@1/4" << true;
    QTest::newRow("first alternative") << "0.25" << "0.25@1/4" << true;
    QTest::newRow("part of an alternative") << "0.2" << "0.25@1/4" << false;
    QTest::newRow("the separator") << "@" << "A@B" << false;
    QTest::newRow("two letters") << "A@B" << "A@B" << false;
    QTest::newRow("case matters") << "b" << "B" << false;
    QTest::newRow("spaces matter") << "B " << "B" << false;
    QTest::newRow("empty alternative") << "A" << "@A" << true;
}

void tst_shell::answerCheck()
{
    QFETCH(QString, answer);
    QFETCH(QString, trueAnswer);
    QFETCH(bool, correct);
    QCOMPARE(isAnswerCorrect(answer, trueAnswer), correct);
}

void tst_shell::messageBoxGeometry_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QRect>("box");
    QTest::addColumn<int>("infoWidth");
    QTest::newRow("1920x1080") << QSize(1920, 1080) << QRect(686, 398, 548, 284) << 408;
    QTest::newRow("1366x768") << QSize(1366, 768) << QRect(488, 283, 390, 202) << 250;
}

void tst_shell::messageBoxGeometry()
{
    QFETCH(QSize, screen);
    QFETCH(QRect, box);
    QFETCH(int, infoWidth);
    const MessageBoxGeometry geometry = ::messageBoxGeometry(screen);
    QCOMPARE(geometry.box, box);
    QCOMPARE(geometry.infoWidth, infoWidth);
    QCOMPARE(aboutBoxGeometry(QSize(1920, 1080)), QRect(720, 432, 480, 216));
}

void tst_shell::messageBoxKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<bool>("cancelShown");
    QTest::newRow("information") << 0 << "提示" << "info.png" << false;
    QTest::newRow("question") << 1 << "询问" << "question.png" << true;
    QTest::newRow("error") << 2 << "错误" << "error.png" << false;
    QTest::newRow("other") << 7 << "提示" << "info.png" << true;
}

void tst_shell::messageBoxKinds()
{
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(QString, icon);
    QFETCH(bool, cancelShown);
    UiState::screenWidth = 1920;
    UiState::screenHeight = 1080;
    auto *box = new frmMessageBox;
    const QString longText = QString(400, QChar(0x5B57));
    box->setTextAndKind(longText, kind);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box));
    auto *titleLabel = box->findChild<QLabel *>("lab_Title");
    auto *info = box->findChild<QLabel *>("labInfo");
    auto *iconLabel = box->findChild<QLabel *>("labIcoMain");
    auto *ok = box->findChild<QPushButton *>("btnOk");
    auto *cancel = box->findChild<QPushButton *>("btnCancel");
    QVERIFY(titleLabel && info && iconLabel && ok && cancel);
    QVERIFY(box->findChild<QWidget *>("widget_title"));
    QCOMPARE(titleLabel->text().contains(title), true);
    QVERIFY(iconLabel->styleSheet().contains(icon));
    QCOMPARE(info->text(), longText);
    QVERIFY(ok->isVisible());
    QCOMPARE(ok->text(), QStringLiteral("确定(&O)"));
    QCOMPARE(cancel->isVisible(), cancelShown);
    // A long text wraps; the box keeps its fixed size.
    QCOMPARE(box->size(), QSize(548, 284));
    QCOMPARE(info->width(), 408);
    QCOMPARE(box->pos(), QPoint(686, 398));
    QVERIFY(box->windowFlags() & Qt::FramelessWindowHint);
    box->close();
}

void tst_shell::messageBoxResult_data()
{
    QTest::addColumn<QString>("way"); // how the box is left
    QTest::addColumn<QString>("earlier"); // what an earlier box left behind
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QString>("result");
    QTest::newRow("OK") << "ok" << "取消" << true << "确定";
    QTest::newRow("Alt+O") << "alt+o" << "取消" << true << "确定";
    QTest::newRow("Cancel") << "cancel" << "确定" << false << "取消";
    QTest::newRow("Alt+C") << "alt+c" << "确定" << false << "取消";
    QTest::newRow("Escape after an earlier OK") << "escape" << "确定" << false << "取消";
    QTest::newRow("window closed after an earlier OK") << "close" << "确定" << false << "取消";
    QTest::newRow("rejected after an earlier OK") << "reject" << "确定" << false << "取消";
}

void tst_shell::messageBoxResult()
{
    QFETCH(QString, way);
    QFETCH(QString, earlier);
    QFETCH(bool, confirmed);
    QFETCH(QString, result);
    UiState::messageBoxResult = earlier;
    QPointer<QWidget> seen;
    bool handled = false;
    onNextModal([way, &seen, &handled](QWidget *modal) {
        seen = modal;
        handled = true;
        if (way == "ok")
            QTest::mouseClick(modal->findChild<QPushButton *>("btnOk"), Qt::LeftButton);
        else if (way == "cancel")
            QTest::mouseClick(modal->findChild<QPushButton *>("btnCancel"), Qt::LeftButton);
        else if (way == "alt+o")
            QTest::keyClick(modal, Qt::Key_O, Qt::AltModifier);
        else if (way == "alt+c")
            QTest::keyClick(modal, Qt::Key_C, Qt::AltModifier);
        else if (way == "escape")
            QTest::keyClick(modal, Qt::Key_Escape);
        else if (way == "close")
            QCoreApplication::postEvent(modal->windowHandle(), new QCloseEvent);
        else
            static_cast<QDialog *>(modal)->reject();
    });
    QCOMPARE(confirmMessageBox(QStringLiteral("重做这套题吗?")), confirmed);
    QCOMPARE(UiState::messageBoxResult, result);
    QVERIFY(handled);
    // The box deletes itself once it is closed.
    QVERIFY(seen.isNull());
}

void tst_shell::handOverKeepsProgramRunning_data()
{
    QTest::addColumn<bool>("hide");
    QTest::addColumn<QString>("next"); // how the next screen comes up
    QTest::newRow("close, helper shows") << false << "plain";
    QTest::newRow("close, screen shows itself") << false << "shows itself";
    QTest::newRow("close, screen defers its show") << false << "deferred show";
    QTest::newRow("close, modal box before the next screen") << false << "modal first";
    QTest::newRow("hide, helper shows") << true << "plain";
    QTest::newRow("hide, modal box before the next screen") << true << "modal first";
}

void tst_shell::handOverKeepsProgramRunning()
{
    QFETCH(bool, hide);
    QFETCH(QString, next);
    QPointer<QWidget> first = new QWidget;
    first->setAttribute(Qt::WA_DeleteOnClose);
    first->show();
    QPointer<QWidget> second;
    bool oldVisibleWhileBuilding = true;

    QTimer::singleShot(0, [&]() {
        handOverScreen(first, hide ? LeaveMode::Hide : LeaveMode::Close, [&]() -> QWidget * {
            // The old screen is already out of view when the next one is built.
            oldVisibleWhileBuilding = first && first->isVisible();
            if (next == "modal first") {
                // A nested event loop while no screen is visible.
                onNextModal([](QWidget *modal) { QTest::keyClick(modal, Qt::Key_Escape); });
                showMessageBoxOfKind(QStringLiteral("提示"), 0);
            }
            second = new QWidget;
            second->setAttribute(Qt::WA_DeleteOnClose);
            if (next == "shows itself")
                second->show();
            else if (next == "deferred show")
                QTimer::singleShot(0, second.data(), &QWidget::show);
            return second;
        });
        // Let every deferred close, delete and quit be processed, then end
        // the loop with a code of our own.
        QTimer::singleShot(50, []() { QCoreApplication::exit(42); });
    });
    QCOMPARE(QCoreApplication::exec(), 42);
    QVERIFY(!oldVisibleWhileBuilding);
    QVERIFY(second);
    QVERIFY(second->isVisible());
    QCOMPARE(first.isNull(), !hide);
    if (hide)
        QVERIFY(!first->isVisible());
    delete first;
    delete second;
}

void tst_shell::handOverToNothingEndsProgram()
{
    auto *only = new QWidget;
    only->setAttribute(Qt::WA_DeleteOnClose);
    only->show();
    QTimer::singleShot(0, [only]() {
        handOverScreen(only, LeaveMode::Close, []() -> QWidget * { return nullptr; });
    });
    QTimer fallback;
    fallback.setSingleShot(true);
    connect(&fallback, &QTimer::timeout, []() { QCoreApplication::exit(42); });
    fallback.start(5000);
    QCOMPARE(QCoreApplication::exec(), 0);
}

void tst_shell::handOverRefusedClose()
{
    class Stubborn : public QWidget
    {
    protected:
        void closeEvent(QCloseEvent *event) override { event->ignore(); }
    };
    Stubborn current;
    current.show();
    bool built = false;
    QWidget *next = handOverScreen(&current, LeaveMode::Close, [&built]() -> QWidget * {
        built = true;
        return new QWidget;
    });
    QVERIFY(!next);
    QVERIFY(!built);
    QVERIFY(current.isVisible());
}

void tst_shell::closingLastWindowEndsProgram()
{
    auto *only = new QWidget;
    only->setAttribute(Qt::WA_DeleteOnClose);
    only->show();
    QVERIFY(QTest::qWaitForWindowExposed(only));
    // The close the window frame sends, delivered through the event loop.
    QTimer::singleShot(0, [only]() {
        QCoreApplication::postEvent(only->windowHandle(), new QCloseEvent);
    });
    QTimer fallback;
    fallback.setSingleShot(true);
    connect(&fallback, &QTimer::timeout, []() { QCoreApplication::exit(42); });
    fallback.start(5000);
    QCOMPARE(QCoreApplication::exec(), 0);
}

void tst_shell::provisioning_data()
{
    QTest::addColumn<bool>("recordFolder");
    QTest::addColumn<QByteArray>("recordContent"); // empty: no record database
    QTest::addColumn<QByteArray>("marker");       // "-": no Version.txt
    QTest::addColumn<bool>("shipped");
    QTest::addColumn<bool>("shippedReadOnly");
    QTest::addColumn<bool>("migrationSucceeds");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("migrations");
    QTest::addColumn<QByteArray>("markerAfter"); // "-": no Version.txt
    QTest::addColumn<QByteArray>("recordAfter"); // empty: no record database

    const QByteArray old("records");
    const QByteArray shipped("shipped bank");
    QTest::newRow("first entry, no folder")
        << false << QByteArray() << QByteArray("-") << true << false << false
        << int(ProvisionOutcome::Copied) << 0 << QByteArray("103") << shipped;
    QTest::newRow("read-only shipped file")
        << false << QByteArray() << QByteArray("-") << true << true << false
        << int(ProvisionOutcome::Copied) << 0 << QByteArray("103") << shipped;
    QTest::newRow("no shipped database")
        << false << QByteArray() << QByteArray("-") << false << false << false
        << int(ProvisionOutcome::CopyFailed) << 0 << QByteArray("-") << QByteArray();
    QTest::newRow("empty leftover file")
        << true << QByteArray("") << QByteArray("-") << true << false << false
        << int(ProvisionOutcome::Copied) << 0 << QByteArray("103") << shipped;
    QTest::newRow("marker 103")
        << true << old << QByteArray("103") << true << false << true
        << int(ProvisionOutcome::UpToDate) << 0 << QByteArray("103") << old;
    QTest::newRow("marker 102, migration fails")
        << true << old << QByteArray("102") << true << false << false
        << int(ProvisionOutcome::MigrationFailed) << 1 << QByteArray("102") << old;
    QTest::newRow("marker 102, migration succeeds")
        << true << old << QByteArray("102") << true << false << true
        << int(ProvisionOutcome::Migrated) << 1 << QByteArray("103") << old;
    QTest::newRow("marker V1.0.2")
        << true << old << QByteArray("V1.0.2") << true << false << true
        << int(ProvisionOutcome::Migrated) << 1 << QByteArray("103") << old;
    QTest::newRow("marker V1.0.3")
        << true << old << QByteArray("V1.0.3\n") << true << false << true
        << int(ProvisionOutcome::UpToDate) << 0 << QByteArray("V1.0.3\n") << old;
    QTest::newRow("no Version.txt")
        << true << old << QByteArray("-") << true << false << true
        << int(ProvisionOutcome::MarkerUnreadable) << 0 << QByteArray("-") << old;
}

void tst_shell::provisioning()
{
    QFETCH(bool, recordFolder);
    QFETCH(QByteArray, recordContent);
    QFETCH(QByteArray, marker);
    QFETCH(bool, shipped);
    QFETCH(bool, shippedReadOnly);
    QFETCH(bool, migrationSucceeds);
    QFETCH(int, outcome);
    QFETCH(int, migrations);
    QFETCH(QByteArray, markerAfter);
    QFETCH(QByteArray, recordAfter);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString appDir = root.filePath("install");
    QVERIFY(QDir().mkpath(appDir + "/resource"));
    AppConfig::appDir = appDir;
    AppConfig::appDataDir = root.filePath("appdata");
    AppConfig::setDatabasePaths();
    const QString folder = AppConfig::appDataDir + "/ZELK_RECORD";
    QCOMPARE(AppConfig::recordDbPath, folder + "/ZELK.db");
    QCOMPARE(AppConfig::shippedDbPath, appDir + "/resource/ZELK.db");

    auto writeFile = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    if (shipped) {
        writeFile(AppConfig::shippedDbPath, "shipped bank");
        if (shippedReadOnly)
            QFile::setPermissions(AppConfig::shippedDbPath, QFile::ReadOwner | QFile::ReadUser);
    }
    if (recordFolder) {
        QVERIFY(QDir().mkpath(folder));
        if (!recordContent.isNull())
            writeFile(AppConfig::recordDbPath, recordContent);
        if (marker != "-")
            writeFile(folder + "/Version.txt", marker);
    }

    int calls = 0;
    const ProvisionOutcome result = provisionRecordDatabase([&calls, migrationSucceeds]() {
        ++calls;
        return migrationSucceeds;
    });
    QCOMPARE(int(result), outcome);
    QCOMPARE(calls, migrations);

    QFile markerFile(folder + "/Version.txt");
    if (markerAfter == "-") {
        QVERIFY(!markerFile.exists());
    } else {
        QVERIFY(markerFile.open(QIODevice::ReadOnly));
        QCOMPARE(markerFile.readAll(), markerAfter);
    }
    QFile record(AppConfig::recordDbPath);
    if (recordAfter.isEmpty()) {
        QVERIFY(!record.exists());
    } else {
        QVERIFY(record.open(QIODevice::ReadWrite)); // the owner can write it
        QCOMPARE(record.readAll(), recordAfter);
    }
}

QTEST_MAIN(tst_shell)
#include "tst_shell.moc"
