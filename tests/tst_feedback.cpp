/*
 * Qt Test suite for the error-report form and the reading-font dialog. The report half first
 * checks the ErrorReport functions that turn a question into an information line, a form body and
 * the meaning of a reply, then opens the real form, clicks its send button and lets it post to a
 * local HTTP server. The font half works the dialog's drop-downs and compares UiState, the target
 * widgets and the stored settings. The form and the dialog take their input from process-wide
 * state, so init() puts that state back to known values before each test row. Boxes and dialogs
 * are answered by a DialogDriver, which has to be armed before the step that makes them appear.
 */
#include "app/startup.h"
#include "feedback/errorreportform.h"
#include "feedback/readingfontdialog.h"
#include "platform/servicerequest.h"
#include "platform/serviceclient.h"
#include "platform/servicesettings.h"
#include "rules/errorreport.h"
#include "store/appconfig.h"
#include "store/examsession.h"
#include "ui/uistate.h"

#include "support/debugcapture.h"
#include "support/dialogdriver.h"
#include "support/localhttpserver.h"
#include "support/lookchecks.h"
#include "support/processrecords.h"
#include "support/screentesthelpers.h"
#include "support/testenvironment.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTextEdit>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

using ErrorReport::Host;
// Host and ReplyKind are columns in the data tables. QTest::addColumn and QFETCH need the type
// known to Qt's meta-type system, and the macro has to stand at global scope, outside the
// namespace below.
Q_DECLARE_METATYPE(ErrorReport::Host)
Q_DECLARE_METATYPE(ErrorReport::ReplyKind)

namespace {

// Two of the numbers are easily swapped, since both are int: questionNumber comes third and
// position fifth. The tables below give them different values where it matters which one is used.
ErrorReport::Question question(int testId, const QString &section, int questionNumber, const QString &kind,
                               int position, const QString &location)
{
    ErrorReport::Question q;
    q.testId = testId;
    q.section = section;
    q.questionNumber = questionNumber;
    q.testKind = kind;
    q.position = position;
    q.location = location;
    return q;
}

// What DialogDriver reads from a message box: its title line, then the text.
QString errorBox(const QString &text)
{
    return QStringLiteral("错误\n") + text;
}

// Goes with boxKind 0 in the replyMeaning table, the accepted report; errorBox goes with boxKind
// 2.
QString infoBox(const QString &text)
{
    return QStringLiteral("提示\n") + text;
}

// The font dialog's two drop-downs as "family/size".
QString shownFont(QWidget *dialog)
{
    // Gives for example "Georgia/17". The combos are found by object name, so renaming one in the
    // dialog breaks this at run time, not at compile time.
    return dialog->findChild<QComboBox *>(QStringLiteral("fontFamilyCombo"))->currentText() + QLatin1Char('/')
           + dialog->findChild<QComboBox *>(QStringLiteral("fontSizeCombo"))->currentText();
}

// A fresh object for each look at the store. QSettings objects on the same location within one
// process see each other's changes at once, so a temporary reads what the dialog has just written.
QSettings appSettings()
{
    return QSettings(AppConfig::appName, AppConfig::appName);
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot of the same name without the suffix, and init() and cleanup() run around each
// row, not just around each function.
class tst_feedback : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void infoLine_data();
    void infoLine();
    void formTextsReadable_data();
    void formTextsReadable();
    void sentPlace_data();
    void sentPlace();
    void fieldsInOrder();
    void descriptionCheck_data();
    void descriptionCheck();
    void replyMeaning_data();
    void replyMeaning();

    void replyCodes_data();
    void replyCodes();
    void bodyArrivesWhole();
    void emptyDescriptionSendsNothing();
    void failedTransfers_data();
    void failedTransfers();
    void twoSendsTwoReplies();
    void secondOpenRaises();
    void escapeThenReopen();
    void outlivesHost();
    void closeButtonOnlyInRunner();

    void fontOpeningWritesNothing();
    void fontChangeStoresAndApplies();
    void fontRestore();
    void fontWheelChangesLive();
    void fontRoundTripIntoStartUp_data();
    void fontRoundTripIntoStartUp();

private:
    ErrorReportForm *openForm(Host kind);
    // Clicks "提交" and waits for the service's request.
    void send(ErrorReportForm *form, const QString &text);

    // Made once in initTestCase() and kept for the whole run, unlike the three members below,
    // which belong to a single row.
    std::unique_ptr<TestEnvironment> environment;
    // New for each row, so its request count starts from nothing; emptyDescriptionSendsNothing
    // relies on that.
    std::unique_ptr<LocalHttpServer> server;
    // The widget handed to the form and the font dialog as the place they are opened from.
    // outlivesHost destroys it early to show that the form does not go with it.
    std::unique_ptr<QWidget> host;
    // Filled by ErrorReportForm::open and turned null by Qt when the form is destroyed. The tests
    // read null as "closed and deleted"; a form that is merely hidden would still count as there.
    QPointer<ErrorReportForm> form;
};

void tst_feedback::initTestCase()
{
    // Registers the compiled-in resources by hand, which Qt needs when they are linked from a
    // static library. formTextsReadable reads its style sheet from them.
    Q_INIT_RESOURCE(resources);
    environment = std::make_unique<TestEnvironment>();
    // When a check in initTestCase() fails, Qt Test runs none of the test functions, so no test
    // works in a half-made environment.
    QVERIFY(environment->isValid());
    UiState::screenWidth = 1920;
    UiState::screenHeight = 1080;
    // The same 13 that fontRestore and fontRoundTripIntoStartUp expect as the size after going
    // back to the default.
    UiState::defaultFontSize = 13;
}

void tst_feedback::init()
{
    resetProcessRecords();
    server = std::make_unique<LocalHttpServer>();
    QVERIFY(server->isListening());
    // The server is a new one for each row, so its address has to be set again. This also undoes
    // the "no address" row of failedTransfers, which leaves an empty base behind.
    QVERIFY(ServiceSettings::setMakerServiceBase(server->baseUrl().toString()));
    host = std::make_unique<QWidget>();
    host->show();
    // Opening the form can change ExamSession::location, and some tests set their own question, so
    // the whole session is written anew instead of trusting what the last row left.
    ExamSession::testId = 12;
    ExamSession::section = QStringLiteral("Reading");
    ExamSession::questionNumber = 5;
    ExamSession::testKind = QStringLiteral("1");
    ExamSession::position = 50;
    ExamSession::location = QStringLiteral("5");
    // fontChangeStoresAndApplies starts from the font set here: it changes only the family at
    // first and expects size 13 to be stored with it.
    UiState::readingFont = UiState::readingFontFrom(QString(), 0);
    // Removing the group name drops the keys under it, setfont/style and setfont/size.
    // fontOpeningWritesNothing can then take the presence of either key as a write by the dialog.
    appSettings().remove(QStringLiteral("setfont"));
}

void tst_feedback::cleanup()
{
    // failedTransfers and outlivesHost shorten the deadline to 300 ms. The value is process-wide,
    // so it has to be taken back before the next test waits for a real reply.
    ServiceClient::setTimeoutOverrideMs(0);
    // Tests that expect the form to stay, and tests that stop at a failed check, leave it open. If
    // it is already gone the pointer is null and nothing is deleted twice.
    if (form)
        delete form.data();
    // Comes after the form, which was opened from this host. In outlivesHost the pointer is
    // already empty by now, and resetting it again does nothing.
    host.reset();
    server.reset();
    // Objects given to deleteLater() normally wait for the event loop. Flushing them here keeps
    // leftovers of this row from being destroyed in the middle of the next one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

ErrorReportForm *tst_feedback::openForm(Host kind)
{
    // The member goes in as the slot for the one open form: open() puts a new form there, or
    // returns the one it already points at, as secondOpenRaises shows.
    return ErrorReportForm::open(host.get(), kind, form);
}

// Fills in the text and clicks, nothing more: click() runs the form's handler before it returns,
// and waiting for the request or the box is left to the caller. Arm a DialogDriver first if a box
// can follow.
void tst_feedback::send(ErrorReportForm *open, const QString &text)
{
    open->feedbackTextEdit->setPlainText(text);
    open->findChild<QPushButton *>(QStringLiteral("sendButton"))->click();
}

// ---- information line ------------------------------------------------------

void tst_feedback::formTextsReadable_data()
{
    QTest::addColumn<QString>("name");
    // The rows hold object names, which formTextsReadable looks up on the open form.
    QTest::newRow("information line") << "feedbackInfoEdit";
    QTest::newRow("error type") << "feedbackTypeCombo";
}

// Under the program's style sheet: the line that names the question stays
// greyed (it cannot be edited) and still reads against its white.
void tst_feedback::formTextsReadable()
{
    QFETCH(QString, name);
    const QString previous = qApp->styleSheet();
    const QString previousText = UiState::styleSheet;
    // A failed QVERIFY returns from the function at once, so the restoring hangs on scope exit.
    // Both the application's sheet and the copy in UiState are process-wide and would otherwise
    // colour the tests that follow.
    const auto restore = qScopeGuard([&] {
        qApp->setStyleSheet(previous);
        UiState::styleSheet = previousText;
    });
    UiState::styleSheet = readFileLatin1(QStringLiteral(":/image/navy.css"));
    // Without this check a missing resource would go unnoticed, and the contrast would be measured
    // on the default look.
    QVERIFY(!UiState::styleSheet.isEmpty());
    qApp->setStyleSheet(UiState::styleSheet);
    ErrorReportForm *open = openForm(Host::MockAnalysis);
    // The picture is taken only once the window is on screen, so that layout and style have been
    // applied to it.
    QVERIFY(QTest::qWaitForWindowExposed(open));
    auto *widget = open->findChild<QWidget *>(name);
    QVERIFY(widget);
    QRect rect;
    const QImage image = grabWithRect(widget, &rect);
    const QColor background = dominantColour(image, rect);
    // The frame is left out; the drop-down's arrow too.
    QRect text = rect.adjusted(4, 4, -4, -4);
    // setWidth() keeps the left edge, so a field 308 pixels wide is first trimmed to 300 and then
    // cut to its left 200.
    text.setWidth(text.width() * 2 / 3);
    const double strongest = strongestContrast(image, text, background);
    // The strongest contrast counts because smoothed glyph edges are always paler than the letters
    // themselves. On failure the message gives the measured ratio and the background colour.
    QVERIFY2(strongest >= 4.5, qPrintable(QStringLiteral("%1 on %2").arg(strongest).arg(background.name())));
}

void tst_feedback::infoLine_data()
{
    QTest::addColumn<Host>("kind");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("testKind");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("questionNumber");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("location");

    // In the practice rows the number shown is questionNumber as it stands, testKind is empty and
    // position stays at 1. The section is shown under another name: Reading as Verbal, Writing and
    // Language as Prep.
    QTest::newRow("practice reading") << Host::PracticeRunner << "Reading"
                                      << "" << 1 << 5 << "ZELK练习题 第12套 Verbal 第5题"
                                      << "5";
    QTest::newRow("practice writing") << Host::PracticeRunner << "Writing and Language"
                                      << "" << 1 << 7 << "ZELK练习题 第12套 Prep 第7题"
                                      << "7";
    QTest::newRow("practice calculator math") << Host::PracticeRunner << "Math _Calculator"
                                              << "" << 1 << 9 << "ZELK练习题 第12套 Quantitative 第9题"
                                              << "9";
    // The viewer shows the full name here but sends the short one, as the "viewer math" row of
    // sentPlace has it.
    QTest::newRow("practice viewer math shows full name")
        << Host::PracticeAnalysis << "Math"
        << "" << 1 << 3 << "ZELK练习题 第12套 Quantitative 第3题"
        << "3";
    // With a section that is not recognised the name is left out, hence the two blanks in a row,
    // and the location the session already had, "old", stands where the number would be.
    QTest::newRow("practice unknown section") << Host::PracticeRunner << "IR"
                                              << "" << 1 << 4 << "ZELK练习题 第12套  第old题"
                                              << "old";
    // Mock rows give position and questionNumber different values to tell them apart. The expected
    // 4 is position 40 less 36; in the next row, with another order, the expected 1 is position 32
    // less 31.
    QTest::newRow("mock order 2 math") << Host::MockAnalysis << "Math"
                                       << "2" << 40 << 51 << "ZELK完整真题 第12套 Quantitative 第4题"
                                       << "4";
    QTest::newRow("mock order 3 reading") << Host::MockAnalysis << "Reading"
                                          << "3" << 32 << 45 << "ZELK完整真题 第12套 Verbal 第1题"
                                          << "1";
    QTest::newRow("mock order 1 IR") << Host::MockAnalysis << "IR"
                                     << "1" << 2 << 2 << "ZELK完整真题 第12套 IR 第1题"
                                     << "1";
    // An unknown order gives the same result as an unknown section in the row after it: either one
    // alone is enough to drop the name and keep the old location.
    QTest::newRow("mock unknown order") << Host::MockAnalysis << "IR"
                                        << "4" << 2 << 2 << "ZELK完整真题 第12套  第old题"
                                        << "old";
    QTest::newRow("mock unknown section") << Host::MockAnalysis << "Writing"
                                          << "1" << 2 << 2 << "ZELK完整真题 第12套  第old题"
                                          << "old";
}

void tst_feedback::infoLine()
{
    QFETCH(Host, kind);
    QFETCH(QString, section);
    QFETCH(QString, testKind);
    QFETCH(int, position);
    QFETCH(int, questionNumber);
    QFETCH(QString, line);
    QFETCH(QString, location);

    // The location starts out as the recognisable "old", so a row shows whether it was replaced by
    // a new number or came through untouched.
    const ErrorReport::Question q =
        question(12, section, questionNumber, testKind, position, QStringLiteral("old"));
    const ErrorReport::Place place = ErrorReport::formPlace(kind, q);
    QCOMPARE(ErrorReport::infoLine(place), line);
    QCOMPARE(place.location, location);

    // The form shows the same line and leaves the same location.
    ExamSession::testId = 12;
    ExamSession::section = section;
    ExamSession::testKind = testKind;
    ExamSession::position = position;
    ExamSession::questionNumber = questionNumber;
    ExamSession::location = QStringLiteral("old");
    // openForm() passes no question along; the form takes it from ExamSession, which therefore has
    // to be filled before this call.
    ErrorReportForm *open = openForm(kind);
    QCOMPARE(open->feedbackInfoEdit->text(), line);
    QVERIFY(!open->feedbackInfoEdit->isEnabled());
    // Opening the form writes the worked-out location back to the session, so it is more than a
    // display step.
    QCOMPARE(ExamSession::location, location);
    QCOMPARE(open->size(), QSize(834, 568));
}

void tst_feedback::sentPlace_data()
{
    QTest::addColumn<Host>("kind");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("testKind");
    QTest::addColumn<int>("questionNumber");
    QTest::addColumn<QString>("sentSection");
    QTest::addColumn<QString>("number");

    // What is sent does not depend on the order of the sections, unlike the line shown in the
    // form: question 50 becomes 6 for each of the three orders.
    for (const char *order : {"1", "2", "3"})
        QTest::addRow("mock reading 50, order %s", order)
            << Host::MockAnalysis << "Reading" << order << 50 << "Verbal"
            << "6";
    // The amount taken off differs by section: 50 became 6 for Reading, 20 becomes 7 here and 13
    // becomes 12 for IR.
    QTest::newRow("mock math") << Host::MockAnalysis << "Math"
                               << "2" << 20 << "Quantitative"
                               << "7";
    QTest::newRow("mock IR") << Host::MockAnalysis << "IR"
                             << "3" << 13 << "IR"
                             << "12";
    // An unknown mock section is sent with both name and number empty. The old location does not
    // step in for the number as it does in the information line.
    QTest::newRow("mock unknown") << Host::MockAnalysis << "Writing"
                                  << "1" << 13 << ""
                                  << "";
    QTest::newRow("runner math") << Host::PracticeRunner << "Math"
                                 << "" << 8 << "Quantitative"
                                 << "8";
    // The one row with the short "Quant". The runner sends "Quantitative" for its math section, so
    // the two practice hosts must not be merged into one case.
    QTest::newRow("viewer math") << Host::PracticeAnalysis << "Math _NoCalculator"
                                 << "" << 8 << "Quant"
                                 << "8";
    QTest::newRow("viewer writing") << Host::PracticeAnalysis << "Writing and Language"
                                    << "" << 7 << "Prep"
                                    << "7";
}

void tst_feedback::sentPlace()
{
    QFETCH(Host, kind);
    QFETCH(QString, section);
    QFETCH(QString, testKind);
    QFETCH(int, questionNumber);
    QFETCH(QString, sentSection);
    QFETCH(QString, number);

    // The position is fixed at 1 while questionNumber varies, so the expected numbers can only
    // come from questionNumber.
    const ErrorReport::Place place =
        ErrorReport::sentPlace(kind,
                               question(3, section, questionNumber, testKind, 1, QStringLiteral("loc")));
    QCOMPARE(place.section, sentSection);
    QCOMPARE(place.number, number);
    QCOMPARE(place.setNumber, QStringLiteral("3"));
    // The mock-test side never moves the location.
    if (kind == Host::MockAnalysis)
        QCOMPARE(place.location, QStringLiteral("loc"));
}

void tst_feedback::fieldsInOrder()
{
    const ErrorReport::Place place =
        ErrorReport::sentPlace(Host::PracticeRunner, question(3, QStringLiteral("Writing and Language"), 7,
                                                              QString(), 1, QString()));
    const QList<QPair<QString, QString>> fields =
        ErrorReport::formFields(QStringLiteral("答案错误"), QStringLiteral(" a b "), place,
                                QStringLiteral("V1.0.3"), QString(), QString());
    QStringList names;
    for (const auto &field : fields)
        names << field.first;
    // These names go over the wire exactly as spelled, "moudle" included, and bodyArrivesWhole
    // looks for the same start in the raw body. Changing a name or the order changes what the
    // service receives.
    QCOMPARE(names,
             QStringList({"method", "moudle", "content", "currentPart", "softVersion", "qq", "mobile"}));
    QCOMPARE(fields[0].second, QStringLiteral("submitmessage"));
    QCOMPARE(fields[1].second, QStringLiteral("zelk"));
    // The blanks around the description are kept as typed; the check for an empty description does
    // not trim what is sent.
    QCOMPARE(fields[2].second, QStringLiteral("<错题类型选择：答案错误><错题内容描述： a b >"));
    QCOMPARE(fields[3].second,
             QStringLiteral("<试卷分类：ZELK练习题><试卷套数：第3套><题目分类：Prep><分类题号：第7题>"));
    // Contact fields left blank are still sent, with empty values, so the list stays at seven
    // entries.
    QCOMPARE(fields[5].second, QString());
    QCOMPARE(fields[6].second, QString());
}

void tst_feedback::descriptionCheck_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("empty");
    QTest::newRow("nothing") << "" << true;
    QTest::newRow("blanks") << "   " << true;
    QTest::newRow("letter among blanks") << "  a  " << false;
    // Only the ordinary blank counts as nothing. A line break, a tab or a full-width blank is
    // content, so QString::trimmed(), which strips all of these, would give the wrong answer here.
    QTest::newRow("line break") << "\n" << false;
    QTest::newRow("tab") << "\t" << false;
    QTest::newRow("full-width blank") << QStringLiteral("\u3000") << false;
}

void tst_feedback::descriptionCheck()
{
    QFETCH(QString, text);
    QFETCH(bool, empty);
    QCOMPARE(ErrorReport::isDescriptionEmpty(text), empty);
}

void tst_feedback::replyMeaning_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<ErrorReport::ReplyKind>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("boxKind");

    using K = ErrorReport::ReplyKind;
    // The tags are found inside a larger body, so neither the outer element nor its absence in the
    // next row matters.
    QTest::newRow("100") << QByteArray("<r><statusCode>100</statusCode></r>") << K::Known
                         << "提交成功，感谢您的意见和建议！" << 0;
    QTest::newRow("101") << QByteArray("<statusCode>101</statusCode>") << K::Known
                         << "您反馈的内容已经提交过，无需重复提交" << 2;
    QTest::newRow("102") << QByteArray("<statusCode>102</statusCode>") << K::Known
                         << "抱歉，您今天提交的次数已超过20次，请明天再次提交！" << 2;
    // The blank at the end belongs to the expected text; trimming it in either table breaks the
    // comparison.
    QTest::newRow("103") << QByteArray("<statusCode>103</statusCode>") << K::Known << "您的操作不合法 " << 2;
    QTest::newRow("104") << QByteArray("<statusCode>104</statusCode>") << K::Unknown << "" << 2;
    // The code between the tags is compared exactly. A single blank before 100 makes it unknown
    // rather than accepted.
    QTest::newRow("code with blank") << QByteArray("<statusCode> 100</statusCode>") << K::Unknown << "" << 2;
    QTest::newRow("no tags") << QByteArray("100") << K::Unknown << "" << 2;
    QTest::newRow("no end tag") << QByteArray("<statusCode>100") << K::Unknown << "" << 2;
    QTest::newRow("end before start") << QByteArray("</statusCode><statusCode>100") << K::Unknown << "" << 2;
    QTest::newRow("empty") << QByteArray() << K::Empty << "服务器正忙，请稍后再试！" << 2;
    // The length has to be given, because QByteArray would otherwise stop at the NUL and hold
    // nothing: 1 for the NUL plus 28 for the tagged code makes 29. A body that starts with NUL is
    // read as empty.
    QTest::newRow("NUL first") << QByteArray("\0<statusCode>100</statusCode>", 29) << K::Empty
                               << "服务器正忙，请稍后再试！" << 2;
    // The body counts only up to the first NUL, so the code before it is still understood and the
    // rest is ignored. The length is 28 for the tagged code, 1 for the NUL and 4 for "junk".
    QTest::newRow("NUL after code") << QByteArray("<statusCode>100</statusCode>\0junk", 33) << K::Known
                                    << "提交成功，感谢您的意见和建议！" << 0;
}

void tst_feedback::replyMeaning()
{
    QFETCH(QByteArray, body);
    QFETCH(ErrorReport::ReplyKind, kind);
    QFETCH(QString, text);
    QFETCH(int, boxKind);

    const ErrorReport::ReplyMeaning meaning = ErrorReport::readReply(body);
    QCOMPARE(meaning.kind, kind);
    QCOMPARE(meaning.text, text);
    QCOMPARE(meaning.boxKind, boxKind);
}

// ---- submission against the local service -----------------------------------

void tst_feedback::replyCodes_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("closes");

    QTest::newRow("100") << QByteArray("<statusCode>100</statusCode>")
                         << infoBox("提交成功，感谢您的意见和建议！") << true;
    // Refusals close the form just like an accepted report: a known code settles the matter,
    // whichever it is.
    QTest::newRow("101") << QByteArray("<statusCode>101</statusCode>")
                         << errorBox("您反馈的内容已经提交过，无需重复提交") << true;
    QTest::newRow("102") << QByteArray("<statusCode>102</statusCode>")
                         << errorBox("抱歉，您今天提交的次数已超过20次，请明天再次提交！") << true;
    QTest::newRow("103") << QByteArray("<statusCode>103</statusCode>") << errorBox("您的操作不合法 ") << true;
    // An unknown code brings no box at all and leaves the form open. An empty box text in this
    // table tells replyCodes to check that nothing appears.
    QTest::newRow("unknown code") << QByteArray("<statusCode>104</statusCode>") << QString() << false;
    QTest::newRow("empty body") << QByteArray() << errorBox("服务器正忙，请稍后再试！") << false;
}

void tst_feedback::replyCodes()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, box);
    QFETCH(bool, closes);

    server->setReply(QStringLiteral("/zep/submitmessage"), 200, body);
    ErrorReportForm *open = openForm(Host::PracticeRunner);
    // Armed also where no box may come, so that one that does is answered
    // and counted.
    DialogDriver driver;
    driver.clickButton(QStringLiteral("btnOk"));
    send(open, QStringLiteral("题目有误"));
    QVERIFY(server->waitForRequests(1));
    if (box.isEmpty()) {
        // The reply has come and what it queued has run.
        QVERIFY(requestsEnded());
        // The absence of a box proves something only after the reply has been handled, so the
        // queued events are run before looking for one.
        QVERIFY(settleQueuedEvents());
        QVERIFY(!driver.hasHandled());
        QVERIFY(!QApplication::activeModalWidget());
        // No box came, so the click armed above is still waiting and is withdrawn.
        driver.dropPendingSteps();
    } else {
        QTRY_VERIFY(driver.hasHandled());
        QCOMPARE(driver.dialogText(), box);
    }
    // The pointer turns null when the form is destroyed, which happens in a later turn of the
    // event loop, so the state is polled rather than read once.
    QTRY_COMPARE(form.isNull(), closes);
    // Only in this case may the raw pointer still be used; when the form closes, it points to a
    // deleted object by now.
    if (!closes)
        QVERIFY(open->isVisible());
}

void tst_feedback::bodyArrivesWhole()
{
    server->setReply(QStringLiteral("/zep/submitmessage"), 200, "<statusCode>100</statusCode>");
    ExamSession::section = QStringLiteral("Writing and Language");
    ExamSession::testId = 3;
    ExamSession::questionNumber = 7;
    ErrorReportForm *open = openForm(Host::PracticeRunner);
    open->feedbackTypeCombo->setCurrentText(QStringLiteral("格式错误"));
    // Sent unescaped, the ampersand would split this value and add a second qq field, and the plus
    // in the phone number would be decoded as a blank. The description below adds a percent sign,
    // a hash and a line break for the same purpose.
    open->feedbackQqEdit->setText(QStringLiteral("12345&qq=1"));
    open->feedbackPhoneEdit->setText(QStringLiteral("+86 138"));
    const QString text = QStringLiteral(" 第二行&method=x + 50%#\n中文 ");
    // Created before the click, so that anything logged while the request is built and sent is
    // caught.
    DebugCapture capture;
    DialogDriver driver;
    driver.clickButton(QStringLiteral("btnOk"));
    send(open, text);
    QVERIFY(server->waitForRequests(1));
    // The answer is taken before the test ends, so that nothing of this
    // report is still under way in the next one.
    QTRY_VERIFY(driver.hasHandled());
    QCOMPARE(driver.dialogText(), infoBox(QStringLiteral("提交成功，感谢您的意见和建议！")));
    QTRY_VERIFY(form.isNull());
    const RecordedRequest request = server->lastRequest();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path(), QStringLiteral("/zep/submitmessage"));
    QVERIFY(request.header("Content-Type").startsWith("application/x-www-form-urlencoded"));
    // Checked on the raw bytes, because the order of the fields can no longer be seen once they
    // are looked up by name.
    QVERIFY(request.body.startsWith("method=submitmessage&moudle=zelk&content="));
    // An ampersand that slipped through unescaped would raise this count above seven.
    QCOMPARE(request.formFields().size(), 7);
    QCOMPARE(request.formValue(QStringLiteral("method")), QStringLiteral("submitmessage"));
    QCOMPARE(request.formValue(QStringLiteral("content")),
             QStringLiteral("<错题类型选择：格式错误><错题内容描述：") + text + QStringLiteral(">"));
    QCOMPARE(request.formValue(QStringLiteral("currentPart")),
             QStringLiteral("<试卷分类：ZELK练习题><试卷套数：第3套><题目分类：Prep><分类题号：第7题>"));
    QCOMPARE(request.formValue(QStringLiteral("softVersion")), AppConfig::softVersion);
    QCOMPARE(request.formValue(QStringLiteral("qq")), QStringLiteral("12345&qq=1"));
    QCOMPARE(request.formValue(QStringLiteral("mobile")), QStringLiteral("+86 138"));
    // Nothing of what was typed reaches the debug output.
    for (const QString &line : capture.lines()) {
        QVERIFY2(!line.contains(QStringLiteral("第二行")) && !line.contains(QStringLiteral("12345")),
                 qPrintable(line));
    }
}

void tst_feedback::emptyDescriptionSendsNothing()
{
    ErrorReportForm *open = openForm(Host::MockAnalysis);
    DialogDriver driver;
    driver.clickButton(QStringLiteral("btnOk"));
    // The counter is compared as a difference, so the test does not depend on what was started
    // before it.
    const int sentBefore = ServiceRequest::startedCount();
    send(open, QStringLiteral("    "));
    QTRY_VERIFY(driver.hasHandled());
    QCOMPARE(driver.dialogText(), errorBox(QStringLiteral("错误内容不能为空，请输入内容后再次提交")));
    QVERIFY(form);
    // The refusal leaves the text as it was typed, blanks included.
    QCOMPARE(open->feedbackTextEdit->toPlainText(), QStringLiteral("    "));
    // Nothing was sent, nor is on its way.
    QVERIFY(settleQueuedEvents());
    // startedCount() would reveal a request that began but never reached the server, while
    // requestCount() below covers those that arrived.
    QCOMPARE(ServiceRequest::startedCount(), sentBefore);
    QVERIFY(requestsEnded());
    QCOMPARE(server->requestCount(), 0);
}

void tst_feedback::failedTransfers_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("refused") << "refused";
    QTest::newRow("stalled") << "stalled";
    QTest::newRow("http error") << "http error";
    QTest::newRow("no address") << "no address";
}

void tst_feedback::failedTransfers()
{
    QFETCH(QString, failure);
    if (failure == QLatin1String("refused")) {
        // A closed server makes the connection fail at once, whereas the stalled one accepts it
        // and never answers, so that row needs a short deadline to end in time.
        server->close();
    } else if (failure == QLatin1String("stalled")) {
        server->setMode(QStringLiteral("/zep/submitmessage"), LocalHttpServer::Mode::Stall);
        ServiceClient::setTimeoutOverrideMs(300);
    } else if (failure == QLatin1String("http error")) {
        // The body carries the code for success on purpose: the HTTP status has to win, and the
        // user must see the network error.
        server->setReply(QStringLiteral("/zep/submitmessage"), 500, "<statusCode>100</statusCode>");
    } else {
        // An empty base is accepted by the setter; the failure shows only on sending, with the
        // same box as the other three rows.
        QVERIFY(ServiceSettings::setMakerServiceBase(QString()));
    }
    ErrorReportForm *open = openForm(Host::PracticeAnalysis);
    DialogDriver driver;
    driver.clickButton(QStringLiteral("btnOk"));
    send(open, QStringLiteral("x"));
    // The form stays usable while the request is under way.
    QVERIFY(open->feedbackTextEdit->isEnabled());
    // Waits longer than the five seconds QTRY_VERIFY allows by default, so a slow failure is not
    // taken for a missing box.
    QTRY_VERIFY_WITH_TIMEOUT(driver.hasHandled(), 10000);
    QCOMPARE(driver.dialogText(), errorBox(QStringLiteral("网络连接失败，请重新连接网络后再试。")));
    QVERIFY(form);
    // After a failed transfer the form keeps the text, so the user can send it again.
    QCOMPARE(open->feedbackTextEdit->toPlainText(), QStringLiteral("x"));
}

void tst_feedback::twoSendsTwoReplies()
{
    server->setReply(QStringLiteral("/zep/submitmessage"), 200, "<statusCode>100</statusCode>");
    ErrorReportForm *open = openForm(Host::PracticeRunner);
    DialogDriver driver;
    // Two clicks are armed, one for each reply's box. With only one, the second box would be left
    // unanswered.
    driver.clickButton(QStringLiteral("btnOk"));
    driver.clickButton(QStringLiteral("btnOk"));
    open->feedbackTextEdit->setPlainText(QStringLiteral("twice"));
    QPushButton *sendButton = open->findChild<QPushButton *>(QStringLiteral("sendButton"));
    sendButton->click();
    // The button is not locked while a request is under way, so the second click starts a request
    // of its own.
    sendButton->click();
    QVERIFY(server->waitForRequests(2));
    // The second reply is still reported although the first has already closed the form.
    QTRY_COMPARE(driver.handledCount(), 2);
    // Closed at the first reply; deleted once the event loop gets to it.
    QTRY_VERIFY(form.isNull());
}

void tst_feedback::secondOpenRaises()
{
    ErrorReportForm *first = openForm(Host::MockAnalysis);
    first->feedbackTextEdit->setPlainText(QStringLiteral("kept"));
    // Started after the first opening, so that only a line logged by the second one can satisfy
    // the check.
    DebugCapture capture;
    ErrorReportForm *second = openForm(Host::MockAnalysis);
    // The same object comes back, not a new one with the text copied over; the typed "kept" is
    // still in it.
    QCOMPARE(second, first);
    QVERIFY(capture.contains(QStringLiteral("不存在")));
    QCOMPARE(second->feedbackTextEdit->toPlainText(), QStringLiteral("kept"));
}

void tst_feedback::escapeThenReopen()
{
    ErrorReportForm *first = openForm(Host::PracticeAnalysis);
    QTest::keyClick(first, Qt::Key_Escape);
    // Escape has to destroy the form, not just hide it: a hidden form would still sit in the
    // pointer, and the next open() would bring it back with its old text.
    QTRY_VERIFY(form.isNull());
    ErrorReportForm *second = openForm(Host::PracticeAnalysis);
    QVERIFY(second);
    QVERIFY(second->isVisible());
    QCOMPARE(second->feedbackTextEdit->toPlainText(), QString());
    QCOMPARE(second->feedbackTypeCombo->currentText(), QStringLiteral("其他"));
}

void tst_feedback::outlivesHost()
{
    server->setMode(QStringLiteral("/zep/submitmessage"), LocalHttpServer::Mode::Stall);
    // A report nobody answers fails soon: its deadline is waited out (it may
    // run out before the service has read the report).
    ServiceClient::setTimeoutOverrideMs(300);
    ErrorReportForm *open = openForm(Host::PracticeRunner);
    DialogDriver driver;
    driver.clickButton(QStringLiteral("btnOk"));
    const int sentBefore = ServiceRequest::startedCount();
    send(open, QStringLiteral("x"));
    // The request starts inside click(), so the counter has already gone up by one although no
    // event has been handled yet.
    QCOMPARE(ServiceRequest::startedCount(), sentBefore + 1);
    // Gone while the report is under way (no event has been handled since).
    host.reset();
    // The form stays with what was typed, and the report sent from the gone
    // host still tells how it went.
    QVERIFY(form && form->isVisible());
    QCOMPARE(form->feedbackTextEdit->toPlainText(), QStringLiteral("x"));
    QTRY_VERIFY_WITH_TIMEOUT(driver.hasHandled(), 30000);
    QCOMPARE(driver.dialogText(), errorBox(QStringLiteral("网络连接失败，请重新连接网络后再试。")));
    QVERIFY(form);
}

void tst_feedback::closeButtonOnlyInRunner()
{
    ErrorReportForm *viewer = openForm(Host::MockAnalysis);
    QVERIFY(!viewer->findChild<QPushButton *>(QStringLiteral("closeButton")));
    // While the viewer lives, openForm() would return it instead of building a runner form.
    // Deleting it clears the pointer.
    delete viewer;
    ErrorReportForm *runner = openForm(Host::PracticeRunner);
    QPushButton *quit = runner->findChild<QPushButton *>(QStringLiteral("closeButton"));
    QVERIFY(quit);
    quit->click();
    QTRY_VERIFY(form.isNull());
}

// ---- reading font --------------------------------------------------------

void tst_feedback::fontOpeningWritesNothing()
{
    // Set in memory only, with nothing stored, so the dialog can show Georgia/17 only if it reads
    // UiState.
    UiState::readingFont = UiState::readingFontFrom(QStringLiteral("Georgia"), 17);
    QPointer<ReadingFontDialog> dialog;
    QLabel target;
    const QFont before = target.font();
    QString selection;
    DialogDriver driver;
    // run() returns once the dialog is closed, so the look at the drop-downs has to happen in this
    // step, and the step must close the dialog itself.
    driver.run([&](QWidget *shown) {
        selection = shownFont(shown);
        shown->close();
    });
    ReadingFontDialog::run(
        host.get(), [&] { return QList<QWidget *>{&target}; }, dialog);
    QVERIFY(driver.hasHandled());
    QCOMPARE(selection, QStringLiteral("Georgia/17"));
    // Filling the drop-downs on opening also changes their current entry; that must not be taken
    // for a choice by the user and stored.
    QVERIFY(!appSettings().contains(QStringLiteral("setfont/style")));
    QVERIFY(!appSettings().contains(QStringLiteral("setfont/size")));
    QCOMPARE(target.font(), before);
    QVERIFY(dialog.isNull());
}

void tst_feedback::fontChangeStoresAndApplies()
{
    QPointer<ReadingFontDialog> dialog;
    QLabel first, second;
    DialogDriver driver;
    driver.run([](QWidget *shown) {
        // Changing the entry is enough to store and apply the font; there is no confirming button
        // to press before closing.
        shown->findChild<QComboBox *>(QStringLiteral("fontFamilyCombo"))
            ->setCurrentText(QStringLiteral("Verdana"));
        shown->close();
    });
    ReadingFontDialog::run(
        host.get(),
        [&] {
            return QList<QWidget *>{&first, &second};
        },
        dialog);
    QVERIFY(driver.hasHandled());
    QCOMPARE(appSettings().value(QStringLiteral("setfont/style")).toString(), QStringLiteral("Verdana"));
    // Both keys are written even though only the family was changed, so the store holds a complete
    // font.
    QCOMPARE(appSettings().value(QStringLiteral("setfont/size")).toString(), QStringLiteral("13"));
    QCOMPARE(UiState::readingFont.family(), QStringLiteral("Verdana"));
    QCOMPARE(first.font().family(), QStringLiteral("Verdana"));
    QCOMPARE(second.font().pointSize(), 13);

    driver.run([](QWidget *shown) {
        // The second run changes only the size. The family chosen in the first run has to survive,
        // which gives Verdana at 22.
        shown->findChild<QComboBox *>(QStringLiteral("fontSizeCombo"))->setCurrentText(QStringLiteral("22"));
        shown->close();
    });
    ReadingFontDialog::run(
        host.get(),
        [&] {
            return QList<QWidget *>{&first, &second};
        },
        dialog);
    QCOMPARE(appSettings().value(QStringLiteral("setfont/style")).toString(), QStringLiteral("Verdana"));
    QCOMPARE(appSettings().value(QStringLiteral("setfont/size")).toString(), QStringLiteral("22"));
    QCOMPARE(first.font().pointSize(), 22);
    QCOMPARE(second.font().family(), QStringLiteral("Verdana"));
}

// The reading-font dialog's drop-downs alone take the wheel: moving
// through them is the live choice of the font, stored and applied at each
// step while the dialog is open.
void tst_feedback::fontWheelChangesLive()
{
    QPointer<ReadingFontDialog> dialog;
    QLabel target;
    QString next;
    int applied = 0;
    DialogDriver driver;
    driver.run([&](QWidget *shown) {
        auto *size = shown->findChild<QComboBox *>(QStringLiteral("fontSizeCombo"));
        // On the last entry itemText() returns an empty string for the index beyond it; the
        // isEmpty() check after the run catches that case.
        next = size->itemText(size->currentIndex() + 1);
        turnWheel(size);
        // Read while the dialog is still open. After closing, a font applied only at the end could
        // not be told from one applied live.
        applied = target.font().pointSize();
        shown->close();
    });
    ReadingFontDialog::run(
        host.get(), [&] { return QList<QWidget *>{&target}; }, dialog);
    QVERIFY(driver.hasHandled());
    QVERIFY(!next.isEmpty());
    QCOMPARE(applied, next.toInt());
    QCOMPARE(appSettings().value(QStringLiteral("setfont/size")).toString(), next);
    QCOMPARE(UiState::readingFont.pointSize(), next.toInt());
}

void tst_feedback::fontRestore()
{
    // Starts away from the default in both family and size, so that the restored Tahoma/13 cannot
    // be there by chance.
    UiState::readingFont = UiState::readingFontFrom(QStringLiteral("Georgia"), 20);
    QPointer<ReadingFontDialog> dialog;
    QLabel target;
    QString selection;
    DialogDriver driver;
    driver.run([&](QWidget *shown) {
        qobject_cast<QPushButton *>(DialogDriver::findButton(shown, QStringLiteral("恢复默认")))->click();
        // Read after the click and before closing, which shows that the drop-downs follow the
        // restored font too.
        selection = shownFont(shown);
        shown->close();
    });
    ReadingFontDialog::run(
        host.get(), [&] { return QList<QWidget *>{&target}; }, dialog);
    QVERIFY(driver.hasHandled());
    QCOMPARE(selection, QStringLiteral("Tahoma/13"));
    QCOMPARE(appSettings().value(QStringLiteral("setfont/style")).toString(), QStringLiteral("Tahoma"));
    QCOMPARE(appSettings().value(QStringLiteral("setfont/size")).toInt(), 13);
    QCOMPARE(UiState::readingFont.family(), QStringLiteral("Tahoma"));
    QCOMPARE(UiState::readingFont.pointSize(), 13);
    QCOMPARE(target.font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(target.font().pointSize(), 13);
}

void tst_feedback::fontRoundTripIntoStartUp_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("size");
    QTest::newRow("Verdana 18") << "Verdana"
                                << "18";
    // A family name outside Latin-1 has to come through the settings unchanged.
    QTest::newRow("Chinese family") << "微软雅黑"
                                    << "10";
    QTest::newRow("largest") << "Times New Roman"
                             << "30";
}

void tst_feedback::fontRoundTripIntoStartUp()
{
    QFETCH(QString, family);
    QFETCH(QString, size);
    {
        // The inner scope destroys the writing object, which flushes its changes, before another
        // one reads them the way start-up does.
        QSettings settings(AppConfig::appName, AppConfig::appName);
        ReadingFontDialog::storeChoice(settings, family, size);
    }
    QSettings settings(AppConfig::appName, AppConfig::appName);
    const QFont font = readingFontFromSettings(settings);
    QCOMPARE(font.family(), family);
    QCOMPARE(font.pointSize(), size.toInt());
    {
        QSettings restore(AppConfig::appName, AppConfig::appName);
        ReadingFontDialog::storeDefault(restore);
    }
    QSettings again(AppConfig::appName, AppConfig::appName);
    // The default has to replace the row's own choice; a value left over would show as that family
    // or size here.
    const QFont restored = readingFontFromSettings(again);
    QCOMPARE(restored.family(), QStringLiteral("Tahoma"));
    QCOMPARE(restored.pointSize(), 13);
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(tst_feedback)
#include "tst_feedback.moc"
