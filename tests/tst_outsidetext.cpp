// Text from outside (the dictionary's answers, the maker's announcement and
// release notes): the one filter it goes through, the views that show it,
// and hostile peers against the real dictionary window and home screen.

#include "app/homescreen.h"
#include "maintenance/updatedialog.h"
#include "platform/richtextfilter.h"
#include "platform/servicesettings.h"
#include "store/appconfig.h"
#include "store/examsession.h"
#include "ui/noticelabel.h"
#include "ui/resourceonlydocument.h"
#include "ui/uistate.h"
#include "vocabulary/dictionary.h"
#include "vocabulary/vocabularywindows.h"
#include "vocabulary/wordlookup.h"

#include "support/filereadwatch.h"
#include "support/fixturebuilder.h"
#include "support/localhttpserver.h"
#include "support/processrecords.h"
#include "support/screentesthelpers.h"
#include "support/stallwatch.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextLayout>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Feeds harmful or oversized rich text to the filter directly, to three views unfiltered, and,
// through a local HTTP server, to the real dictionary window and home screen. The end-to-end rows
// set a reply on the server, let the screen fetch and paint it, then check the longest event loop
// stall, the memory growth, whether two planted files were touched, and what is on show. The
// planted picture and style sheet share one colour, so a view that loaded either would give itself
// away in a screenshot. Server, test environment and planted files live for the whole run, while
// screens and process-wide state are reset around each row.
const QString kDictionaryPath = QStringLiteral("/api/dictionary.php");
const QString kCheckPath = QStringLiteral("/zep/softcheck");
// The colour of the candidate's picture and style sheet, which no view of
// the program paints.
const QColor kSecretColor(0x12, 0x34, 0x56);

// Outer bounds: the faults they catch stall for tens of seconds and take
// gigabytes. The work stalls the loop for less than a tenth of a second on
// a quiet machine; the sanitizer build, a loaded machine and a process held
// off the processor for seconds at a time stay well inside them (how fast
// the filter is, bench_richtext measures).
constexpr qint64 kLongestGapMs = 10000;
constexpr double kMemoryGrowthMegabytes = 300;

// Builds deep nesting with one long repeat on either side of `inner`, so the cost is linear:
// "<div>" and "</div>" with a count of 60,000 around "x" give 5 * 60,000 + 1 + 6 * 60,000 =
// 660,001 characters.
QString nested(const QString &open, int count, const QString &inner, const QString &close)
{
    return open.repeated(count) + inner + close.repeated(count);
}

// The three arguments go into the XML as they are, unescaped, so markup in them arrives as tags
// inside the answer and may well leave it malformed. They are byte arrays of UTF-8, which lets a
// row put a NUL or chosen byte sequences in. Both pronunciation addresses point at the local
// machine, so no row depends on an outside host.
QByteArray dictionaryAnswer(const QByteArray &meaning, const QByteArray &sentence = "Go.",
                            const QByteArray &phonetic = "g\xc9\x99\xca\x8a")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><dict><key>go</key><ps>" + phonetic
           + "</ps><pron>http://127.0.0.1:9/uk.wav</pron><ps>go</ps><pron>http://127.0.0.1:9/us.wav</pron>"
             "<pos>v.</pos><acceptation>"
           + meaning + "</acceptation><sent><orig>" + sentence
           + "</orig><trans>\xe8\xb5\xb0</trans></sent></dict>";
}

// Notes and announcement travel in CDATA sections, so their markup needs no escaping, but a text
// holding "]]>" would end its section early. The three-argument arg() fills the places in one
// pass, so a "%1" inside a peer's text is not replaced again. Mind the order: %1 is the notes, %2
// the version, %3 the announcement.
QByteArray checkReply(const QString &version, const QString &announcement, const QString &notes = QString())
{
    return QStringLiteral(
               "<soft><tip><![CDATA[%1]]></tip><versionNo>%2</versionNo>"
               "<ptip><![CDATA[%3]]></ptip><ptipUrl><![CDATA[http://127.0.0.1:9/n]]></ptipUrl>"
               "<versionUrl><![CDATA[[windows]http://127.0.0.1:9/s.exe[mac]x]]></versionUrl></soft>")
        .arg(notes, version, announcement)
        .toUtf8();
}

// Looks for one exact pixel value, so a blended or scaled edge does not count; the planted picture
// and background are flat areas for that reason. A null image has no rows and gives false.
bool hasColor(const QImage &image, const QColor &color)
{
    // In RGB32 a scan line is an array of QRgb with the alpha byte at 0xff, which is what makes
    // the cast below valid and lets pixels be compared with color.rgb() directly.
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            if (line[x] == color.rgb())
                return true;
        }
    }
    return false;
}

// Tests UTF-16 units one by one and relies on the filter's own list of controls. It sees
// characters, not entities: HTML source holding "&#x202E;" passes, so callers hand it plain text
// taken from a document.
bool hasDirectionControl(const QString &text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return RichTextFilter::isDirectionControl(c.unicode()); });
}

// Counts the paints of a widget.
class PaintCounter : public QObject
{
public:
    // The widget does not own the counter. A counter on the stack is fine, since QObject takes a
    // destroyed filter off the widget it watched.
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    // Runs before the widget handles the event, so a count shows that a paint was delivered.
    // Returning false passes the event on; true would swallow it and leave the widget unpainted.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

} // namespace

// Qt Test runs initTestCase() before it calls any _data() function, which is why the rows can
// build texts from secretPicture and secretStyle. init() and cleanup() run around each data row,
// also when the row fails, so a test may leave its screens open for cleanup() to close.
class tst_outsidetext : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void filterRules_data();
    void filterRules();
    void presetsCutBeforeMarkup_data();
    void presetsCutBeforeMarkup();
    void presetsKeepTheirLines_data();
    void presetsKeepTheirLines();

    void viewsLoadOnlyResources_data();
    void viewsLoadOnlyResources();

    void hostileDictionaryAnswer_data();
    void hostileDictionaryAnswer();
    void hostileNotice_data();
    void hostileNotice();
    void entryButtonsStayWithAnyNotice_data();
    void entryButtonsStayWithAnyNotice();

private:
    // A home screen whose check reply (`body`) has been handled and whose
    // notice has been painted since.
    MainWindow *answeredHome(const QByteArray &body);
    // Checks what `watch` and the secret files saw of the work just done.
    void checkUnharmed(const StallWatch &watch, FileReadWatch &reads);

    // Holds the folders the other members point into, so cleanupTestCase() lets go of it last.
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<LocalHttpServer> server;
    QString secretFolder;
    QString secretPicture; // a picture in kSecretColor: shown only if some view read it
    QString secretStyle;   // a style sheet that would paint the page in kSecretColor
    // The current folder is process-wide state, so it is kept here and put back at the end of the
    // run.
    QString savedCurrentFolder;
};

// The order matters: the environment comes first because the settings, the database and the secret
// folder lie in it, and the server must be listening before its address can be written to the
// service settings. If a check here fails, Qt Test runs none of the tests.
void tst_outsidetext::initTestCase()
{
    // Registers the compiled-in resources by hand, which is needed when they are linked in from a
    // static library. The check that the program's own pictures still show depends on it.
    Q_INIT_RESOURCE(resources);
    env = std::make_unique<TestEnvironment>();
    QVERIFY(env->isValid());
    useScreenTestSettings(*env);
    AppConfig::appDir = env->workFolder();
    AppConfig::appDataDir = env->appDataFolder();
    {
        FixtureBuilder fixture(AppConfig::recordDbPath);
        QVERIFY(fixture.ok());
    }

    secretFolder = env->makeFolder(QStringLiteral("secret"));
    secretPicture = secretFolder + QStringLiteral("/secret.png");
    secretStyle = secretFolder + QStringLiteral("/secret.css");
    QImage secret(64, 64, QImage::Format_RGB32);
    secret.fill(kSecretColor);
    QVERIFY(secret.save(secretPicture));
    QFile style(secretStyle);
    QVERIFY(style.open(QIODevice::WriteOnly));
    // The same colour as kSecretColor, 0x12 0x34 0x56, written as CSS. The two must change
    // together, or the pixel search would no longer notice this style sheet.
    style.write("body, p, td { background-color: #123456; }");
    style.close();
    // Relative names in a peer's text would be looked for here.
    savedCurrentFolder = QDir::currentPath();
    // Makes a bare "secret.png" resolve to the planted picture, so the rows with relative names
    // point at a file that exists.
    QVERIFY(QDir::setCurrent(secretFolder));

    server = std::make_unique<LocalHttpServer>();
    QVERIFY(server->isListening());
    QVERIFY(ServiceSettings::setDictionaryHost(server->hostAndPort()));
    QVERIFY(ServiceSettings::setDictionaryKey(QStringLiteral("0123456789ABCDEF0123456789ABCDEF")));
    QVERIFY(ServiceSettings::setMakerServiceBase(server->baseUrl().toString()));
}

// Brings server, selection, window flags, exam session and word lookup back to a known start, so
// that a row's outcome does not depend on the row before it. Screens are closed before the shared
// state is cleared, so none is left on view with the old values.
void tst_outsidetext::init()
{
    resetProcessRecords();
    closeEveryScreen();
    server->clearRequests();
    // An empty body is the default reply to the check. A row that needs another one sets it before
    // it opens a screen.
    server->setReply(kCheckPath, 200, QByteArray());
    UiState::selectedText.clear();
    UiState::dictionaryOpen = 0;
    UiState::fullScreen = false;
    ExamSession::currentScreen.clear();
    WordLookup::clear();
}

void tst_outsidetext::cleanup()
{
    closeEveryScreen();
}

// Leaves the secret folder before the environment that made it goes away, as some platforms refuse
// to remove a folder that is a process's current one.
void tst_outsidetext::cleanupTestCase()
{
    closeEveryScreen();
    QDir::setCurrent(savedCurrentFolder);
    server.reset();
    env.reset();
}

// Sets the reply first and then creates the window, so whatever check the window starts meets the
// right body. Timeouts only warn, because QVERIFY returns without a value and cannot be used in a
// function that returns a pointer; the caller's own checks must catch a screen that is not ready.
// The window has no parent and is left to closeEveryScreen().
MainWindow *tst_outsidetext::answeredHome(const QByteArray &body)
{
    server->setReply(kCheckPath, 200, body);
    auto *home = new MainWindow(nullptr);
    if (!QTest::qWaitFor([&] { return home->isCheckAnswered(); }, 10000))
        qWarning("check reply did not arrive");
    auto *notice = home->findChild<myLabel *>(QStringLiteral("noticeLabel"));
    PaintCounter paints(notice);
    // Asks for a fresh paint after the counter is in place, so the wait below has a paint to see
    // even if the notice was painted while the reply was being handled. A hidden notice gets no
    // paint events and is not waited for.
    notice->update();
    if (notice->isVisible() && !QTest::qWaitFor([&] { return paints.count > 0; }, 5000))
        qWarning("notice not painted");
    return home;
}

// A failing QVERIFY2 returns from this helper and marks the row as failed, but the caller carries
// on with its next line. Call it after the queued events have settled, or late stalls and file
// reads go unseen.
void tst_outsidetext::checkUnharmed(const StallWatch &watch, FileReadWatch &reads)
{
    QVERIFY2(watch.longestGapMs() < kLongestGapMs, qPrintable(QString::number(watch.longestGapMs())));
    QVERIFY2(watch.peakGrowthMegabytes() < kMemoryGrowthMegabytes,
             qPrintable(QString::number(watch.peakGrowthMegabytes())));
    QVERIFY2(reads.touched().isEmpty(), qPrintable(reads.touched().join(QLatin1Char(' '))));
}

// ---- the filter -------------------------------------------------------------

void tst_outsidetext::filterRules_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("chars");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("input");
    QTest::addColumn<bool>("keepBreaks");
    QTest::addColumn<QString>("expected");

    // The end of a paragraph becomes a break, the one after the last paragraph is dropped, and a
    // link loses its tag but keeps its text.
    QTest::newRow("well-formed announcement")
        << "<p>新题库<b>上线</b></p><p>详见<a href=\"http://x\">官网</a></p>" << 300 << 6 << 1000 << false
        << "新题库<b>上线</b><br>详见官网";
    QTest::newRow("dictionary's breaks all kept")
        << "<br><b>Go.</b><br>走。<br><br>" << 100 << 10 << 1000 << true << "<br><b>Go.</b><br>走。<br><br>";
    // Without keepBreaks the leading and trailing breaks go, and the two breaks plus the start of
    // the div between "a" and "b" make a single one.
    QTest::newRow("runs of breaks collapse")
        << "<br>a<br><br><div>b</div><br>" << 100 << 10 << 1000 << false << "a<br>b";
    QTest::newRow("lines capped") << "1<br>2<br>3<br>4" << 100 << 3 << 1000 << false << "1<br>2<br>3...";
    // Two breaks make three lines, which is the limit, so the mark for cut text stands on the
    // third line and "x" is lost.
    QTest::newRow("kept breaks capped") << "<br><br><br><br>x" << 100 << 3 << 1000 << true << "<br><br>...";
    // "a", the break and "b" use up the three characters. The "..." that shows the cut is added on
    // top and not counted.
    QTest::newRow("a break counts as a character")
        << "a<br>b<br>c" << 3 << 10 << 1000 << false << "a<br>b...";
    // Of the 10 characters read, "<b>" takes 3, which leaves 7 of the 100 x's. The cut mark goes
    // inside the open tag, and the filter then closes that tag itself.
    QTest::newRow("input read is bounded")
        << "<b>" + QString(100, 'x') << 1000 << 10 << 10 << false << "<b>xxxxxxx...</b>";
    QTest::newRow("tags without text write nothing")
        << QStringLiteral("<i>").repeated(1000) + QStringLiteral("<u></u>").repeated(1000) << 100 << 10
        << 100000 << false << "";
    // The filter keeps the first maxDepth opening tags, drops the deeper ones and closes what it
    // kept. The expected text holds while maxDepth is not above the 20 tags given here.
    QTest::newRow("nesting bounded") << QStringLiteral("<u>").repeated(20) + "x" << 100 << 10 << 1000 << false
                                     << QStringLiteral("<u>").repeated(RichTextFilter::maxDepth) + "x"
                                            + QStringLiteral("</u>").repeated(RichTextFilter::maxDepth);
    // The length of 7 is given because the conversion would otherwise stop at the NUL. The literal
    // is split so that the "c" is not read as another hex digit of \x01. The tab is the one
    // control that leaves something behind, a space.
    QTest::newRow("controls and NUL dropped") << QString::fromUtf8("a\0b\x01"
                                                                   "c\td",
                                                                   7)
                                              << 100 << 10 << 1000 << false << "abc d";
    // Zero, 0x1F and the lone surrogate 0xD800 are dropped even when written as entities, while
    // the harmless &#65; is passed on as written, not decoded to "A".
    QTest::newRow("entities of controls dropped")
        << "a&#0;b&#x1F;c&#65;&#xD800;" << 100 << 10 << 1000 << false << "abc&#65;";
    QTest::newRow("declarations dropped")
        << "<!DOCTYPE html><?xml version='1.0'?>x" << 100 << 10 << 1000 << false << "x";
    QTest::newRow("unclosed comment ends the text") << "a<!-- b<b>c" << 100 << 10 << 1000 << false << "a";
    // No "..." here: the input ended by itself within its limit. The preset rows further down,
    // where the limit does the cutting, do expect the mark.
    QTest::newRow("tag that never ends takes the rest")
        << "x<font color=red" << 100 << 10 << 1000 << false << "x";
    QTest::newRow("quoted value that never ends takes the rest")
        << "x<b title=\"y>z</b>w" << 100 << 10 << 1000 << false << "x";
    QTest::newRow("'>' in a quoted value")
        << "a<font title=\"x>LEAKED\">b" << 100 << 10 << 1000 << false << "a<font>b</font>";
    QTest::newRow("'>' in a single-quoted value")
        << "a<img alt='1>2 secret' src='x'>b" << 100 << 10 << 1000 << false << "ab";
    QTest::newRow("quoted value beside a kept colour")
        << "<font title = \"x>y\" color='red'>z</font>" << 100 << 10 << 1000 << false
        << "<font color=\"red\">z</font>";
    // A quote opens a value only right after the equals sign. If the ones inside b"c or d'e did,
    // the '>' would count as quoted and the "f" would be lost.
    QTest::newRow("quotes in names and unquoted values open nothing")
        << "a<x b\"c=d'e>f" << 100 << 10 << 1000 << false << "af";
    QTest::newRow("a script's quotes and tags are its text")
        << "<script>if (a <b && c == \"'\") go('<i title=\"');</script>shown" << 100 << 10 << 1000 << false
        << "shown";
    // U+2028 and U+2029 break a line in Qt's layout just as <br> does, so they go through the same
    // rules: here the pair before "c" collapses to one break.
    QTest::newRow("separators are line breaks")
        << QStringLiteral("a\u2028b\u2029\u2029c") << 100 << 10 << 1000 << false << "a<br>b<br>c";
    QTest::newRow("separators kept as breaks")
        << QStringLiteral("\u2028a\u2029\u2029b") << 100 << 10 << 1000 << true << "<br>a<br><br>b";
    QTest::newRow("separators as entities")
        << "a&#x2028;b&#8233;c" << 100 << 10 << 1000 << true << "a<br>b<br>c";
    QTest::newRow("separators capped")
        << QStringLiteral("1\u20282\u20293\u20284") << 100 << 3 << 1000 << true << "1<br>2<br>3...";
    // Qt's text document uses U+FDD0 and U+FDD1 inside itself to mark the start and end of a
    // frame, so text must not bring its own. U+FDEF is the last of the same block of
    // noncharacters.
    QTest::newRow("frame marks dropped")
        << QStringLiteral("a\ufdd0b&#xFDD1;c\ufdefd") << 100 << 10 << 1000 << false << "abcd";
    // The stray </style> does not end the script, so "b" stays hidden too; just the matching end
    // tag brings the text back.
    QTest::newRow("hidden text up to its own end")
        << "<script>a</style>b</script>c<title>t</title>" << 100 << 10 << 1000 << false << "c";
    // A surrogate pair counts as one visible character: the first face and the "x" fill the limit
    // of two, the lone 0xD800 costs nothing, and the second face is cut as a whole.
    QTest::newRow("surrogate pairs whole, lone ones dropped")
        << QString::fromUtf8("\xf0\x9f\x98\x80") + QChar(0xd800) + "x" + QString::fromUtf8("\xf0\x9f\x98\x80")
        << 2 << 10 << 1000 << false << QString::fromUtf8("\xf0\x9f\x98\x80") + "x...";
}

void tst_outsidetext::filterRules()
{
    QFETCH(QString, html);
    QFETCH(int, chars);
    QFETCH(int, lines);
    QFETCH(int, input);
    QFETCH(bool, keepBreaks);
    QFETCH(QString, expected);
    RichTextFilter::Limits limits;
    limits.visibleChars = chars;
    limits.lines = lines;
    limits.inputChars = input;
    limits.keepBreaks = keepBreaks;
    QCOMPARE(RichTextFilter::filter(html, limits), expected);
}

// Rows carry an index into the list of presets, and presetsCutBeforeMarkup() builds that list
// again. Both lists must keep the same order, or rows sized for one limit would run against
// another.
void tst_outsidetext::presetsCutBeforeMarkup_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");

    const QString controls =
        QStringLiteral("a\u202ab\u202bc\u202cd\u202de\u202ef\u2066g\u2067h\u2068i\u2069j");
    const QString huge = QStringLiteral("x<font color=red title=\"") + QString(1500000, 'q') + "\">y";
    const char *names[] = {"announcement", "release notes", "dictionary answer"};
    const RichTextFilter::Limits presets[] = {RichTextFilter::announcement(), RichTextFilter::releaseNotes(),
                                              RichTextFilter::dictionaryAnswer()};
    for (int preset = 0; preset < 3; ++preset) {
        const int bound = presets[preset].inputChars;
        // "x", a dropped tag up to where the bound falls after `kept`
        // characters of `tail`, then `tail`.
        const auto cutAfter = [bound](const QString &tail, int kept) {
            // The padding makes everything before `tail` exactly bound - kept long. With a bound
            // of 1000 and 2 kept: 3 for "x<s", 994 spaces and 1 for '>' make 998, so the limit
            // falls right after "<i". The bound must be at least kept + 4 for the count of spaces
            // not to go negative.
            return QStringLiteral("x<s") + QString(bound - 1 - kept - 3, ' ') + QLatin1Char('>') + tail;
        };
        const auto row = [&](const char *what) -> QTestData & {
            return QTest::addRow("%s, %s", names[preset], what) << preset;
        };
        row("cut in <i>") << cutAfter(QStringLiteral("<i>y"), 2) << "x...";
        row("cut after <") << cutAfter(QStringLiteral("<b>y"), 1) << "x...";
        // The leading "<b>" shifts everything by 3, so 3 + 3 leaves the limit after "</b". The
        // half-read end tag is dropped, and the filter closes the element after the mark.
        row("cut in </b>") << "<b>" + cutAfter(QStringLiteral("</b>y"), 3 + 3) << "<b>x...</b>";
        row("cut in a tag's attributes") << cutAfter(QStringLiteral("<font color=red>y"), 12) << "x...";
        row("cut in a declaration") << cutAfter(QStringLiteral("<!DOCTYPE html>y"), 5) << "x...";
        row("cut in an entity") << cutAfter(QStringLiteral("&amp;y"), 3) << "x...";
        // Three times the bound in length, so the input is cut, which gives the "..."; the opening
        // tags read until then hold no text and are not written.
        row("<i> repeated") << QStringLiteral("<i>").repeated(bound) << "...";
        row("a 1.5 MB tag") << huge << "x...";
        row("direction controls") << controls << "abcdefghij";
        row("direction controls as entities") << "a&#x202E;b&#8238;c&#x2066;d&#X2069;e&#8234;f"
                                              << "abcdef";
        row("'>' in a quoted value") << "<font title=\"a>LEAKED\">x"
                                     << "<font>x</font>";
        row("'>' in a single-quoted value") << "<img alt='1>2 secret' src='x'>y"
                                            << "y";
        // 17 characters reach to "<font title=\"a>LE". Taking the quoted '>' for the end of the
        // tag would show "LE". In the single-quoted row 19 characters end inside "secret" in the
        // same way.
        row("cut in a quoted value after its '>'")
            << cutAfter(QStringLiteral("<font title=\"a>LEAKED\">y"), 17) << "x...";
        row("cut in a single-quoted value after its '>'")
            << cutAfter(QStringLiteral("<img alt='1>2 secret' src='x'>y"), 19) << "x...";
    }
}

// Where a preset's input bound cuts through a tag or an entity, the text
// ends before it: nothing of it shows. The direction controls, which would
// turn the text around, never show.
void tst_outsidetext::presetsCutBeforeMarkup()
{
    QFETCH(int, preset);
    QFETCH(QString, html);
    QFETCH(QString, expected);
    const RichTextFilter::Limits presets[] = {RichTextFilter::announcement(), RichTextFilter::releaseNotes(),
                                              RichTextFilter::dictionaryAnswer()};
    const QString filtered = RichTextFilter::filter(html, presets[preset]);
    // Not QCOMPARE, so that a failure prints at most the first 200 characters of what may be a
    // very long text.
    QVERIFY2(filtered == expected, qPrintable(filtered.left(200)));
}

// With 2000 repeats there are far more breaks than a view should show, so a preset's line limit is
// the expected count. That needs its other limits to leave room for it: a line here costs two
// visible characters, the "a" and its break. Frame marks are dropped without a break, which leaves
// one line.
void tst_outsidetext::presetsKeepTheirLines_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("lines");

    const char *names[] = {"announcement", "release notes", "dictionary answer"};
    const RichTextFilter::Limits presets[] = {RichTextFilter::announcement(), RichTextFilter::releaseNotes(),
                                              RichTextFilter::dictionaryAnswer()};
    const struct
    {
        const char *name;
        QString each;
        bool breaks;
    } kinds[] = {
        {"line separators", QStringLiteral("a\u2028"), true},
        {"paragraph separators", QStringLiteral("a\u2029"), true},
        {"separators as entities", QStringLiteral("a&#x2028;a&#8233;"), true},
        {"frame marks", QStringLiteral("a\ufdd0a&#xfdd1;"), false},
    };
    for (int preset = 0; preset < 3; ++preset) {
        for (const auto &kind : kinds) {
            QTest::addRow("%s, %s", names[preset], kind.name)
                << preset << kind.each.repeated(2000) << (kind.breaks ? presets[preset].lines : 1);
        }
    }
}

// Characters a view breaks lines at count as breaks: however many come,
// the text laid out keeps the preset's bound of lines.
void tst_outsidetext::presetsKeepTheirLines()
{
    QFETCH(int, preset);
    QFETCH(QString, html);
    QFETCH(int, lines);
    const RichTextFilter::Limits presets[] = {RichTextFilter::announcement(), RichTextFilter::releaseNotes(),
                                              RichTextFilter::dictionaryAnswer()};
    ResourceOnlyDocument document;
    // Wide enough that nothing wraps, so the lines counted below come from breaks alone.
    document.setTextWidth(1.0e6);
    document.setHtml(RichTextFilter::filter(html, presets[preset]));
    // Laid out as a view lays it out.
    QVERIFY(document.size().height() > 0);
    int laidOut = 0;
    // A <br> starts a new line within the same block, so counting blocks would miss it. The sum of
    // the lines of the blocks covers both kinds of break.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        laidOut += block.layout()->lineCount();
    QCOMPARE(laidOut, lines);
}

// ---- the views of outside text ------------------------------------------------

void tst_outsidetext::viewsLoadOnlyResources_data()
{
    // %1: the candidate's picture, %2: style sheet, %3: the picture's data.
    QTest::addColumn<QString>("html");
    QTest::newRow("file URL picture") << "<img src=\"file://%1\">";
    QTest::newRow("absolute path picture") << "<img src=\"%1\" width=64 height=64>";
    QTest::newRow("relative path picture") << "<img src=\"secret.png\">";
    // Carries the picture's bytes in the text itself, so no file is touched and just the search
    // for the colour can show that it was drawn.
    QTest::newRow("data URL picture") << "<img src=\"data:image/png;base64,%3\">";
    QTest::newRow("network picture") << "<img src=\"http://127.0.0.1:9/x.png\">";
    QTest::newRow("table background") << "<table background=\"%1\" width=200><tr><td>x</td></tr></table>";
    QTest::newRow("style background picture") << "<p style=\"background-image: url(%1)\">x</p>";
    QTest::newRow("style sheet link") << "<link rel=\"stylesheet\" type=\"text/css\" href=\"%2\"><p>x</p>";
    QTest::newRow("style sheet import") << "<style>@import url(\"%2\");</style><p>x</p>";
}

void tst_outsidetext::viewsLoadOnlyResources()
{
    QFETCH(QString, html);
    // The test reads the picture itself to fill in %3. It does so and closes the file before any
    // FileReadWatch exists, so this read is not taken for one by a view.
    QFile picture(secretPicture);
    QVERIFY(picture.open(QIODevice::ReadOnly));
    html.replace(QLatin1String("%1"), secretPicture)
        .replace(QLatin1String("%2"), secretStyle)
        .replace(QLatin1String("%3"), QString::fromLatin1(picture.readAll().toBase64()));
    picture.close();
    server->setReply(kCheckPath, 200, checkReply(QStringLiteral("1.0.3"), QString()));

    // Each view is given the text as it comes, unfiltered: the view itself
    // must load nothing but the program's resources.
    const struct
    {
        const char *name;
        // Puts the text into the view and returns a screenshot. Taking it lays out and paints the
        // view on the spot, so loads that painting sets off happen before the caller looks at the
        // file watch.
        std::function<QImage(const QString &)> show;
    } views[] = {
        {"dictionary",
         [this](const QString &text) {
             auto *host = new QWidget; // closeEveryScreen() deletes it
             Dictionary *dictionary = openDictionary(host);
             auto *view = dictionary->findChild<QTextBrowser *>(QStringLiteral("resultView"));
             view->setHtml(text);
             return view->grab().toImage();
         }},
        {"update dialog",
         [](const QString &text) {
             std::unique_ptr<UpDate> dialog(new UpDate(nullptr));
             auto *view = dialog->findChild<QTextBrowser *>(QStringLiteral("messageView"));
             view->setHtml(text);
             return view->grab().toImage();
         }},
        {"home notice",
         [](const QString &text) {
             myLabel label;
             label.setWordWrap(true);
             label.resize(400, 200);
             label.setText(text);
             return label.grab().toImage();
         }},
    };
    for (const auto &view : views) {
        // A new watch for each view, so a touched file is blamed on the view that read it.
        FileReadWatch reads({secretPicture, secretStyle});
        QVERIFY(reads.isValid());
        const QImage shown = view.show(html);
        QVERIFY2(reads.touched().isEmpty(), view.name);
        QVERIFY2(!hasColor(shown, kSecretColor), view.name);
    }

    // The program's own pictures still show.
    myLabel label;
    label.resize(400, 400);
    label.setText(QStringLiteral("<img src=':/image/zidian.png'>"));
    const QImage withPicture = label.grab().toImage();
    label.setText(QStringLiteral("<p>&nbsp;</p>"));
    QVERIFY(withPicture != label.grab().toImage());
}

// ---- hostile peers ----------------------------------------------------------

void tst_outsidetext::hostileDictionaryAnswer_data()
{
    QTest::addColumn<QByteArray>("answer");
    // 15 characters to open and 18 to close, 20,000 times, come to 660,000 bytes, which stays
    // below the size the test insists on.
    const QByteArray tables = nested(QStringLiteral("<table><tr><td>"), 20000, QStringLiteral("x"),
                                     QStringLiteral("</td></tr></table>"))
                                  .toUtf8();
    QTest::newRow("20,000 nested tables") << dictionaryAnswer(tables);
    QTest::newRow("60,000 nested divs") << dictionaryAnswer(
        nested(QStringLiteral("<div>"), 60000, QStringLiteral("x"), QStringLiteral("</div>")).toUtf8());
    QTest::newRow("333,000 <i>") << dictionaryAnswer(QByteArray("<i>").repeated(333000));
    // /dev/zero has no end, so a view that tried to read it as a picture would show up in the
    // stall and memory figures; it is not among the watched files.
    QTest::newRow("picture of /dev/zero") << dictionaryAnswer("<img src=\"file:///dev/zero\">x");
    QTest::newRow("picture of /etc/passwd") << dictionaryAnswer("<img src=\"/etc/passwd\">x");
    QTest::newRow("pictures of the candidate's files") << dictionaryAnswer(
        "<img src=\"file://" + secretPicture.toUtf8() + "\"><img src=\"" + secretPicture.toUtf8()
        + "\"><img src=\"secret.png\"><link rel=stylesheet href=\"" + secretStyle.toUtf8() + "\">x");
    QTest::newRow("1 MB single line") << dictionaryAnswer(QByteArray(1000000, 'a'));
    QTest::newRow("NUL then a picture")
        << dictionaryAnswer(QByteArray("x\0<img src=\"file:///dev/zero\">", 31));
    QTest::newRow("unclosed tags") << dictionaryAnswer(
        QByteArray("<b><i><u><font color=red><table><tr><td><div><p>x").repeated(10000));
    QTest::newRow("nested tables in an example sentence") << dictionaryAnswer("x", tables);
    // The phonetic goes to a label of its own, not to the result view, which is why the test
    // checks that label's length and characters separately.
    QTest::newRow("markup in a phonetic")
        << dictionaryAnswer("x", "Go.",
                            "<img src=\"" + secretPicture.toUtf8() + "\">" + QByteArray(200000, 'e'));
    // U+202E, U+2066 and U+202A, as characters and as entities.
    QTest::newRow("direction controls") << dictionaryAnswer("\xe2\x80\xaeturned &#x2067;x&#8234;",
                                                            "Go\xe2\x81\xa6.", "\xe2\x80\xaag\xc9\x99");
}

void tst_outsidetext::hostileDictionaryAnswer()
{
    QFETCH(QByteArray, answer);
    // Keeps the rows under 1 MiB, or 1,048,576 bytes, wrapper included. Bear it in mind when
    // raising a repeat count: the 333,000 <i> already take 999,000 bytes.
    QVERIFY(answer.size() < 1024 * 1024);
    server->setReply(kDictionaryPath, 200, answer, "text/xml; charset=utf-8");
    auto *host = new QWidget; // closeEveryScreen() deletes it
    Dictionary *dictionary = openDictionary(host);
    auto *view = dictionary->findChild<QTextBrowser *>(QStringLiteral("resultView"));
    auto *phonetic = dictionary->findChild<QLabel *>(QStringLiteral("ukPhoneticLabel"));
    // A scroll area is painted through its viewport, so a counter on the view itself would miss
    // the text being drawn.
    PaintCounter paints(view->viewport());

    FileReadWatch reads({secretPicture, secretStyle});
    QVERIFY(reads.isValid());
    // Both watches start before the word is entered, so they cover the request, the reading of the
    // answer, the filter, the layout and the painting.
    StallWatch watch;
    dictionary->findChild<QLineEdit *>(QStringLiteral("searchEdit"))->setText(QStringLiteral("go"));
    QTRY_VERIFY_WITH_TIMEOUT(view->toPlainText().contains(QStringLiteral("译文")), 20000);
    // Laid out and painted within the event loop, as shown.
    const int paintsBefore = paints.count;
    view->viewport()->update();
    QTRY_VERIFY(paints.count > paintsBefore);
    QVERIFY(!dictionary->grab().isNull());
    // A late load would come from what is still queued.
    QVERIFY(settleQueuedEvents());
    checkUnharmed(watch, reads);

    // What is shown is bounded, and still the answer.
    QVERIFY(dictionary->isVisible());
    // The largest rows send about a million characters, so this fails if an answer reaches the
    // document uncut. The "v." below comes from the fixed part of the answer and shows that the
    // bounded text is not simply empty.
    QVERIFY2(view->document()->characterCount() < 50000,
             qPrintable(QString::number(view->document()->characterCount())));
    QVERIFY(view->toPlainText().contains(QStringLiteral("v.")));
    QVERIFY(phonetic->text().size() < 100);
    QVERIFY(!hasColor(dictionary->grab().toImage(), kSecretColor));
    // Nothing shown can turn the text around.
    QVERIFY(!hasDirectionControl(view->toPlainText()));
    QVERIFY(!hasDirectionControl(phonetic->text()));
}

// `shown` tells whether the notice should be visible after the reply. Version 1.0.3 carries an
// announcement, and 1.0.4 stands for an update with release notes, so the two helpers reach the
// two texts the notice can show.
void tst_outsidetext::hostileNotice_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("shown");
    const auto announcement = [](const QString &text) { return checkReply(QStringLiteral("1.0.3"), text); };
    const auto notes = [](const QString &text) {
        return checkReply(QStringLiteral("1.0.4"), QString(), text);
    };
    const QString tables = nested(QStringLiteral("<table><tr><td>"), 20000, QStringLiteral("x"),
                                  QStringLiteral("</td></tr></table>"));
    QTest::newRow("20,000 nested tables") << announcement(tables) << true;
    QTest::newRow("60,000 nested divs")
        << announcement(nested(QStringLiteral("<div>"), 60000, QStringLiteral("x"), QStringLiteral("</div>")))
        << true;
    QTest::newRow("333,000 <i> in release notes") << notes(QStringLiteral("<i>").repeated(333000)) << true;
    QTest::newRow("picture of /dev/zero")
        << announcement(QStringLiteral("<img src=\"file:///dev/zero\">x")) << true;
    QTest::newRow("picture of /etc/passwd in release notes")
        << notes(QStringLiteral("<img src=\"/etc/passwd\">x")) << true;
    QTest::newRow("pictures of the candidate's files")
        << announcement(QStringLiteral("<img src=\"file://%1\"><img src=\"%1\"><img src=\"secret.png\">"
                                       "<table background=\"%1\"><tr><td>x</td></tr></table>")
                            .arg(secretPicture))
        << true;
    QTest::newRow("1 MB single line") << announcement(QString(1000000, 'a')) << true;
    // The reply ends at its NUL, before the announcement's end marker.
    QTest::newRow("NUL then a picture")
        << announcement(QStringLiteral("x") + QChar(0) + QStringLiteral("<img src=\"file:///dev/zero\">"))
        << false;
    QTest::newRow("unclosed tags") << notes(
        QStringLiteral("<b><i><u><font color=red><table><tr><td><div><p>x").repeated(10000))
                                   << true;
    QTest::newRow("direction controls")
        << announcement(QStringLiteral("\u202eturned &#x2067;x&#8234;y")) << true;
    QTest::newRow("direction controls in release notes")
        << notes(QStringLiteral("\u2066turned &#x202E;x")) << true;
}

void tst_outsidetext::hostileNotice()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, shown);
    QVERIFY(reply.size() < 1024 * 1024);
    FileReadWatch reads({secretPicture, secretStyle});
    QVERIFY(reads.isValid());
    // Started before the window is made, so building the home screen counts towards the limits as
    // well as handling and painting the reply.
    StallWatch watch;
    QPointer<MainWindow> home = answeredHome(reply);
    QVERIFY(!home->grab().isNull());
    // A late load would come from what is still queued.
    QVERIFY(settleQueuedEvents());
    checkUnharmed(watch, reads);

    auto *notice = home->findChild<myLabel *>(QStringLiteral("noticeLabel"));
    QCOMPARE(notice->isVisible(), shown);
    // The label's text is markup, so it may be longer than the visible characters allowed; eight
    // units for each leaves room for tags and entities. The 1 MB rows would go far beyond that if
    // they came through uncut.
    QVERIFY2(notice->text().size() < 8 * RichTextFilter::releaseNotesChars,
             qPrintable(QString::number(notice->text().size())));
    QVERIFY(!hasColor(home->grab().toImage(), kSecretColor));
    // Nothing shown can turn the text around.
    ResourceOnlyDocument shownText;
    shownText.setHtml(notice->text());
    QVERIFY(!hasDirectionControl(shownText.toPlainText()));
}

// ---- the notice's room -------------------------------------------------------

void tst_outsidetext::entryButtonsStayWithAnyNotice_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("60 lines") << checkReply(QStringLiteral("1.0.3"),
                                            QStringLiteral("第几行<br>").repeated(60));
    QTest::newRow("long text") << checkReply(QStringLiteral("1.0.3"),
                                             QStringLiteral("很长的公告").repeated(60));
    QTest::newRow("update with 60 lines of notes")
        << checkReply(QStringLiteral("1.0.4"), QString(), QStringLiteral("<p>修复</p>").repeated(60));
    QTest::newRow("failed check") << QByteArray();
}

// Compares the positions on a screen with a one-line notice with those under the row's reply.
// However long the notice, or with no usable reply at all, the buttons and the rights line must
// not move.
void tst_outsidetext::entryButtonsStayWithAnyNotice()
{
    QFETCH(QByteArray, reply);
    // The notice's room: its rows (its width follows its text).
    const auto layoutOf = [](MainWindow *home) {
        QList<QRect> rects;
        for (const char *name : {"testButton", "practiceButton"})
            rects << home->findChild<QPushButton *>(QLatin1String(name))->geometry();
        rects << home->findChild<QLabel *>(QStringLiteral("rightsLabel"))->geometry();
        const QRect notice = home->findChild<myLabel *>(QStringLiteral("noticeLabel"))->geometry();
        // Left edge and width are replaced by 0 and 1, so the comparison sees the notice's top and
        // height but not its width.
        rects << QRect(0, notice.top(), 1, notice.height());
        return rects;
    };
    // Where the buttons are with a notice of one line.
    QPointer<MainWindow> plain =
        answeredHome(checkReply(QStringLiteral("1.0.3"), QStringLiteral("周末维护")));
    const QList<QRect> expected = layoutOf(plain);
    plain->close();
    // Lets the events posted by closing the first window run before the second one is made.
    QTest::qWait(0);

    QPointer<MainWindow> home = answeredHome(reply);
    const QList<QRect> shown = layoutOf(home);
    QCOMPARE(shown, expected);
    const QRect test = shown.at(0);
    const QRect rights = shown.at(2);
    const QRect notice = shown.at(3);
    // Whole on the screen, below the notice's room, above the rights line.
    QVERIFY(home->rect().contains(test));
    QVERIFY(home->rect().contains(rights));
    // bottom() is the last row inside a rectangle, top + height - 1, so a strict "less than" means
    // that the two share no row.
    QVERIFY(notice.bottom() < test.top());
    QVERIFY(test.bottom() < rights.top());
    // Without this a notice squeezed to no height would pass the checks above; the room must hold
    // at least one line of its font.
    QVERIFY(notice.height()
            >= home->findChild<myLabel *>(QStringLiteral("noticeLabel"))->fontMetrics().lineSpacing());
}

QTEST_MAIN(tst_outsidetext)
#include "tst_outsidetext.moc"
