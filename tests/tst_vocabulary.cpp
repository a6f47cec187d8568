/*
 * Runs the vocabulary tools through their real widgets, a real record file and a local HTTP
 * server, then compares what is shown and stored with expected values. Before each test or data
 * row, init() builds a new record file, starts a new server and resets the globals the windows
 * share; cleanup() then closes the windows before the server goes. A typical test fills tables
 * with addWords(), opens a window, finds its parts by object name, presses buttons and reads the
 * list or the database. Where a message box is expected, a DialogDriver is armed before the press.
 * Values held by a window must be read before scalarText(), because that helper closes every
 * screen first.
 */
#include "platform/servicesettings.h"
#include "question/questionscreen.h"
#include "rules/dictionaryanswer.h"
#include "rules/drillstate.h"
#include "rules/entryadd.h"
#include "rules/homegeometry.h"
#include "rules/letterfilter.h"
#include "store/appconfig.h"
#include "store/examsession.h"
#include "store/vocabularystore.h"
#include "support/debugcapture.h"
#include "support/dialogdriver.h"
#include "support/fixturebuilder.h"
#include "support/listviewdriver.h"
#include "support/lookchecks.h"
#include "support/localhttpserver.h"
#include "support/processrecords.h"
#include "support/heldrecordfile.h"
#include "support/screentesthelpers.h"
#include "support/testenvironment.h"
#include "ui/uistate.h"
#include "vocabulary/confirmationtoast.h"
#include "vocabulary/dictionary.h"
#include "vocabulary/paraphrase.h"
#include "vocabulary/pronunciationmodule.h"
#include "vocabulary/sentencebook.h"
#include "vocabulary/vocabularywindows.h"
#include "vocabulary/wordbook.h"
#include "vocabulary/worddrill.h"
#include "vocabulary/wordlookup.h"
#include "vocabulary/youdaoapi.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

// Set once for the whole run by initTestCase(). lookupRequest() expects this exact text as the
// "key" part of the query, and expects it to be absent from the debug output.
const QString dictionaryKey = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");

QByteArray wordAnswer(const QString &word, const QString &base)
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside the word would stay
    // as it is and not be replaced by the base.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><dict><key>%1</key>"
                          "<ps>g\u0259\u028a</ps><pron>%2/sound/%1-uk.wav</pron><ps>go\u028a</ps>"
                          "<pron>%2/sound/%1-us.wav</pron><pos>v.</pos><acceptation>去；走</acceptation>"
                          "<sent><orig>Let's go.</orig><trans>我们走吧。</trans></sent></dict>")
        .arg(word, base)
        .toUtf8();
}

// The answer to a sentence has no ps or pron, and its pos is empty. Since a meaning is put
// together as pos, blank, acceptation, the empty pos leaves a blank in front of the translation;
// bookAddLooksUpMissingMeaning() relies on this to check that the blank is dropped before storing.
QByteArray sentenceAnswer(const QString &sentence, const QString &translation)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><dict><key>%1</key>"
                          "<pos></pos><acceptation>%2</acceptation>"
                          "<sent><orig>%1</orig><trans>%2</trans></sent></dict>")
        .arg(sentence, translation)
        .toUtf8();
}

// A book's list as drawn.
QAbstractItemView *bookList(QWidget *book)
{
    // Both books give their list the same object name, so one helper serves either. findChild()
    // returns null when there is no such child.
    return book->findChild<QAbstractItemView *>(QStringLiteral("listTable"));
}

// Column 1 has the name as the user reads it, with apostrophes, while the row's id has the stored
// form with "*" in their place. In the word book the columns run number, name, meaning, category,
// delete picture (0 to 4); in the sentence book the delete picture is in column 2.
QStringList shownNames(QAbstractItemView *list)
{
    return columnTexts(list, 1);
}

// Column 0 counts the rows as listed, from "1" up, and has nothing to do with the Id in the
// database. It must be without gaps after each delete, add or filter.
QStringList rowNumbers(QAbstractItemView *list)
{
    return columnTexts(list, 0);
}

// The tooltip is asked from the model rather than from a widget, as the delete buttons are drawn
// in the cells. A cell without a tooltip gives an invalid variant, which reads as an empty string.
QString toolTipOf(QAbstractItemView *list, int row, int column)
{
    return list->model()->index(row, column).data(Qt::ToolTipRole).toString();
}

// "word|place unmastered mastered|marked[|...]": what a drill should show.
// Empty when it shows that, else what it shows.
QString drillDiffers(BeiDanCi *drill, const QString &expected)
{
    // For "delta|2 4 1|0" the word is "delta", the counts are 2, 4 and 1, and the mark is off. A
    // fourth part, the box letter that drillScripts() adds, is not looked at here, so both drill
    // tests can pass their expectations unchanged.
    const QStringList want = expected.split(QLatin1Char('|'));
    const QStringList counts = want.at(1).split(QLatin1Char(' '));
    // The table counts places from 1, progressLine() from 0, and it takes the total instead of the
    // mastered count. "2 4 1" therefore becomes progressLine(1, 4, 5), the second place with 4
    // unmastered out of 5.
    const QString progress = BeiDanCi::progressLine(counts.at(0).toInt() - 1, counts.at(1).toInt(),
                                                    counts.at(1).toInt() + counts.at(2).toInt());
    const bool marked = want.at(2) == QLatin1String("1");
    if (drill->wordText() == want.at(0) && drill->progressText() == progress
        && drill->isMarkShown() == marked)
        return QString();
    return QStringLiteral("%1, %2, %3")
        .arg(drill->wordText(), drill->progressText(),
             drill->isMarkShown() ? QStringLiteral("marked") : QStringLiteral("not marked"));
}

// Counts labels with one of the two success texts in visible frameless top-level windows. Callers
// compare the result with 0, 1 or 2, so it must be read while the toasts are still up, before
// scalarText() or closeEveryScreen() takes them away.
int visibleToasts()
{
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // Hidden windows and windows with a frame are passed over, so a toast that has been closed
        // but not yet deleted is not counted, nor is a normal window with the same words in it.
        if (!widget->isVisible() || !widget->windowFlags().testFlag(Qt::FramelessWindowHint))
            continue;
        for (QLabel *label : widget->findChildren<QLabel *>()) {
            if (label->text() == QStringLiteral("单词添加成功")
                || label->text() == QStringLiteral("句子添加成功"))
                ++count;
        }
    }
    return count;
}

} // namespace

// Qt Test runs each private slot as a test in the order declared, apart from the four set-up and
// clean-up slots and those ending in _data, which supply the rows for the slot of the same name. A
// test's name and its _data name must therefore stay in step. init() and cleanup() run around each
// single row, so rows cannot lean on what an earlier row stored.
class tst_vocabulary : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void answerParse_data();
    void answerParse();
    void answerWithoutText_data();
    void answerWithoutText();
    void paraphraseFromAnswer();
    void playableLinks_data();
    void playableLinks();

    void lookupRequest_data();
    void lookupRequest();
    void lookupAnswer();
    void lookupFailures_data();
    void lookupFailures();

    void entryCheck_data();
    void entryCheck();

    void listRules_data();
    void listRules();
    void longMeaningListedByItsStart();
    void listTakenAfterFirstReadListedWhole_data();
    void listTakenAfterFirstReadListedWhole();
    void oddMeaningsListedAsStored();
    void deleteRenumbers();
    void filterSharedByBothBooks();
    void deleteActsOnItsRow_data();
    void deleteActsOnItsRow();

    void bookAdd_data();
    void bookAdd();
    void bookAddLooksUpMissingMeaning_data();
    void bookAddLooksUpMissingMeaning();
    void lateAnswerNeverStored();
    void closedDuringWait();
    void twoToastsCloseOnTheirOwn();

    void dictionaryShowsAnswerAndPlaysLinks();
    void dictionaryWithoutSoundModule_data();
    void dictionaryWithoutSoundModule();
    void dictionaryFailureNeverStored();
    void dictionaryAdd_data();
    void dictionaryAdd();
    void dictionaryFollowsSelection();
    void dictionaryPastesAnyText();

    void openersSingleInstance();

    void drillScripts_data();
    void drillScripts();
    void drillWindowsShareMarks_data();
    void drillWindowsShareMarks();
    void drillEmptyList();
    void drillMarkFollowsDatabase();
    void drillHintReadWhole_data();
    void drillHintReadWhole();

private:
    // Stores rows straight into the record file without any window. Call it before the window
    // under test is opened, since a list already drawn is not told of the new rows.
    void addWords(const QList<QStringList> &rows);
    // The drill list of the drill tests: alpha, delta, delta, echo (bravo
    // mastered, charlie deleted).
    void addDrillWords();
    // Closes every screen before it reads, so window, button and list pointers obtained earlier
    // must not be used afterwards. A NULL comes back as an empty string, just like stored empty
    // text; where the difference matters, add a countRows() check.
    QString scalarText(const QString &sql, const QVariantList &values = {});
    // The dictionary window opened on `selected`, the server answering "go"
    // with both pronunciations.
    Dictionary *openDictionaryOnGo(QWidget *host, const QString &selected);
    // Unlike scalarText() this leaves the windows open, so it can be used in the middle of a test,
    // as drillMarkFollowsDatabase() does with its drill still showing.
    int countRows(const QString &sql, const QVariantList &values = {});

    // Lives from initTestCase() to cleanupTestCase() and so outlasts every window and every server
    // of the run.
    std::unique_ptr<TestEnvironment> environment;
    // Replaced for each test row: init() makes it and cleanup() drops it. Request counts therefore
    // start at 0 in each row, which tests such as bookAdd() and dictionaryFollowsSelection()
    // depend on.
    std::unique_ptr<LocalHttpServer> server;
};

// Runs once before the first test. The environment has to exist before the test settings are
// applied to it, and the key is set after those settings. Only the host is set again later, by
// init(), as it changes with each server.
void tst_vocabulary::initTestCase()
{
    // Registers the compiled-in pictures by hand. When resources come from a static library the
    // linker may drop their automatic registration, and paths such as ":/image/close.png" would
    // then find nothing.
    Q_INIT_RESOURCE(resources);
    environment = std::make_unique<TestEnvironment>();
    QVERIFY(environment->isValid());
    useScreenTestSettings(*environment);
    QVERIFY(ServiceSettings::setDictionaryKey(dictionaryKey));
}

// Gives each row the same start. Screens left open are closed before the record file is removed
// and rebuilt, so that no window works on the file while it is being replaced. The server comes
// before the host setting, because the setting needs the address it listens on.
void tst_vocabulary::init()
{
    resetProcessRecords();
    closeEveryScreen();
    QFile::remove(AppConfig::recordDbPath);
    {
        // The inner block ends the fixture's life as soon as the new file is built, before any
        // window of the test opens the same file.
        FixtureBuilder fixture(AppConfig::recordDbPath);
        QVERIFY(fixture.ok());
    }
    server = std::make_unique<LocalHttpServer>();
    QVERIFY(server->isListening());
    QVERIFY(ServiceSettings::setDictionaryHost(server->hostAndPort()));
    // These globals outlive the windows, so a value left by one test would leak into the next. A
    // leftover selection would be taken over by the next window opened, a leftover open count
    // belongs to a dictionary that is gone, a leftover drill position would start the drill at a
    // later word, and a leftover letter would hide rows in the sentence book.
    UiState::selectedText.clear();
    UiState::dictionaryOpen = 0;
    ExamSession::currentScreen.clear();
    WordLookup::clear();
    DrillState::position = 0;
    letterFilter = QStringLiteral("All");
}

// Also runs after a test that failed halfway, which is why the sound module folder is put back
// here and not at the end of the test that changes it. Windows are closed while the server still
// exists, so a look-up in progress ends before its other side disappears.
void tst_vocabulary::cleanup()
{
    closeEveryScreen();
    PronunciationModule::setFolderForTests(QString());
    server.reset();
}

// Windows go first again, so that none is left using the environment's files and settings when it
// is dropped.
void tst_vocabulary::cleanupTestCase()
{
    closeEveryScreen();
    environment.reset();
}

// The first string picks the table: "words", "sentences", and anything else means the drill table.
// Ids follow the order of the rows, starting at 1 in a new file, and the expected list orders are
// built on that. A failed QVERIFY in here marks the test as failed but leaves only this helper;
// the caller carries on.
void tst_vocabulary::addWords(const QList<QStringList> &rows)
{
    FixtureBuilder fixture(AppConfig::recordDbPath);
    // Rows may be shorter than five strings: value() gives an empty string past the end, so
    // {"drill", "alpha", "first"} is a word neither mastered nor deleted. For "sentences" a fifth
    // string would be ignored, as only name, meaning and category are passed on.
    for (const QStringList &row : rows) {
        // table, name, paraphrasing, fenlei, shanchu
        if (row.at(0) == QLatin1String("words"))
            QVERIFY(fixture.addBookWord(row.at(1), row.value(2), QString(), row.value(3), row.value(4)) > 0);
        else if (row.at(0) == QLatin1String("sentences"))
            QVERIFY(fixture.addSentence(row.at(1), row.value(2), row.value(3)) > 0);
        else
            QVERIFY(fixture.addDrillWord(row.at(1), row.value(2), row.value(3), row.value(4)));
    }
}

// Gives six rows, of which four are unmastered (alpha, delta twice, echo) and one is mastered
// (bravo). The deleted charlie is in neither count, so a new drill starts with "1 4 1". The two
// delta rows share a name but not a meaning, which lets the tests see that a mark goes by name and
// takes both.
void tst_vocabulary::addDrillWords()
{
    addWords({{"drill", "alpha", "first"},
              {"drill", "bravo", "second", "已掌握"},
              {"drill", "charlie", "third", "", "已删除"},
              {"drill", "delta", "fourth"},
              {"drill", "delta", "fourth again"},
              {"drill", "echo", "<b>fifth</b>"}});
}

// The reply must be in place and the selection set before the window opens, because opening takes
// over the selection and looks it up at once. The links in the answer point at the local server,
// so playing one stays on this machine. The result is null if a dictionary is already open.
Dictionary *tst_vocabulary::openDictionaryOnGo(QWidget *host, const QString &selected)
{
    server->setReply(QStringLiteral("/api/dictionary.php"), 200,
                     wordAnswer("go", server->baseUrl().toString()), "text/xml; charset=utf-8");
    UiState::selectedText = selected;
    return openDictionary(host);
}

QString tst_vocabulary::scalarText(const QString &sql, const QVariantList &values)
{
    closeEveryScreen();
    FixtureBuilder fixture(AppConfig::recordDbPath);
    return fixture.scalar(sql, values).toString();
}

int tst_vocabulary::countRows(const QString &sql, const QVariantList &values)
{
    FixtureBuilder fixture(AppConfig::recordDbPath);
    return fixture.scalar(sql, values).toInt();
}

// ---- the answer parser --------------------------------------------------

void tst_vocabulary::answerParse_data()
{
    // Each row gives a body and all that must come out of it. The html is laid out as first
    // heading, "<br>", meaning, "<br><br>", second heading, then for each example
    // "<br><b>original</b><br>translation<br><br>".
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("values"); // key, first ps, last ps, first pron, last pron
    QTest::addColumn<QString>("html");

    // A heading has its title only when there is something under it. With no meaning the first
    // heading is an empty red div and the empty meaning leaves "<br><br><br>" in a row; with no
    // examples the second heading is empty and ends the text.
    const QString red1 = QStringLiteral("<h3><div style='color:red'>译文：</div></h3>");
    const QString red2 = QStringLiteral("<h3><div style='color:red'>例句：</div></h3>");
    const QString empty1 = QStringLiteral("<h3><div style='color:red'></div></h3>");
    const QString empty2 = empty1;

    // Two pronunciations: the first pair A/u1 fills the "first" fields and the second pair B/u2
    // the "last" ones. The meaning joins pos and acceptation with one blank, giving "v. 去；".
    QTest::newRow("worked example")
        << QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><dict><key>go</key><ps>A</ps><pron>u1</pron>"
               "<ps>B</ps><pron>u2</pron><pos>v.</pos><acceptation>去；</acceptation>"
               "<sent><orig>Go.</orig><trans>走。</trans></sent></dict>")
               .toUtf8()
        << QStringList{"go", "A", "B", "u1", "u2"}
        << red1 + "<br>v. 去；<br><br>" + red2 + "<br><b>Go.</b><br>走。<br><br>";
    // With no ps or pron the fields hold a tail of the body. A search result of -1 plus the 4
    // characters of "<ps>" is 3, and the body from index 3 is "y>go</key>"; -1 plus the 6
    // characters of "<pron>" is 5, which gives "go</key>". The links are therefore no addresses,
    // and playablePronunciationUrl() is what keeps such text from being played.
    QTest::newRow("key only") << QByteArray("<key>go</key>")
                              << QStringList{"go", "y>go</key>", "y>go</key>", "go</key>", "go</key>"}
                              << empty1 + "<br><br><br>" + empty2;
    const QByteArray declaration = "<?xml version=\"1.0\"?><key>hi</key><ps>h</ps>";
    // The same arithmetic for a missing pron only: the tail starts at index 5, just behind
    // "<?xml". The ps is present, so both phonetic fields hold the real "h".
    QTest::newRow("declaration without pronunciation")
        << declaration
        << QStringList{"hi", "h", "h", QString::fromUtf8(declaration.mid(5)),
                       QString::fromUtf8(declaration.mid(5))}
        << empty1 + "<br><br><br>" + empty2;
    // A single pair fills both the first and the last fields, so a word with one pronunciation has
    // the same link on both sides.
    QTest::newRow("one pronunciation")
        << QByteArray("<key>a</key><ps>p</ps><pron>http://x/a.mp3</pron>")
        << QStringList{"a", "p", "p", "http://x/a.mp3", "http://x/a.mp3"} << empty1 + "<br><br><br>" + empty2;
    // Each example ends with "<br><br>" and begins with "<br>", so three breaks stand between T1
    // and "Two.". There is no meaning here, so only the second heading has its title.
    QTest::newRow("two sentences") << QByteArray(
        "<key>k</key><ps>p</ps><pron>u</pron><sent><orig>One.</orig><trans>T1</trans></sent>"
        "<sent><orig>Two.</orig><trans>T2</trans></sent>")
                                   << QStringList{"k", "p", "p", "u", "u"}
                                   << empty1 + "<br><br><br>" + red2
                                          + "<br><b>One.</b><br>T1<br><br><br><b>Two.</b><br>T2<br><br>";
    // Line ends between the elements leave no trace: neither the carriage returns nor the line
    // feeds show up in the fields or the html.
    QTest::newRow("CRLF") << QByteArray("<key>k</key>\r\n<ps>p</ps><pron>u</pron>\r\n<pos>n.</pos>\r\n"
                                        "<acceptation>m</acceptation>\r\n")
                          << QStringList{"k", "p", "p", "u", "u"} << red1 + "<br>n. m<br><br>" + empty2;
    // A "#" inside the meaning comes out as a line break, so "x#y" turns into "x<br>y", while the
    // key "a#b" keeps its "#".
    QTest::newRow("# in text") << QByteArray("<key>a#b</key><ps>p</ps><pron>u</pron><pos>n.</pos>"
                                             "<acceptation>x#y</acceptation>")
                               << QStringList{"a#b", "p", "p", "u", "u"}
                               << red1 + "<br>n. x<br>y<br><br>" + empty2;
}

// The optional is checked before it is used; QVERIFY returns on failure, so the comparisons below
// have an answer to look at.
void tst_vocabulary::answerParse()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, values);
    QFETCH(QString, html);
    const std::optional<DictionaryAnswer> answer = parseDictionaryAnswer(body);
    QVERIFY(answer);
    QCOMPARE(answer->key, values.at(0));
    QCOMPARE(answer->firstPhonetic, values.at(1));
    QCOMPARE(answer->lastPhonetic, values.at(2));
    QCOMPARE(answer->firstPronUrl, values.at(3));
    QCOMPARE(answer->lastPronUrl, values.at(4));
    QCOMPARE(answer->html, html);
}

// Separates bodies that give no answer at all from damaged ones that still give one. Only a body
// whose text is empty, which includes one starting with a NUL, counts as no answer; broken tags
// and bytes that are not UTF-8 still yield an object.
void tst_vocabulary::answerWithoutText_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("answers");
    QTest::newRow("empty") << QByteArray() << false;
    // The length is given by hand because a plain C string would end at the NUL. Here it is 1 for
    // the NUL plus 13 for "<key>go</key>", 14 in all.
    QTest::newRow("NUL first") << QByteArray("\0<key>go</key>", 14) << false;
    // 13 characters, the NUL and another 10 make 24. Text up to the NUL is used, so the key "go"
    // is still found.
    QTest::newRow("cut after NUL") << QByteArray("<key>go</key>\0<ps>x</ps>", 24) << true;
    QTest::newRow("cut tag") << QByteArray("<key>go</ke") << true;
    QTest::newRow("closing before opening") << QByteArray("</pos></acceptation><pos><acceptation>") << true;
    QTest::newRow("garbage bytes") << QByteArray("\xff\xfe\x80<sent>\xc3") << true;
}

// For most rows it is enough that the parser returns and reports an answer or none. The key is
// compared only where the body starts with a complete key element, which is the row cut after the
// NUL; "<key>go</ke" does not match that start.
void tst_vocabulary::answerWithoutText()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, answers);
    const std::optional<DictionaryAnswer> answer = parseDictionaryAnswer(body);
    QCOMPARE(bool(answer), answers);
    if (answer && body.startsWith("<key>go</key>"))
        QCOMPARE(answer->key, QStringLiteral("go"));
}

// Checks the step from the displayed html to the text that is stored as a meaning: the headings
// and examples go and only what stands between the two headings remains. The stored text has no
// line feed even though the html has breaks around it.
void tst_vocabulary::paraphraseFromAnswer()
{
    const auto answer = parseDictionaryAnswer(
        "<key>go</key><pos>v.</pos><acceptation>去；</acceptation><sent><orig>Go.</orig><trans>走。</trans></sent>");
    QVERIFY(answer);
    const QString meaning = paraphraseFromAnswerHtml(answer->html);
    QCOMPARE(meaning, QStringLiteral("v. 去；"));
    QVERIFY(!meaning.contains(QLatin1Char('\n')));
    // Without example sentences the whole text is kept.
    const auto sentence =
        parseDictionaryAnswer("<key>Hi there</key><pos>int.</pos><acceptation>你好</acceptation>");
    QCOMPARE(paraphraseFromAnswerHtml(sentence->html), QStringLiteral("int. 你好"));
}

// Only a full http or https address may reach the player. A local file, an address without a
// scheme, and the tail of a body that the parser returns for a missing pron must each give an
// empty url.
void tst_vocabulary::playableLinks_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("playable");
    QTest::newRow("http") << "http://127.0.0.1:8080/sound/go-uk.wav" << true;
    QTest::newRow("https") << "https://dict.example/go.mp3" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("no scheme") << "dict.example/go.mp3" << false;
    QTest::newRow("declaration cut") << "version=\"1.0\"?><key>hi</key>" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_vocabulary::playableLinks()
{
    QFETCH(QString, link);
    QFETCH(bool, playable);
    QCOMPARE(!playablePronunciationUrl(link).isEmpty(), playable);
}

// ---- the client against a local server ------------------------------------

void tst_vocabulary::lookupRequest_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("word") << "go" << QByteArray("go");
    QTest::newRow("sentence") << "ice cream" << QByteArray("ice%20cream");
    QTest::newRow("Chinese") << "苹果" << QByteArray("%E8%8B%B9%E6%9E%9C");
    QTest::newRow("hash and ampersand") << "a#b&key=x" << QByteArray("a%23b%26key%3Dx");
    QTest::newRow("blanks only") << "  " << QByteArray("%20%20");
}

// Compares the raw query first, which fixes both the escaping and the order of the two parts, then
// the decoded values. The capture starts before the look-up so that no debug line of it is missed.
// The client is a child of the local owner and is deleted with it at the end of the test.
void tst_vocabulary::lookupRequest()
{
    QFETCH(QString, word);
    QFETCH(QByteArray, encoded);
    DebugCapture capture;
    QObject owner;
    auto *api = new YoudaoAPI(&owner);
    api->searchWord(word);
    QVERIFY(server->waitForRequests(1));
    const RecordedRequest request = server->lastRequest();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.path(), QStringLiteral("/api/dictionary.php"));
    QCOMPARE(request.rawQuery(), "w=" + encoded + "&key=" + dictionaryKey.toLatin1());
    QCOMPARE(request.queryValue(QStringLiteral("w")), word);
    QCOMPARE(request.queryValue(QStringLiteral("key")), dictionaryKey);
    // Late debug lines, which must not hold the key, have come: the look-up
    // has ended.
    QVERIFY(requestsEnded());
    QVERIFY(settleQueuedEvents());
    QVERIFY(!capture.contains(dictionaryKey));
}

// The signal carries the word, the first and last pronunciation links and the html, and the same
// answer is also left in the WordLookup globals for the windows to read. The second half overlaps
// two look-ups on one client.
void tst_vocabulary::lookupAnswer()
{
    server->setReply(QStringLiteral("/api/dictionary.php"), 200, wordAnswer("go", "http://h"),
                     "text/xml; charset=utf-8");
    QObject owner;
    auto *api = new YoudaoAPI(&owner);
    QSignalSpy finished(api, &YoudaoAPI::searchWordFinished);
    QSignalSpy failed(api, &YoudaoAPI::searchWordFailed);
    api->searchWord(QStringLiteral("go"));
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(failed.count(), 0);
    const QList<QVariant> args = finished.first();
    QCOMPARE(args.at(0).toString(), QStringLiteral("go"));
    QCOMPARE(args.at(1).toString(), QStringLiteral("http://h/sound/go-uk.wav"));
    QCOMPARE(args.at(2).toString(), QStringLiteral("http://h/sound/go-us.wav"));
    QVERIFY(args.at(3).toString().contains(QStringLiteral("<b>Let's go.</b>")));
    QCOMPARE(WordLookup::firstPronUrl, QStringLiteral("http://h/sound/go-uk.wav"));
    QCOMPARE(WordLookup::lastPhonetic, QStringLiteral("go\u028a"));

    // A second look-up started before the first is answered drops the first.
    server->setMode(QStringLiteral("/api/dictionary.php"), LocalHttpServer::Mode::Stall);
    api->searchWord(QStringLiteral("slow"));
    // Waits until the stalled "slow" request has really reached the server. If the mode went back
    // to Reply before that, "slow" would be answered too, and the test would no longer overlap two
    // look-ups. The count is 2 because the first "go" is already recorded.
    QVERIFY(server->waitForRequests(2));
    server->setMode(QStringLiteral("/api/dictionary.php"), LocalHttpServer::Mode::Reply);
    api->searchWord(QStringLiteral("go"));
    // The second finish belongs to the new "go". After the dropped request has ended and the queue
    // is empty the count is looked at again, since a late signal from "slow" would raise it to 3.
    QTRY_COMPARE(finished.count(), 2);
    // The dropped look-up can answer no more once it has ended.
    QVERIFY(requestsEnded());
    QVERIFY(settleQueuedEvents());
    QCOMPARE(finished.count(), 2);
}

// An empty body with status 200 is a case of its own: it is no failure, but there is no answer
// either, so neither signal comes. The other three must each report a failure once.
void tst_vocabulary::lookupFailures_data()
{
    QTest::addColumn<int>("kind"); // 0 HTTP 500, 1 refused port, 2 garbage, 3 empty body
    QTest::addColumn<bool>("fails");
    QTest::newRow("HTTP 500") << 0 << true;
    QTest::newRow("refused port") << 1 << true;
    QTest::newRow("not HTTP") << 2 << true;
    QTest::newRow("empty body") << 3 << false;
}

void tst_vocabulary::lookupFailures()
{
    QFETCH(int, kind);
    QFETCH(bool, fails);
    const QString path = QStringLiteral("/api/dictionary.php");
    if (kind == 0)
        server->setReply(path, 500, "<key>error</key>");
    else if (kind == 1)
        server->close();
    else if (kind == 2)
        server->setMode(path, LocalHttpServer::Mode::Garbage);
    else
        server->setReply(path, 200, QByteArray());
    QObject owner;
    auto *api = new YoudaoAPI(&owner);
    QSignalSpy finished(api, &YoudaoAPI::searchWordFinished);
    QSignalSpy failed(api, &YoudaoAPI::searchWordFailed);
    // A marker to show that a look-up without an answer leaves the previous result alone. Code
    // that cleared the globals at the start of a look-up or on failure would break the comparison
    // at the end.
    WordLookup::firstPronUrl = QStringLiteral("kept");
    api->searchWord(QStringLiteral("go"));
    if (fails) {
        QTRY_COMPARE(failed.count(), 1);
    } else {
        // No signal announces an empty answer, so there is nothing to wait for in the spies. The
        // test waits for the request to arrive and then for the client to stop searching; only
        // then does a count of 0 mean that no signal is coming.
        QVERIFY(server->waitForRequests(1));
        QTRY_VERIFY(!api->isSearching());
        QCOMPARE(failed.count(), 0);
    }
    QCOMPARE(finished.count(), 0);
    QCOMPARE(WordLookup::firstPronUrl, QStringLiteral("kept"));
}

// ---- entry rules ------------------------------------------------------------

void tst_vocabulary::entryCheck_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("message"); // empty: accepted
    QTest::addColumn<bool>("clearLine");
    QTest::addColumn<QString>("entry");

    // The variants travel through the data table as int, which Qt Test can store without
    // registering the enum; entryCheck() casts them back.
    const int word = int(AddVariant::WordBook);
    const int sentence = int(AddVariant::SentenceBook);
    const int dictWord = int(AddVariant::DictionaryWord);
    const int dictSentence = int(AddVariant::DictionarySentence);
    QTest::newRow("word trimmed") << word << "  apple  "
                                  << "" << false << "apple";
    QTest::newRow("word blanks only") << word << "   "
                                      << "请输入内容后再添加" << true << "";
    QTest::newRow("word with inner blank") << word << "ice cream"
                                           << "您输入的是句子，请添加到句子本" << false << "ice cream";
    QTest::newRow("word punctuation") << word << " .,:?' "
                                      << "您输入的单词不合法" << true << ".,:?'";
    // A single character that is not punctuation is enough: "1." is accepted, although "." alone
    // would not be.
    QTest::newRow("word punctuation and digit") << word << "1."
                                                << "" << false << "1.";
    // Trimming takes blanks only, so a tab stays and counts as an ordinary character.
    QTest::newRow("word tab is a character") << word << "\t"
                                             << "" << false << "\t";
    QTest::newRow("sentence with blanks") << sentence << "ice cream"
                                          << "" << false << "ice cream";
    QTest::newRow("sentence punctuation") << sentence << "?? ."
                                          << "您输入的句子不合法" << true << "?? .";
    QTest::newRow("dictionary word sentence") << dictWord << "ice cream"
                                              << "您输入的是句子，请添加到句子本" << false << "ice cream";
    QTest::newRow("dictionary word punctuation") << dictWord << "'"
                                                 << "您输入的单词或句子不合法" << true << "'";
    QTest::newRow("dictionary sentence") << dictSentence << " ice cream "
                                         << "" << false << "ice cream";
    QTest::newRow("dictionary sentence empty") << dictSentence << ""
                                               << "请输入内容后再添加" << true << "";
}

// A refusal is recognised by its message, so accepted must be true exactly when the message is
// empty.
void tst_vocabulary::entryCheck()
{
    QFETCH(int, variant);
    QFETCH(QString, line);
    QFETCH(QString, message);
    QFETCH(bool, clearLine);
    QFETCH(QString, entry);
    const EntryCheck check = checkEntry(line, AddVariant(variant));
    QCOMPARE(check.accepted, message.isEmpty());
    QCOMPARE(check.message, message);
    QCOMPARE(check.clearLine, clearLine);
    QCOMPARE(check.entry, entry);
}

// ---- the two books ------------------------------------------------------------

void tst_vocabulary::listRules_data()
{
    QTest::addColumn<bool>("words");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("words, All") << true << "All"
                                << QStringList{"avocado", "9lives", "'tis", "apple", "Banana", "ant"};
    QTest::newRow("words, A") << true << "A" << QStringList{"avocado", "apple", "ant"};
    QTest::newRow("words, B") << true << "B" << QStringList{"Banana"};
    QTest::newRow("words, T") << true << "T" << QStringList{};
    QTest::newRow("sentences, All") << false << "All"
                                    << QStringList{"that's it.", "Two", "the end", "Time flies."};
    QTest::newRow("sentences, T") << false << "T"
                                  << QStringList{"that's it.", "Two", "the end", "Time flies."};
    QTest::newRow("sentences, Z") << false << "Z" << QStringList{};
}

void tst_vocabulary::listRules()
{
    QFETCH(bool, words);
    QFETCH(QString, filter);
    QFETCH(QStringList, shown);
    addWords({{"words", "apple", "n.苹果", "自定义"},
              {"words", "Banana", "香蕉", "ZEP词汇"},
              {"words", "*tis", "", "自定义"},
              {"words", "9lives", "", "自定义"},
              {"words", "gone", "", "自定义", "已删除"},
              {"words", "other", "", "其他"},
              {"words", "avocado", "", "自定义"},
              {"words", "ant", "蚂蚁", "ZEP词汇"},
              {"sentences", "Time flies.", "光阴似箭", "ZEP句子"},
              {"sentences", "the end", "", "自定义"},
              {"sentences", "Tagged", "", "其他"},
              {"sentences", "Two", "", "自定义"},
              {"sentences", "that*s it.", "", "自定义"}});
    // The two openers return different classes, and the conditional operator needs one common
    // type, hence the casts to the shared base.
    VocabularyBook *book = words ? static_cast<VocabularyBook *>(openWordBook())
                                 : static_cast<VocabularyBook *>(openSentenceBook());
    QVERIFY(book);
    QAbstractItemView *table = bookList(book);
    QVERIFY(table);
    // The filter buttons are named after the filter they set, "All" included, so the data column
    // serves both as button name and as the expected value of letterFilter.
    QPushButton *letter = namedButton(book, filter.toLatin1().constData());
    QVERIFY(letter);
    letter->click();
    QCOMPARE(shownNames(table), shown);
    QCOMPARE(letterFilter, filter);
    QStringList numbers;
    // The numbers follow the rows shown, not the table: under "A" three of the stored words remain
    // and they are numbered 1 to 3. With nothing shown the loop does not run and both lists are
    // empty.
    for (int n = 1; n <= shown.size(); ++n)
        numbers << QString::number(n);
    QCOMPARE(rowNumbers(table), numbers);
    if (words && filter == QLatin1String("All")) {
        // The row keeps the stored form for its delete.
        QCOMPARE(rowIdOf(table, 2).toString(), QStringLiteral("*tis"));
        // Row 5 is the last one, the built-in "ant", which shows that the meaning, category and
        // delete picture stay with their name after the own entries have been reordered.
        QCOMPARE(cellText(table, 5, 2), QStringLiteral("蚂蚁"));
        QCOMPARE(cellText(table, 5, 3), QStringLiteral("ZEP词汇"));
        QCOMPARE(cellPicture(table, 5, 4), QStringLiteral(":/image/close.png"));
    }
}

// A meaning of a megabyte (an old or edited record file) is listed by its
// start: the word book keeps no more of it than a row can draw.
void tst_vocabulary::longMeaningListedByItsStart()
{
    // 13 characters including a line feed, followed by a million more. The line feed near the
    // start shows that the listed text is cut at its end only and not reformatted, as startsWith()
    // would fail otherwise.
    const QString meaning = QStringLiteral("n. a meaning\n") + QString(1000000, QChar(0x4e2d));
    addWords({{"words", "vast", meaning, "自定义"}, {"words", "tiny", "小", "自定义"}});
    DanCiBen *book = openWordBook();
    QAbstractItemView *table = bookList(book);
    // "tiny" was stored second and so stands first. It also shows that a long meaning in one row
    // does not affect the short one beside it.
    QCOMPARE(shownNames(table), QStringList({"tiny", "vast"}));
    QCOMPARE(cellText(table, 0, 2), QStringLiteral("小"));
    const QString listed = cellText(table, 1, 2);
    // Exactly the limit, not merely below it: a shorter text would mean that more was dropped than
    // had to be.
    QCOMPARE(listed.size(), VocabularyStore::maxListedParaphrasingChars);
    QVERIFY(meaning.startsWith(listed));
}

void tst_vocabulary::listTakenAfterFirstReadListedWhole_data()
{
    QTest::addColumn<QString>("tool");
    QTest::newRow("word book") << "words";
    QTest::newRow("sentence book") << "sentences";
    QTest::newRow("word drill") << "drill";
}

// Another program that takes the record file just after a word list's
// first read finds the list reading and waits for it: the list shows every
// entry with its meaning, as on a free file, without a wait of its own and
// without a word.
void tst_vocabulary::listTakenAfterFirstReadListedWhole()
{
    QFETCH(QString, tool);
    addWords({{"words", "apple", "n.苹果", "自定义"},
              {"words", "Banana", "香蕉", "ZEP词汇"},
              {"words", "ant", "蚂蚁", "ZEP词汇"},
              {"sentences", "Time flies.", "光阴似箭", "ZEP句子"},
              {"sentences", "the end", "终", "自定义"}});
    addDrillWords();
    // Opens the tool under test and returns what it shows, so that the same steps can be run once
    // on a free file and once on a taken one. The drill position is reset each time, as a drill
    // opens at the shared place. A drill has no list, so its word and progress line stand in as a
    // single row.
    const auto shownNow = [&tool]() -> QList<QStringList> {
        DrillState::position = 0;
        if (tool == QLatin1String("drill")) {
            BeiDanCi *drill = openWordDrill();
            return {{drill->wordText(), drill->progressText()}};
        }
        QWidget *book = tool == QLatin1String("words") ? static_cast<QWidget *>(openWordBook())
                                                       : static_cast<QWidget *>(openSentenceBook());
        return shownRows(bookList(book));
    };
    const QList<QStringList> shown = shownNow();
    // Guards against comparing two empty lists. The word book has three rows here and the sentence
    // book two; the drill gives only one row and is exempt.
    QVERIFY(shown.size() >= 2 || tool == QLatin1String("drill"));
    // The books open once at a time and return null while one is open, so the first window has to
    // go before shownNow() can open another.
    closeEveryScreen();
    shortenBusyWait();
    QList<QStringList> shownTaken;
    // The second opening runs inside this call while the other program waits for its turn. The
    // rows are handed out through shownTaken because the windows' content is compared only
    // afterwards.
    const HeldFileOutcome opened =
        pressWhileFileTaken(RecordReadStep::Ended, {}, [&] { shownTaken = shownNow(); });
    QCOMPARE(shownTaken, shown);
    QVERIFY2(opened.boxes == 0, qPrintable(opened.lastBox));
    QCOMPARE(opened.busyWaits, 0);
    // The other program had its turn once the list was read.
    QVERIFY(opened.otherHeld);
}

// A meaning that is no text (an old or edited record file) is read the
// plain way; the list keeps its order around it.
void tst_vocabulary::oddMeaningsListedAsStored()
{
    // These two rows get the ids 1 and 2, so the ids 3 to 6 in the statement below are free.
    addWords({{"words", "first", "一", "自定义"}, {"words", "built", "内", "ZEP词汇"}});
    {
        FixtureBuilder fixture(AppConfig::recordDbPath);
        QVERIFY(fixture.exec(
            QStringLiteral("INSERT INTO Dictionary_Us (Id, Name, Paraphrasing, Fenlei, Shanchu) "
                           "VALUES (3, 'nothing', NULL, '自定义', ''), "
                           "(4, 'number', 42, '自定义', ''), (5, 'gone', 'x', '自定义', '已删除'), "
                           "(6, 'later', '后', 'ZEP词汇', NULL)")));
    }
    DanCiBen *book = openWordBook();
    QAbstractItemView *table = bookList(book);
    // Own words by falling id are number (4), nothing (3), first (1), then the built-in ones by
    // rising id, built (2) and later (6). "gone" is marked deleted; "later" has NULL there, which
    // counts as not deleted.
    QCOMPARE(shownNames(table), QStringList({"number", "nothing", "first", "built", "later"}));
    // A number is shown as its digits and a NULL as an empty cell, and neither keeps the rows
    // after it from being listed.
    QCOMPARE(cellText(table, 0, 2), QStringLiteral("42"));
    QCOMPARE(cellText(table, 1, 2), QString());
    QCOMPARE(cellText(table, 2, 2), QStringLiteral("一"));
    QCOMPARE(cellText(table, 4, 2), QStringLiteral("后"));
}

// The name "pear" is stored twice, once as an own word and once as a built-in one. A delete goes
// by the stored name and takes both, so four rows become two. The second delete has to turn
// "don't" back into "don*t" to find its row.
void tst_vocabulary::deleteRenumbers()
{
    addWords({{"words", "apple", "", "自定义"},
              {"words", "pear", "", "自定义"},
              {"words", "don*t", "", "自定义"},
              {"words", "pear", "梨", "ZEP词汇"}});
    DanCiBen *book = openWordBook();
    QAbstractItemView *table = bookList(book);
    QCOMPARE(shownNames(table), QStringList({"don't", "pear", "apple", "pear"}));
    // The first list's delete buttons carry a tooltip; later ones none.
    QCOMPARE(toolTipOf(table, 0, 4), QStringLiteral("删除"));
    QVERIFY(toolTipOf(table, 0, 1).isEmpty());
    QVERIFY(clickRowButton(table, 1, 4));
    QTRY_COMPARE(shownNames(table), QStringList({"don't", "apple"}));
    QCOMPARE(rowNumbers(table), QStringList({"1", "2"}));
    QVERIFY(toolTipOf(table, 0, 4).isEmpty());
    QVERIFY(clickRowButton(table, 0, 4));
    QTRY_COMPARE(shownNames(table), QStringList({"apple"}));
    closeEveryScreen();
    // Rows are really removed rather than marked: 4 stored, minus the two pears, minus "don*t",
    // leaves 1.
    QCOMPARE(countRows("SELECT count(*) FROM Dictionary_Us"), 1);
}

// letterFilter is one variable for both books, but a list is redrawn only by an action in its own
// window. The filter goes from B (sentence book) to All (word book opened) to A (word book
// button), and all this time the sentence list still shows "Be quick.". Its delete redraws the
// list with the A then in force, so "All done." appears; a filter of its own would have left the
// list empty.
void tst_vocabulary::filterSharedByBothBooks()
{
    addWords({{"words", "bee", "", "自定义"},
              {"words", "ant", "", "自定义"},
              {"sentences", "Be quick.", "", "自定义"},
              {"sentences", "All done.", "", "自定义"}});
    JuZiBen_Widget *sentences = openSentenceBook();
    QAbstractItemView *sentenceTable = bookList(sentences);
    namedButton(sentences, "B")->click();
    QCOMPARE(shownNames(sentenceTable), QStringList({"Be quick."}));
    // Opening the word book resets the shared filter: a delete then shows all.
    DanCiBen *words = openWordBook();
    QCOMPARE(letterFilter, QStringLiteral("All"));
    namedButton(words, "A")->click();
    QVERIFY(clickRowButton(sentenceTable, 0, 2));
    // The filter was last set to "A" in the word book.
    QTRY_COMPARE(shownNames(sentenceTable), QStringList({"All done."}));
}

void tst_vocabulary::deleteActsOnItsRow_data()
{
    // Steps: "add:<entry>" (the book's own add), "del:<row>" (a click on
    // that row's drawn delete button), "filter:<All or letter>", and
    // "outside:<entry>" (an add the dictionary window makes, which the
    // book shows from its next list on). After each step the list shows
    // the names given, "|" between them.
    QTest::addColumn<bool>("words");
    // steps and lists run in parallel: the entry at index i of lists is what step i must leave.
    // Row numbers in "del:" count from 0 in the list as it stands after the step before.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("lists");
    // Word book: own apple, berry, cherry, Bean (stored in that order),
    // built-in banana, avocado.
    QTest::newRow("words, after an add") << true << QStringList{"add:date", "del:3"}
                                         << QStringList{"date|Bean|cherry|berry|apple|banana|avocado",
                                                        "date|Bean|cherry|apple|banana|avocado"};
    // After Bean is gone row 2 is apple; before that it was berry.
    QTest::newRow("words, after a delete")
        << true << QStringList{"del:0", "del:2"}
        << QStringList{"cherry|berry|apple|banana|avocado", "cherry|berry|banana|avocado"};
    // Under B the list is Bean, berry, banana, so row 1 is berry, although cherry stands in row 1
    // of the full list. Going back to All shows that berry alone was removed.
    QTest::newRow("words, after a filter")
        << true << QStringList{"filter:B", "del:1", "filter:All"}
        << QStringList{"Bean|berry|banana", "Bean|banana", "Bean|cherry|apple|banana|avocado"};
    // An add sets the filter back to All, so the list grows from two rows to seven with "ant" on
    // top, and row 4 is apple.
    QTest::newRow("words, add under a letter")
        << true << QStringList{"filter:A", "add:ant", "del:4"}
        << QStringList{"apple|avocado", "ant|Bean|cherry|berry|apple|banana|avocado",
                       "ant|Bean|cherry|berry|banana|avocado"};
    // The outside add changes the table but not the list on show; zeta appears only when the
    // filter button draws it again. Rows 0 and 1 are then zeta and, after its delete, cherry.
    QTest::newRow("words, after an outside add")
        << true << QStringList{"outside:zeta", "filter:All", "del:0", "del:1"}
        << QStringList{"Bean|cherry|berry|apple|banana|avocado",
                       "zeta|Bean|cherry|berry|apple|banana|avocado",
                       "Bean|cherry|berry|apple|banana|avocado", "Bean|berry|apple|banana|avocado"};
    // Sentence book: own "All good.", "Be quick.", "Come here.", "Take
    // care.", built-in "Time flies.".
    QTest::newRow("sentences, after an add")
        << false << QStringList{"add:Do it.", "del:3"}
        << QStringList{"Do it.|Take care.|Come here.|Be quick.|All good.|Time flies.",
                       "Do it.|Take care.|Come here.|All good.|Time flies."};
    // Built-in entries can be deleted like own ones: row 1 under T is "Time flies.". Deleting the
    // last match leaves an empty list, written as an empty string.
    QTest::newRow("sentences, after a filter and a delete")
        << false << QStringList{"filter:T", "del:1", "del:0"}
        << QStringList{"Take care.|Time flies.", "Take care.", ""};
}

// Plays the steps of one row in one book and checks after each step the names, the numbers and the
// stored form behind each row, then the table itself at the end. The row ids are checked because
// the delete works from them.
void tst_vocabulary::deleteActsOnItsRow()
{
    QFETCH(bool, words);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, lists);
    if (words) {
        addWords({{"words", "apple", "a", "自定义"},
                  {"words", "berry", "b", "自定义"},
                  {"words", "banana", "香蕉", "ZEP词汇"},
                  {"words", "cherry", "c", "自定义"},
                  {"words", "avocado", "", "ZEP词汇"},
                  {"words", "Bean", "", "自定义"}});
    } else {
        addWords({{"sentences", "All good.", "", "自定义"},
                  {"sentences", "Be quick.", "", "自定义"},
                  {"sentences", "Time flies.", "光阴似箭", "ZEP句子"},
                  {"sentences", "Come here.", "", "自定义"},
                  {"sentences", "Take care.", "", "自定义"}});
    }
    const VocabularyStore::Book which =
        words ? VocabularyStore::Book::Words : VocabularyStore::Book::Sentences;
    VocabularyBook *book = words ? static_cast<VocabularyBook *>(openWordBook())
                                 : static_cast<VocabularyBook *>(openSentenceBook());
    QAbstractItemView *list = bookList(book);
    const int deleteColumn = words ? 4 : 2;
    auto *entryEdit =
        book->findChild<QLineEdit *>(words ? QStringLiteral("wordEdit") : QStringLiteral("sentenceEdit"));
    QPushButton *add = namedButton(book, "addButton");
    QStringList deleted;
    for (int i = 0; i < steps.size(); ++i) {
        const QString step = steps.at(i);
        const QString what = step.section(QLatin1Char(':'), 1);
        const QString context = QStringLiteral("step %1 (%2)").arg(i + 1).arg(step);
        if (step.startsWith(QLatin1String("add:"))) {
            // With a meaning typed, a word is stored without a look-up. For a sentence the typed
            // text does not count, so the add waits for the server, and the button is enabled
            // again once it is over.
            entryEdit->setText(what);
            book->findChild<QLineEdit *>(QStringLiteral("paraphraseEdit"))->setText(QStringLiteral("typed"));
            add->click();
            QTRY_VERIFY_WITH_TIMEOUT(add->isEnabled(), 5000); // a sentence waits for its look-up
        } else if (step.startsWith(QLatin1String("del:"))) {
            const int row = what.toInt();
            // The name is noted before the click, as afterwards another entry stands in that row
            // or none does.
            deleted << shownNames(list).value(row);
            QVERIFY2(clickRowButton(list, row, deleteColumn), qPrintable(context));
        } else if (step.startsWith(QLatin1String("filter:"))) {
            namedButton(book, what.toLatin1().constData())->click();
        } else {
            // Writes to the store without going through the window, the way the dictionary's add
            // does. The book is not told, so the list expected after this step is the old one.
            QCOMPARE(VocabularyStore::addBookEntry(which, what, QStringLiteral("x")),
                     VocabularyStore::AddResult::Added);
        }
        // Splitting an empty string gives a list with one empty name, not an empty list, so the
        // case of no rows is handled by itself.
        const QStringList want = lists.at(i).isEmpty() ? QStringList() : lists.at(i).split(QLatin1Char('|'));
        QTRY_VERIFY2(shownNames(list) == want,
                     qPrintable(context + ": " + shownNames(list).join(QLatin1Char('|'))));
        QStringList numbers;
        for (int n = 1; n <= want.size(); ++n)
            numbers << QString::number(n);
        QCOMPARE(rowNumbers(list), numbers);
        // Every row's id is the stored form of the word it shows.
        for (int row = 0; row < want.size(); ++row)
            QCOMPARE(rowIdOf(list, row).toString(), storedEntryForm(want.at(row)));
    }
    const QString table = words ? QStringLiteral("Dictionary_Us") : QStringLiteral("Juziben");
    // The names used here have no apostrophe, so the shown and the stored form are the same and
    // can be looked for directly. Deleted names must be gone completely, and each name still shown
    // must be there exactly once.
    for (const QString &name : qAsConst(deleted))
        QVERIFY2(countRows("SELECT count(*) FROM " + table + " WHERE Name = ?", {name}) == 0,
                 qPrintable(name));
    for (const QString &name : shownNames(list))
        QVERIFY2(countRows("SELECT count(*) FROM " + table + " WHERE Name = ?", {name}) == 1,
                 qPrintable(name));
}

void tst_vocabulary::bookAdd_data()
{
    // storedName decides what bookAdd() expects: empty means that the table must be unchanged and
    // no toast shown, otherwise one new row with the given meaning and id. The next id is 4
    // because the word table starts with three rows.
    QTest::addColumn<bool>("words");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("meaning");
    QTest::addColumn<QString>("message"); // box text, empty: none
    QTest::addColumn<QString>("entryAfter");
    QTest::addColumn<QString>("storedName"); // row expected, empty: nothing new
    QTest::addColumn<QString>("storedMeaning");
    QTest::addColumn<int>("storedId");

    // Dictionary_Us holds 3 rows (one marked deleted), Juziben 1 row.
    QTest::newRow("word added") << true << "  apple  "
                                << " n. 苹果 "
                                << ""
                                << ""
                                << "apple"
                                << "n.苹果" << 4;
    // The apostrophe is replaced by "*" in the table, and the list turns it back. A search in SQL
    // has to use the "*" form.
    QTest::newRow("apostrophe stored as *") << true << "won't"
                                            << "x"
                                            << ""
                                            << ""
                                            << "won*t"
                                            << "x" << 4;
    QTest::newRow("blanks only") << true << "   "
                                 << "x"
                                 << "请输入内容后再添加"
                                 << ""
                                 << ""
                                 << "" << 0;
    // The one refusal that leaves the text in the line, so that it can still be seen after the box
    // is closed.
    QTest::newRow("sentence in the word book") << true << "ice cream"
                                               << "x"
                                               << "您输入的是句子，请添加到句子本"
                                               << "ice cream"
                                               << ""
                                               << "" << 0;
    QTest::newRow("punctuation only") << true << "?."
                                      << "x"
                                      << "您输入的单词不合法"
                                      << ""
                                      << ""
                                      << "" << 0;
    // The comparison is made in the stored form: "don't" becomes "don*t", which is already there.
    QTest::newRow("duplicate") << true << "don't"
                               << "x"
                               << "单词已经存在，无需添加，请在单词本中查看。"
                               << ""
                               << ""
                               << "" << 0;
    // Names are compared with their case, so "Don't" is a new entry beside "don*t" and gets id 4.
    QTest::newRow("case differs") << true << "Don't"
                                  << "x"
                                  << ""
                                  << ""
                                  << "Don*t"
                                  << "x" << 4;
    // A row marked deleted is not listed, yet it still counts as present and blocks the add.
    QTest::newRow("deleted row still present") << true << "gone"
                                               << "x"
                                               << "单词已经存在，无需添加，请在单词本中查看。"
                                               << ""
                                               << ""
                                               << "" << 0;
    QTest::newRow("sentence present") << false << "It's fine."
                                      << ""
                                      << "句子已经存在，无需添加，请在句子本中查看。"
                                      << ""
                                      << ""
                                      << "" << 0;
    QTest::newRow("sentence punctuation") << false << ". ."
                                          << ""
                                          << "您输入的句子不合法"
                                          << ""
                                          << ""
                                          << "" << 0;
}

void tst_vocabulary::bookAdd()
{
    QFETCH(bool, words);
    QFETCH(QString, entry);
    QFETCH(QString, meaning);
    QFETCH(QString, message);
    QFETCH(QString, entryAfter);
    QFETCH(QString, storedName);
    QFETCH(QString, storedMeaning);
    QFETCH(int, storedId);
    addWords({{"words", "don*t", "", "自定义"},
              {"words", "gone", "", "自定义", "已删除"},
              {"words", "zebra", "斑马", "ZEP词汇"},
              {"sentences", "It*s fine.", "没事", "自定义"}});
    VocabularyBook *book = words ? static_cast<VocabularyBook *>(openWordBook())
                                 : static_cast<VocabularyBook *>(openSentenceBook());
    // A letter other than All is set first, so that the later check can tell whether a successful
    // add really puts the filter back.
    namedButton(book, "B")->click();
    auto *entryEdit =
        book->findChild<QLineEdit *>(words ? QStringLiteral("wordEdit") : QStringLiteral("sentenceEdit"));
    auto *paraphraseEdit = book->findChild<QLineEdit *>(QStringLiteral("paraphraseEdit"));
    entryEdit->setText(entry);
    paraphraseEdit->setText(meaning);
    // The box is modal and holds up click() until it is answered, so the driver has to be armed
    // before the press. For rows without a message it is left unarmed and must report that it
    // handled nothing.
    DialogDriver driver;
    if (!message.isEmpty())
        driver.clickButton(QStringLiteral("确定"));
    namedButton(book, "addButton")->click();
    if (!message.isEmpty()) {
        QTRY_VERIFY(driver.hasHandled());
        QVERIFY2(driver.dialogText().endsWith(message), qPrintable(driver.dialogText()));
    } else {
        QVERIFY(!driver.hasHandled());
    }
    QCOMPARE(entryEdit->text(), entryAfter);
    if (words)
        QCOMPARE(server->requestCount(), 0); // a typed meaning is never looked up
    // The toasts, filter and first row are read now, because closing the screens below destroys
    // what they come from.
    const int toasts = visibleToasts();
    const QString filter = letterFilter;
    const QStringList listed = shownNames(bookList(book));
    closeEveryScreen();
    const QString table_ = words ? QStringLiteral("Dictionary_Us") : QStringLiteral("Juziben");
    if (storedName.isEmpty()) {
        QCOMPARE(toasts, 0);
        // A refused add must leave the table as it was filled above: 3 words, or 1 sentence.
        QCOMPARE(countRows("SELECT count(*) FROM " + table_), words ? 3 : 1);
        return;
    }
    QCOMPARE(toasts, 1);
    QCOMPARE(filter, QStringLiteral("All"));
    // The new entry is on top in its readable form; for "won*t" that is "won't".
    QCOMPARE(listed.value(0), shownEntryForm(storedName));
    QCOMPARE(scalarText("SELECT Paraphrasing FROM " + table_ + " WHERE Name = ?", {storedName}),
             storedMeaning);
    QCOMPARE(scalarText("SELECT Id FROM " + table_ + " WHERE Name = ?", {storedName}).toInt(), storedId);
    QCOMPARE(scalarText("SELECT Fenlei FROM " + table_ + " WHERE Name = ?", {storedName}),
             QStringLiteral("自定义"));
    // A word added from the book has no phonetic, stored as empty text and not as NULL, since a
    // NULL would not match "= ''". The dictionary window does store one, see dictionaryAdd().
    QCOMPARE(countRows("SELECT count(*) FROM " + table_ + " WHERE Name = ? AND Phonetic = ''", {storedName}),
             1);
}

// The word's meaning is pos and acceptation, "v. 去；走", with its inner blank kept, unlike a typed
// meaning. The sentence answer has an empty pos, so the blank in front has to be removed to give
// the expected text.
void tst_vocabulary::bookAddLooksUpMissingMeaning_data()
{
    QTest::addColumn<bool>("words");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("storedMeaning");
    QTest::newRow("word") << true << "go" << wordAnswer("go", "http://h") << "v. 去；走";
    QTest::newRow("sentence") << false << "Let's go." << sentenceAnswer("Let's go.", "我们走吧。")
                              << "我们走吧。";
}

// An add without a usable meaning sends the entry to the service, waits for the answer with the
// button disabled, then stores both. The word book looks up only when the meaning line is empty,
// the sentence book even when it holds text.
void tst_vocabulary::bookAddLooksUpMissingMeaning()
{
    QFETCH(bool, words);
    QFETCH(QString, entry);
    QFETCH(QByteArray, answer);
    QFETCH(QString, storedMeaning);
    server->setReply(QStringLiteral("/api/dictionary.php"), 200, answer, "text/xml; charset=utf-8");
    VocabularyBook *book = words ? static_cast<VocabularyBook *>(openWordBook())
                                 : static_cast<VocabularyBook *>(openSentenceBook());
    book->findChild<QLineEdit *>(words ? QStringLiteral("wordEdit") : QStringLiteral("sentenceEdit"))
        ->setText(entry);
    // A leftover in the hidden translation line is never taken for the new sentence.
    book->findChild<QLineEdit *>(QStringLiteral("paraphraseEdit"))
        ->setText(words ? QString() : QStringLiteral("old"));
    QPushButton *add = namedButton(book, "addButton");
    add->click();
    QVERIFY(server->waitForRequests(1));
    QCOMPARE(server->lastRequest().queryValue(QStringLiteral("w")), entry);
    // Checked straight after the request has come in, while the add is still waiting. A second
    // press during the wait is thus not possible.
    QVERIFY(!add->isEnabled());
    // The meaning line shows the answer as it will be stored: no blank in front.
    QTRY_COMPARE(book->findChild<QLineEdit *>(QStringLiteral("paraphraseEdit"))->text(), storedMeaning);
    QTRY_VERIFY_WITH_TIMEOUT(add->isEnabled(), 5000);
    QCOMPARE(visibleToasts(), 1);
    const QString table = words ? QStringLiteral("Dictionary_Us") : QStringLiteral("Juziben");
    // Closes the book, so the meaning line, the button and the toast have to be checked before
    // this. The entry is looked for in its stored form, "Let*s go." for the sentence.
    const QString stored =
        scalarText("SELECT Paraphrasing FROM " + table + " WHERE Name = ?", {storedEntryForm(entry)});
    // Neither a blank in front nor the leftover "old".
    QCOMPARE(stored, storedMeaning);
}

void tst_vocabulary::lateAnswerNeverStored()
{
    // The service never answers in time: the word is kept with no meaning,
    // and nothing that comes later lands in the next add.
    server->setMode(QStringLiteral("/api/dictionary.php"), LocalHttpServer::Mode::Stall);
    DanCiBen *book = openWordBook();
    auto *wordEdit = book->findChild<QLineEdit *>(QStringLiteral("wordEdit"));
    auto *paraphraseEdit = book->findChild<QLineEdit *>(QStringLiteral("paraphraseEdit"));
    wordEdit->setText(QStringLiteral("slow"));
    QPushButton *add = namedButton(book, "addButton");
    add->click();
    QVERIFY(server->waitForRequests(1));
    // The server holds the request without answering, so the button can come back only because the
    // book gives up waiting by itself, within the 5 seconds allowed.
    QTRY_VERIFY_WITH_TIMEOUT(add->isEnabled(), 5000);
    QVERIFY(paraphraseEdit->text().isEmpty());
    wordEdit->setText(QStringLiteral("next"));
    paraphraseEdit->setText(QStringLiteral("typed"));
    add->click();
    // An empty string alone would also come back for a NULL, so the count after it makes sure that
    // the row exists and that its meaning is empty text.
    QCOMPARE(scalarText("SELECT Paraphrasing FROM Dictionary_Us WHERE Name = 'slow'"), QString());
    QCOMPARE(countRows("SELECT count(*) FROM Dictionary_Us WHERE Name = 'slow' AND Paraphrasing = ''"), 1);
    QCOMPARE(scalarText("SELECT Paraphrasing FROM Dictionary_Us WHERE Name = 'next'"),
             QStringLiteral("typed"));
}

void tst_vocabulary::closedDuringWait()
{
    server->setMode(QStringLiteral("/api/dictionary.php"), LocalHttpServer::Mode::Stall);
    // A QPointer turns null when its window is deleted, which is how the test knows that the book
    // is gone and not just hidden.
    QPointer<DanCiBen> book = openWordBook();
    book->findChild<QLineEdit *>(QStringLiteral("wordEdit"))->setText(QStringLiteral("closed"));
    namedButton(book, "addButton")->click();
    QVERIFY(server->waitForRequests(1));
    book->close();
    QTRY_VERIFY(book.isNull());
    // With the book gone, its look-up ended and nothing of either queued,
    // nothing can store the word any more.
    QVERIFY(requestsEnded());
    QVERIFY(settleQueuedEvents());
    // The word was waiting for its meaning when the book closed. Closing gives up the add, and the
    // word is not stored even without a meaning.
    QCOMPARE(countRows("SELECT count(*) FROM Dictionary_Us"), 0);
}

// Two adds in quick succession give two toasts at once, each with its own timer. The test holds
// the second timer so that the order of closing does not depend on how fast the machine is.
void tst_vocabulary::twoToastsCloseOnTheirOwn()
{
    DanCiBen *book = openWordBook();
    auto *wordEdit = book->findChild<QLineEdit *>(QStringLiteral("wordEdit"));
    auto *paraphraseEdit = book->findChild<QLineEdit *>(QStringLiteral("paraphraseEdit"));
    wordEdit->setText(QStringLiteral("one"));
    paraphraseEdit->setText(QStringLiteral("1"));
    namedButton(book, "addButton")->click();
    wordEdit->setText(QStringLiteral("two"));
    paraphraseEdit->setText(QStringLiteral("2"));
    namedButton(book, "addButton")->click();
    QCOMPARE(visibleToasts(), 2);
    // Each toast's timer is a child of the book, in the order they came.
    const QList<ConfirmationToast *> timers = book->findChildren<ConfirmationToast *>();
    QCOMPARE(timers.size(), 2);
    // The pointers must be taken while both toasts exist. They turn null when the dialog is
    // deleted, so the waits below ask for the deletion and not just for the toast being hidden.
    QPointer<QDialog> first = timers.at(0)->toast();
    QPointer<QDialog> second = timers.at(1)->toast();
    QPointer<ConfirmationToast> secondTimer = timers.at(1);
    // The second is held, as if it had come much later: the first closes
    // on its own time and leaves the second showing, which then closes on
    // its own.
    secondTimer->stop();
    QTRY_VERIFY_WITH_TIMEOUT(!first, 30000);
    QVERIFY(second && second->isVisible());
    QCOMPARE(visibleToasts(), 1);
    secondTimer->start();
    QTRY_VERIFY_WITH_TIMEOUT(!second, 30000);
    QCOMPARE(visibleToasts(), 0);
    // The toasts close without taking the book with them.
    QVERIFY(book->isVisible());
}

// ---- the dictionary window ------------------------------------------------

void tst_vocabulary::dictionaryShowsAnswerAndPlaysLinks()
{
    const QString base = server->baseUrl().toString();
    auto *host = new QWidget; // closeEveryScreen() deletes it
    // The blanks around the word show two rules at once: the input line keeps the selection as it
    // was, while the request is sent with "go" trimmed. Opening also empties the shared selection,
    // so the next window does not take it again.
    Dictionary *dictionary = openDictionaryOnGo(host, QStringLiteral("  go  "));
    QVERIFY(dictionary);
    QCOMPARE(UiState::selectedText, QString());
    QCOMPARE(dictionary->inputText(), QStringLiteral("  go  "));
    QVERIFY(server->waitForRequests(1));
    QCOMPARE(server->lastRequest().queryValue(QStringLiteral("w")), QStringLiteral("go"));
    auto *ukPhonetic = dictionary->findChild<QLabel *>(QStringLiteral("ukPhoneticLabel"));
    // The British label shows the first ps in square brackets with blanks inside. Waiting for it
    // also means that the answer has been shown, so the checks after it need no wait.
    QTRY_COMPARE(ukPhonetic->text(), QStringLiteral("[ g\u0259\u028a ]"));
    QCOMPARE(dictionary->findChild<QLabel *>(QStringLiteral("usTagLabel"))->text(), QStringLiteral("[美]"));
    auto *view = dictionary->findChild<QTextBrowser *>(QStringLiteral("resultView"));
    QVERIFY(view->toPlainText().contains(QStringLiteral("我们走吧。")));
    // With openLinks off the text browser does not follow a link in the answer and replace the
    // text with its target.
    QVERIFY(!view->openLinks());

    // Both speakers shown, the same size.
    auto *ukSound = dictionary->findChild<QPushButton *>(QStringLiteral("ukSoundButton"));
    auto *usSound = dictionary->findChild<QPushButton *>(QStringLiteral("usSoundButton"));
    QVERIFY(ukSound->isVisible() && usSound->isVisible());
    QCOMPARE(ukSound->iconSize(), usSound->iconSize());
    QCOMPARE(ukSound->size(), usSound->size());

    // The player comes with the first play, from the sound module beside
    // the program.
    QVERIFY(!dictionary->findChild<QMediaPlayer *>());
    dictionary->findChild<QPushButton *>(QStringLiteral("ukSoundButton"))->click();
    // Only the address given to the player is compared; no sound has to be heard for the test to
    // pass. The same player object is used again for the second speaker, which is why the pointer
    // is kept.
    auto *player = dictionary->findChild<QMediaPlayer *>();
    QVERIFY(player);
    QCOMPARE(player->media().request().url(), QUrl(base + "/sound/go-uk.wav"));
    dictionary->findChild<QPushButton *>(QStringLiteral("usSoundButton"))->click();
    QCOMPARE(player->media().request().url(), QUrl(base + "/sound/go-us.wav"));

    // A link that is not http(s) is never played.
    WordLookup::firstPronUrl = QStringLiteral("file:///etc/passwd");
    dictionary->findChild<QPushButton *>(QStringLiteral("ukSoundButton"))->click();
    // The address of the last play is still there, so the refused link was not passed on to the
    // player at all.
    QCOMPARE(player->media().request().url(), QUrl(base + "/sound/go-us.wav"));

    // Escape leaves the window open; only one exists at a time.
    QTest::keyClick(dictionary, Qt::Key_Escape);
    QVERIFY(dictionary->isVisible());
    // A second opener call returns null while the window is open, and Escape did not count as
    // closing it.
    QCOMPARE(openDictionary(host), nullptr);
}

void tst_vocabulary::dictionaryWithoutSoundModule_data()
{
    // A null array means that no file is written; an array with text gives a file with the right
    // name that is no library. The two cases have different warnings.
    QTest::addColumn<QByteArray>("moduleFile"); // null: no file
    QTest::addColumn<QString>("warning");
    QTest::newRow("missing") << QByteArray() << "the sound module is missing";
    QTest::newRow("not a library") << QByteArray("not a module") << "the sound module did not load";
}

// Without its sound module the dictionary plays nothing, says why once,
// and keeps looking up and adding.
void tst_vocabulary::dictionaryWithoutSoundModule()
{
    QFETCH(QByteArray, moduleFile);
    QFETCH(QString, warning);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    if (!moduleFile.isNull()) {
        QFile file(folder.filePath(PronunciationModule::fileName()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(moduleFile), qint64(moduleFile.size()));
    }
    // Set before the window is opened, so that the first play looks in this folder. cleanup() sets
    // it back, even if a check below fails.
    PronunciationModule::setFolderForTests(folder.path());

    auto *host = new QWidget; // closeEveryScreen() deletes it
    Dictionary *dictionary = openDictionaryOnGo(host, QStringLiteral("go"));
    QVERIFY(dictionary);
    auto *ukSound = dictionary->findChild<QPushButton *>(QStringLiteral("ukSoundButton"));
    auto *usSound = dictionary->findChild<QPushButton *>(QStringLiteral("usSoundButton"));
    // The speakers appear with the answer, whether or not the module can be loaded; its absence is
    // noticed only on a play.
    QTRY_VERIFY(ukSound->isVisible() && usSound->isVisible());

    // Three presses over both speakers must give one warning in all. The capture starts after the
    // answer is shown, so what it counts comes from the presses.
    DebugCapture capture;
    ukSound->click();
    usSound->click();
    ukSound->click();
    QVERIFY(!dictionary->findChild<QMediaPlayer *>());
    QCOMPARE(capture.count(QStringLiteral("No pronunciation: ") + warning), 1);

    QVERIFY(dictionary->isVisible());
    dictionary->findChild<QPushButton *>(QStringLiteral("addWordButton"))->click();
    QCOMPARE(visibleToasts(), 1);
    // Changing the text is enough to start a look-up, no button is pressed. It is the second
    // request, as opening with "go" made the first.
    dictionary->findChild<QLineEdit *>(QStringLiteral("searchEdit"))->setText(QStringLiteral("went"));
    QVERIFY(server->waitForRequests(2));
    QCOMPARE(server->lastRequest().queryValue(QStringLiteral("w")), QStringLiteral("went"));
    // Comes last because it closes the dictionary. The word added earlier has its full meaning, so
    // the failed plays did not disturb the answer held for storing.
    QCOMPARE(scalarText("SELECT Paraphrasing FROM Dictionary_Us WHERE Name = ?", {QStringLiteral("go")}),
             QStringLiteral("v. 去；走"));
}

// After a failed look-up the view shows a message where the meaning would be. An add then stores
// the word with an empty meaning, so the message text does not get into the table.
void tst_vocabulary::dictionaryFailureNeverStored()
{
    server->setReply(QStringLiteral("/api/dictionary.php"), 500, "no");
    auto *host = new QWidget; // closeEveryScreen() deletes it
    Dictionary *dictionary = openDictionary(host);
    auto *search = dictionary->findChild<QLineEdit *>(QStringLiteral("searchEdit"));
    auto *view = dictionary->findChild<QTextBrowser *>(QStringLiteral("resultView"));
    search->setText(QStringLiteral("go"));
    QTRY_COMPARE(view->toPlainText(), Dictionary::failureText());
    dictionary->findChild<QPushButton *>(QStringLiteral("addWordButton"))->click();
    QCOMPARE(visibleToasts(), 1);
    QCOMPARE(countRows("SELECT count(*) FROM Dictionary_Us WHERE Name = 'go' AND Paraphrasing = ''"), 1);
}

// The window has one button for words and one for sentences, and the first column picks which is
// pressed. The rules are those of entryCheck_data() for the two dictionary variants, with one
// shared text for punctuation.
void tst_vocabulary::dictionaryAdd_data()
{
    QTest::addColumn<bool>("word");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("storedName");
    QTest::newRow("word") << true << "go"
                          << ""
                          << "go";
    QTest::newRow("sentence as word") << true << "ice cream"
                                      << "您输入的是句子，请添加到句子本"
                                      << "";
    QTest::newRow("sentence") << false << "ice cream"
                              << ""
                              << "ice cream";
    QTest::newRow("present word") << true << "don't"
                                  << "单词已经存在，无需添加，请在单词本中查看。"
                                  << "";
    QTest::newRow("punctuation") << false << "?"
                                 << "您输入的单词或句子不合法"
                                 << "";
}

void tst_vocabulary::dictionaryAdd()
{
    QFETCH(bool, word);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QString, storedName);
    addWords({{"words", "don*t", "", "自定义"}});
    const QString base = server->baseUrl().toString();
    server->setReply(QStringLiteral("/api/dictionary.php"), 200, wordAnswer(text, base),
                     "text/xml; charset=utf-8");
    auto *host = new QWidget; // closeEveryScreen() deletes it
    Dictionary *dictionary = openDictionary(host);
    auto *search = dictionary->findChild<QLineEdit *>(QStringLiteral("searchEdit"));
    search->setText(text);
    auto *view = dictionary->findChild<QTextBrowser *>(QStringLiteral("resultView"));
    // The add takes its meaning from the answer on show, so the press has to wait until the answer
    // is there. Each row gets the same meaning, whatever the word.
    QTRY_VERIFY(view->toPlainText().contains(QStringLiteral("去；走")));
    DialogDriver driver;
    if (!message.isEmpty())
        driver.clickButton(QStringLiteral("确定"));
    dictionary
        ->findChild<QPushButton *>(word ? QStringLiteral("addWordButton")
                                        : QStringLiteral("addSentenceButton"))
        ->click();
    if (!message.isEmpty()) {
        QTRY_VERIFY(driver.hasHandled());
        QVERIFY2(driver.dialogText().endsWith(message), qPrintable(driver.dialogText()));
    }
    const int toasts = visibleToasts();
    const QString table = word ? QStringLiteral("Dictionary_Us") : QStringLiteral("Juziben");
    if (storedName.isEmpty()) {
        QCOMPARE(toasts, 0);
        return;
    }
    QCOMPARE(toasts, 1);
    QCOMPARE(search->text(), text); // the dictionary keeps its line
    // Stored without the blank the answer's heading leaves in front.
    QCOMPARE(scalarText("SELECT Paraphrasing FROM " + table + " WHERE Name = ?", {storedName}),
             QStringLiteral("v. 去；走"));
    if (word) {
        // Both phonetics are stored in one field, each in brackets: the first ps, a blank, then
        // the last.
        QCOMPARE(scalarText("SELECT Phonetic FROM Dictionary_Us WHERE Name = ?", {storedName}),
                 QStringLiteral("[ g\u0259\u028a ] [ go\u028a ]"));
    }
}

void tst_vocabulary::dictionaryFollowsSelection()
{
    server->setReply(QStringLiteral("/api/dictionary.php"), 200, wordAnswer("go", "http://h"),
                     "text/xml; charset=utf-8");
    // The host is a question screen here, not a plain widget, because its selection signal is what
    // the dictionary follows.
    ExamSession::currentScreen = QStringLiteral("practice");
    auto *screen = new QuestionScreen;
    Dictionary *dictionary = openDictionary(screen);
    QCOMPARE(server->requestCount(), 0); // nothing selected, nothing looked up
    // The global is set as well as sent with the signal, the state a real selection leaves behind.
    // The window must take the word over and look it up with no key or button pressed.
    UiState::selectedText = QStringLiteral("ubiquitous");
    emit screen->selectedsignal(UiState::selectedText);
    QCOMPARE(dictionary->inputText(), QStringLiteral("ubiquitous"));
    QVERIFY(server->waitForRequests(1));
    QCOMPARE(server->lastRequest().queryValue(QStringLiteral("w")), QStringLiteral("ubiquitous"));
    // Deletes the window without closing it first: the open count must go back to 0 on this way
    // too, or no dictionary could be opened afterwards. openersSingleInstance() covers the way
    // through close().
    delete dictionary;
    QCOMPARE(UiState::dictionaryOpen, 0);
}

void tst_vocabulary::dictionaryPastesAnyText()
{
    auto *host = new QWidget;
    Dictionary *dictionary = openDictionary(host);
    // The key events and the paste need a window that is really on screen before the line is given
    // the focus.
    QVERIFY(QTest::qWaitForWindowExposed(dictionary));
    auto *search = dictionary->findChild<QLineEdit *>(QStringLiteral("searchEdit"));
    search->setFocus();
    // Typed, Chinese is refused by the line's validator; pasted, it is looked up.
    QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("苹"));
    QApplication::sendEvent(search, &typed);
    QCOMPARE(search->text(), QString());
    // The paste goes round the validator, so the line takes the text and the change starts a
    // look-up, the same as typed Latin text would.
    QApplication::clipboard()->setText(QStringLiteral("苹果"));
    QTest::keyClick(search, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(search->text(), QStringLiteral("苹果"));
    QVERIFY(server->waitForRequests(1));
    QCOMPARE(server->lastRequest().queryValue(QStringLiteral("w")), QStringLiteral("苹果"));
}

// ---- openers --------------------------------------------------------------

void tst_vocabulary::openersSingleInstance()
{
    UiState::selectedText = QStringLiteral("apple");
    QPointer<DanCiBen> book = openWordBook();
    QVERIFY(book);
    QCOMPARE(book->wordText(), QStringLiteral("apple"));
    QCOMPARE(openWordBook(), nullptr);
    QPointer<JuZiBen_Widget> sentences = openSentenceBook();
    QVERIFY(sentences);
    QCOMPARE(openSentenceBook(), nullptr);
    auto *host = new QWidget; // closeEveryScreen() deletes it
    QPointer<Dictionary> dictionary = openDictionary(host);
    QVERIFY(dictionary);
    QCOMPARE(openDictionary(host), nullptr);
    QPointer<BeiDanCi> drill = openWordDrill();
    QPointer<BeiDanCi> secondDrill = openWordDrill();
    QVERIFY(drill && secondDrill && drill != secondDrill);

    // Escape closes a book through its close handling.
    QTest::keyClick(book, Qt::Key_Escape);
    // The window is deleted some time after the key, so this is waited for. The openers go by the
    // shared pointer or count, which has to be cleared by then.
    QTRY_VERIFY(book.isNull());
    QVERIFY(UiState::wordBookWindow.isNull());
    QVERIFY(openWordBook());
    sentences->close();
    // Checked without waiting: the place is free as soon as close() returns, even though the
    // window object itself may still exist. The same holds for the dictionary's open count below.
    QVERIFY(UiState::sentenceBookWindow.isNull());
    dictionary->close();
    QCOMPARE(UiState::dictionaryOpen, 0);
    QTRY_VERIFY(dictionary.isNull());
    QVERIFY(openDictionary(host));
}

// ---- the word drill -----------------------------------------------------------

void tst_vocabulary::drillScripts_data()
{
    // Five words: alpha, bravo (mastered), charlie (deleted), delta twice,
    // echo (HTML meaning). Drill list: alpha, delta, delta, echo.
    // Steps: n Next, p Previous, m mark, r reopen. Each step's expectation:
    // "word|progress tail|marked|box" where box is f (first), l (last) or -.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QStringList>("expected");
    // Four steps over four words: the fourth Next has nowhere to go, so the word and the place
    // stay and a box says that this is the last one.
    QTest::newRow("walk") << "nnnn"
                          << QStringList{"delta|2 4 1|0|-", "delta|3 4 1|0|-", "echo|4 4 1|0|-",
                                         "echo|4 4 1|0|l"};
    QTest::newRow("previous at first") << "p" << QStringList{"alpha|1 4 1|0|f"};
    // Marking changes the icon but not the counts. Next reads the list again without alpha: delta
    // moves up to place 1, 3 are unmastered and bravo and alpha make 2 mastered.
    QTest::newRow("mark then next") << "mn" << QStringList{"alpha|1 4 1|1|-", "delta|1 3 2|0|-"};
    // A second press takes the mark off before any move, so alpha stays in the list and Next goes
    // on to place 2 as if nothing had happened.
    QTest::newRow("mark and unmark") << "mmn"
                                     << QStringList{"alpha|1 4 1|1|-", "alpha|1 4 1|0|-", "delta|2 4 1|0|-"};
    // The mark goes by name, so both delta rows leave. The list is then alpha and echo, which puts
    // echo at place 2 with 2 unmastered, and bravo plus two deltas make 3 mastered.
    QTest::newRow("duplicate name marked together")
        << "nmn" << QStringList{"delta|2 4 1|0|-", "delta|2 4 1|1|-", "echo|2 2 3|0|-"};
    // At the last word a Next first gives the box and leaves the marked word and old counts on
    // show. The Next after that shows the shortened list of alpha, delta, delta; place 4 no longer
    // exists, so it falls back to 3.
    QTest::newRow("mark last then next")
        << "nnnmnn" << QStringList{"delta|2 4 1|0|-", "delta|3 4 1|0|-", "echo|4 4 1|0|-",
                                   "echo|4 4 1|1|-",  "echo|4 4 1|1|l",  "delta|3 3 2|0|-"};
    // The place is kept in DrillState and not in the window, so a new drill goes on where the
    // closed one was.
    QTest::newRow("reopen keeps the place")
        << "nnr" << QStringList{"delta|2 4 1|0|-", "delta|3 4 1|0|-", "delta|3 4 1|0|-"};
    // Opening reads the list without the marked echo. The kept place is past the end of the three
    // words left, so the drill opens on the last of them.
    QTest::newRow("mark last and reopen")
        << "nnnmr"
        << QStringList{"delta|2 4 1|0|-", "delta|3 4 1|0|-", "echo|4 4 1|0|-", "echo|4 4 1|1|-",
                       "delta|3 3 2|0|-"};
}

// Plays one script and compares word, progress, mark and box after each step. The first progress
// line is compared as full text once, since drillDiffers() builds its expectation with
// progressLine() and would not notice a change in the wording.
void tst_vocabulary::drillScripts()
{
    QFETCH(QString, steps);
    QFETCH(QStringList, expected);
    addDrillWords();
    QPointer<BeiDanCi> drill = openWordDrill();
    QCOMPARE(drill->wordText(), QStringLiteral("alpha"));
    QCOMPARE(drill->progressText(), QStringLiteral("当前第1个   未掌握4个    已掌握1个"));
    for (int i = 0; i < steps.size(); ++i) {
        const QChar step = steps.at(i);
        // A new driver for each step, armed although most steps show no box, so that an unexpected
        // box is closed and reported instead of blocking the test.
        DialogDriver driver;
        driver.clickButton(QStringLiteral("确定"));
        if (step == QLatin1Char('n')) {
            namedButton(drill, "nextButton")->click();
        } else if (step == QLatin1Char('p')) {
            namedButton(drill, "previousButton")->click();
        } else if (step == QLatin1Char('m')) {
            namedButton(drill, "markButton")->click();
        } else {
            drill->close();
            QTRY_VERIFY(drill.isNull());
            drill = openWordDrill();
        }
        // The answer that was waiting for a box is dropped when none came, so that it cannot press
        // a button in a later step.
        driver.dropPendingSteps();
        const QStringList want = expected.at(i).split(QLatin1Char('|'));
        const QString context = QStringLiteral("step %1 (%2)").arg(i + 1).arg(step);
        const QString differs = drillDiffers(drill, expected.at(i));
        QVERIFY2(differs.isEmpty(), qPrintable(context + ": " + differs));
        const QString box = want.at(3) == QLatin1String("f") ? QStringLiteral("当前已是第一个单词！")
                            : want.at(3) == QLatin1String("l") ? QStringLiteral("当前已是最后一个单词！")
                                                               : QString();
        // The box must appear exactly when the table names one: a missing box and an extra one
        // both fail here.
        QVERIFY2(driver.hasHandled() == !box.isEmpty(), qPrintable(context));
        if (!box.isEmpty())
            QVERIFY2(driver.dialogText().endsWith(box), qPrintable(context + ": " + driver.dialogText()));
    }
    if (steps == QLatin1String("walk")) {
        auto *paraphrase = drill->findChild<QTextEdit *>(QStringLiteral("paraphraseBox"));
        QCOMPARE(paraphrase->toPlainText(), QStringLiteral("fifth"));
    }
}

void tst_vocabulary::drillWindowsShareMarks_data()
{
    // The drill list of drillScripts: alpha, delta, delta, echo (bravo
    // mastered, charlie deleted). Steps "<window><step>": o opens that
    // window, m marks, n Next, p Previous. Each expectation is what the
    // acting window shows: "word|progress tail|marked".
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("alphaMark"); // Biaoji of alpha at the end
    // Window 1 did not do the marking, yet its Next leaves alpha out, because a move reads the
    // list from the record file and does not use the window's own copy.
    QTest::newRow("marked in one window, moved in another")
        << QStringList{"1o", "2o", "2m", "1n"}
        << QStringList{"alpha|1 4 1|0", "alpha|1 4 1|0", "alpha|1 4 1|1", "delta|1 3 2|0"} << "已掌握";
    // Window 2 opened before the mark and did not show it, but its press takes the mark off: a
    // press goes by the mark the windows share. In the row after this one the second opening shows
    // an unmarked delta, so window 1's next press marks alpha again and only the one after that
    // unmarks it.
    QTest::newRow("marked, then unmarked by another window")
        << QStringList{"1o", "2o", "1m", "2m", "1n"}
        << QStringList{"alpha|1 4 1|0", "alpha|1 4 1|0", "alpha|1 4 1|1", "alpha|1 4 1|0", "delta|2 4 1|0"}
        << "";
    // Window 1 still shows alpha after the second opening has left it out;
    // unmarking it there brings it back at the next move.
    QTest::newRow("stale word unmarked comes back")
        << QStringList{"1o", "1m", "2o", "1m", "1m", "2n"}
        << QStringList{"alpha|1 4 1|0", "alpha|1 4 1|1", "delta|1 3 2|0",
                       "alpha|1 4 1|1", "alpha|1 4 1|0", "delta|2 4 1|0"}
        << "";
    // Both delta rows leave; the place steps back onto what follows them.
    QTest::newRow("marked, previous in another window")
        << QStringList{"1o", "1n", "1n", "2o", "2m", "1p"}
        << QStringList{"alpha|1 4 1|0", "delta|2 4 1|0", "delta|3 4 1|0",
                       "delta|3 4 1|0", "delta|3 4 1|1", "echo|2 2 3|0"}
        << "";
}

void tst_vocabulary::drillWindowsShareMarks()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    QFETCH(QString, alphaMark);
    addDrillWords();
    // Windows are kept under their digit from the script. QPointer makes a window that has gone
    // away show up as null instead of as a dangling pointer.
    QHash<QChar, QPointer<BeiDanCi>> windows;
    for (int i = 0; i < steps.size(); ++i) {
        const QChar window = steps.at(i).at(0);
        const QChar step = steps.at(i).at(1);
        const QString context = QStringLiteral("step %1 (%2)").arg(i + 1).arg(steps.at(i));
        DialogDriver driver;
        driver.clickButton(QStringLiteral("确定"));
        if (step == QLatin1Char('o'))
            windows[window] = openWordDrill();
        // An opening step falls through to here as well, so the window just opened is checked in
        // the same way as one that was pressed.
        QPointer<BeiDanCi> drill = windows.value(window);
        QVERIFY2(drill, qPrintable(context));
        if (step == QLatin1Char('m'))
            namedButton(drill, "markButton")->click();
        else if (step == QLatin1Char('n'))
            namedButton(drill, "nextButton")->click();
        else if (step == QLatin1Char('p'))
            namedButton(drill, "previousButton")->click();
        driver.dropPendingSteps();
        // None of these scripts runs past either end of the list, so any box is unexpected and its
        // text is put in the message.
        QVERIFY2(!driver.hasHandled(), qPrintable(context + ": " + driver.dialogText()));
        const QString differs = drillDiffers(drill, expected.at(i));
        QVERIFY2(differs.isEmpty(), qPrintable(context + ": " + differs));
    }
    QCOMPARE(scalarText("SELECT Biaoji FROM Dictionary WHERE Name = 'alpha'"), alphaMark);
}

// With nothing left to learn the drill shows a fixed text in place of the word and hides the mark
// and its hint. The mastered count is 1, not 2, as charlie is deleted as well as mastered.
void tst_vocabulary::drillEmptyList()
{
    addWords({{"drill", "bravo", "second", "已掌握"}, {"drill", "charlie", "third", "已掌握", "已删除"}});
    DrillState::position = 3;
    BeiDanCi *drill = openWordDrill();
    QCOMPARE(drill->wordText(), QStringLiteral("当前无生词需要掌握"));
    QVERIFY(namedButton(drill, "markButton")->isHidden());
    QVERIFY(drill->findChild<QLabel *>(QStringLiteral("hintLabel"))->isHidden());
    // The position of 3 is kept although there is no word there, so the line says place 4. Next
    // gives the last-word box and must leave the position alone.
    QCOMPARE(drill->progressText(), QStringLiteral("当前第4个   未掌握0个    已掌握1个"));
    DialogDriver driver;
    driver.clickButton(QStringLiteral("确定"));
    namedButton(drill, "nextButton")->click();
    QTRY_VERIFY(driver.hasHandled());
    QVERIFY(driver.dialogText().endsWith(QStringLiteral("当前已是最后一个单词！")));
    QCOMPARE(DrillState::position, 3);
}

void tst_vocabulary::drillHintReadWhole_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("1024x768") << 1024 << 768;
    QTest::newRow("1280x720") << 1280 << 720;
    QTest::newRow("1366x768") << 1366 << 768;
}

// The hint beside the mark wraps within the drill's fixed window: both of
// its lines are drawn whole, none cut with "…", and its row takes the
// height they need without covering anything else.
void tst_vocabulary::drillHintReadWhole()
{
    QFETCH(int, width);
    QFETCH(int, height);
    const QSize before(UiState::screenWidth, UiState::screenHeight);
    // Puts the screen size back on every way out, including a failed check that returns early.
    // init() does not reset these two values, so without the guard later drills would be laid out
    // for this size.
    auto restore = qScopeGuard([before] {
        UiState::screenWidth = before.width();
        UiState::screenHeight = before.height();
    });
    // The screen size the home screen sets on such a screen.
    UiState::screenWidth = width;
    UiState::screenHeight =
        HomeGeometry::usableScreenHeight(height,
                                         QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight),
                                         false);
    addDrillWords();
    BeiDanCi *drill = openWordDrill();
    QVERIFY(drill);
    // The factor is applied and the fraction cut off: 1024 gives 445, 1280 gives 556 and 1366
    // gives 593.
    QCOMPARE(drill->width(), int(width / 2.3));
    auto *hint = drill->findChild<QLabel *>(QStringLiteral("hintLabel"));
    QVERIFY(hint && hint->isVisible());
    QVERIFY(hint->wordWrap());
    // heightForWidth() is the height the wrapped text needs at the width the label really has; a
    // label below that would cut its last line.
    QVERIFY2(hint->height() >= hint->heightForWidth(hint->width()),
             qPrintable(QStringLiteral("%1 px for %2")
                            .arg(hint->height())
                            .arg(hint->heightForWidth(hint->width()))));

    // Every line drawn inside the label; together they give the whole text.
    const QString whole =
        QStringLiteral("若当前单词已掌握，请在右边勾选(提示：勾选后，以后将不再出现此掌握单词)");
    QString shown;
    // Half a pixel more on each side, because the text rectangles are fractional and may pass the
    // whole-pixel edge by rounding alone.
    const QRectF room = QRectF(hint->rect()).adjusted(-0.5, -0.5, 0.5, 0.5);
    for (const DrawnText &line : drawnTexts(hint)) {
        // 0x2026 is the "…" that would stand at the end of a shortened line.
        QVERIFY2(!line.text.contains(QChar(0x2026)), qPrintable(line.text));
        QVERIFY2(room.contains(line.rect), qPrintable(line.text));
        shown += line.text;
    }
    // The blanks and line ends where the text wraps are of no interest, and the expected text has
    // none, so they are taken out before comparing.
    shown.remove(QRegularExpression(QStringLiteral("\\s")));
    QCOMPARE(shown, whole);

    // Nothing of the window covers another part or lies past its edge, and
    // the word, the paraphrase and the buttons keep the room they need.
    const QList<QWidget *> parts = drill->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    QList<QWidget *> shownParts;
    for (QWidget *part : parts) {
        if (part->isVisible())
            shownParts << part;
    }
    // Keeps the pair check from passing on a window that shows next to nothing.
    QVERIFY(shownParts.size() >= 6);
    for (int i = 0; i < shownParts.size(); ++i) {
        QWidget *part = shownParts.at(i);
        QVERIFY2(drill->rect().contains(part->geometry()), qPrintable(part->objectName()));
        // Starting at i + 1 looks at each pair once and does not compare a part with itself. Parts
        // that merely touch do not intersect.
        for (int j = i + 1; j < shownParts.size(); ++j) {
            QVERIFY2(!part->geometry().intersects(shownParts.at(j)->geometry()),
                     qPrintable(part->objectName() + QStringLiteral(" / ") + shownParts.at(j)->objectName()));
        }
    }
    for (const char *name : {"wordLabel", "previousButton", "nextButton", "markButton"}) {
        auto *part = drill->findChild<QWidget *>(QLatin1String(name));
        QVERIFY2(part->height() >= part->sizeHint().height(), name);
    }
    auto *paraphrase = drill->findChild<QTextEdit *>(QStringLiteral("paraphraseBox"));
    // The paraphrase gives up room when the hint grows, but at least two lines of its font must
    // remain.
    QVERIFY(paraphrase->height() >= 2 * paraphrase->fontMetrics().lineSpacing());
}

// Checks that the icon follows what was really saved: first a mark that is stored, then a press
// whose update the database refuses.
void tst_vocabulary::drillMarkFollowsDatabase()
{
    addWords({{"drill", "alpha", "first"}, {"drill", "delta", "fourth"}});
    BeiDanCi *drill = openWordDrill();
    QPushButton *mark = namedButton(drill, "markButton");
    mark->click();
    QVERIFY(drill->isMarkShown());
    QCOMPARE(countRows("SELECT count(*) FROM Dictionary WHERE Name = 'alpha' AND Biaoji = '已掌握'"), 1);
    // A database that can no longer be written keeps the icon as it was.
    {
        FixtureBuilder fixture(AppConfig::recordDbPath);
        // The trigger runs before each update of the table, and RAISE(ABORT) makes that statement
        // fail with nothing changed. Reading still works, so only the saving of the mark is
        // affected.
        QVERIFY(fixture.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Dictionary "
                                            "BEGIN SELECT RAISE(ABORT, 'read only'); END")));
    }
    DialogDriver driver;
    driver.clickButton(QStringLiteral("btnOk"));
    mark->click();
    // ...and says so.
    QVERIFY(driver.hasHandled());
    QVERIFY(!driver.hasFailed());
    QVERIFY2(driver.dialogText().contains(QStringLiteral("背单词标记未能保存")),
             qPrintable(driver.dialogText()));
    // The refused press would have taken the mark off. The icon, the shared state and the row all
    // stay marked, so a later press starts from what the database holds.
    QVERIFY(drill->isMarkShown());
    QCOMPARE(DrillState::currentMarked, 1);
    QCOMPARE(countRows("SELECT count(*) FROM Dictionary WHERE Name = 'alpha' AND Biaoji = '已掌握'"), 1);
}

// Supplies main() with an application object that widgets need and runs the test class. The class
// is declared in this source file, so the generated moc code has to be included at the end, after
// the declaration it refers to.
QTEST_MAIN(tst_vocabulary)
#include "tst_vocabulary.moc"
