#include "app/appconfig.h"
#include "app/examsession.h"
#include "app/uistate.h"
#include "platform/servicesettings.h"
#include "vocabulary/beidanci.h"
#include "vocabulary/dictionaryanswer.h"
#include "vocabulary/drillstate.h"
#include "vocabulary/entryadd.h"
#include "vocabulary/letterfilter.h"
#include "vocabulary/paraphrase.h"
#include "vocabulary/vocabularywindows.h"
#include "vocabulary/wordlookup.h"
#include "support/debugcapture.h"
#include "support/dialogdriver.h"
#include "support/fixturebuilder.h"
#include "support/localhttpserver.h"
#include "support/screentesthelpers.h"
#include "support/testenvironment.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

const QString dictionaryKey = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");

} // namespace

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

    void entryCheck_data();
    void entryCheck();

    void drillScripts_data();
    void drillScripts();
    void drillEmptyList();
    void drillMarkFollowsDatabase();

private:
    void addWords(const QList<QStringList> &rows);
    QString scalarText(const QString &sql, const QVariantList &values = {});
    int countRows(const QString &sql, const QVariantList &values = {});

    std::unique_ptr<TestEnvironment> environment;
    std::unique_ptr<LocalHttpServer> server;
};

void tst_vocabulary::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    environment = std::make_unique<TestEnvironment>();
    QVERIFY(environment->isValid());
    useScreenTestSettings(*environment);
    QVERIFY(ServiceSettings::setDictionaryKey(dictionaryKey));
}


void tst_vocabulary::init()
{
    closeEveryScreen();
    QFile::remove(AppConfig::recordDbPath);
    {
        FixtureBuilder fixture(AppConfig::recordDbPath);
        QVERIFY(fixture.ok());
    }
    server = std::make_unique<LocalHttpServer>();
    QVERIFY(server->isListening());
    QVERIFY(ServiceSettings::setDictionaryHost(server->hostAndPort()));
    UiState::selectedText.clear();
    UiState::dictionaryOpen = 0;
    ExamSession::currentScreen.clear();
    WordLookup::clear();
    DrillState::position = 0;
    letterFilter = QStringLiteral("All");
}


void tst_vocabulary::cleanup()
{
    closeEveryScreen();
    server.reset();
}


void tst_vocabulary::cleanupTestCase()
{
    closeEveryScreen();
    environment.reset();
}


void tst_vocabulary::addWords(const QList<QStringList> &rows)
{
    FixtureBuilder fixture(AppConfig::recordDbPath);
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


void tst_vocabulary::answerParse_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("values"); // key, first ps, last ps, first pron, last pron
    QTest::addColumn<QString>("html");

    const QString red1 = QStringLiteral("<h3><div style='color:red'>译文：</div></h3>");
    const QString red2 = QStringLiteral("<h3><div style='color:red'>例句：</div></h3>");
    const QString empty1 = QStringLiteral("<h3><div style='color:red'></div></h3>");
    const QString empty2 = empty1;

    QTest::newRow("worked example")
        << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><dict><key>go</key><ps>A</ps><pron>u1</pron>"
                          "<ps>B</ps><pron>u2</pron><pos>v.</pos><acceptation>去；</acceptation>"
                          "<sent><orig>Go.</orig><trans>走。</trans></sent></dict>")
               .toUtf8()
        << QStringList{"go", "A", "B", "u1", "u2"}
        << red1 + "<br>v. 去；<br><br>" + red2 + "<br><b>Go.</b><br>走。<br><br>";
    QTest::newRow("key only") << QByteArray("<key>go</key>")
                              << QStringList{"go", "y>go</key>", "y>go</key>", "go</key>", "go</key>"}
                              << empty1 + "<br><br><br>" + empty2;
    const QByteArray declaration = "<?xml version=\"1.0\"?><key>hi</key><ps>h</ps>";
    QTest::newRow("declaration without pronunciation")
        << declaration
        << QStringList{"hi", "h", "h", QString::fromUtf8(declaration.mid(5)), QString::fromUtf8(declaration.mid(5))}
        << empty1 + "<br><br><br>" + empty2;
    QTest::newRow("one pronunciation") << QByteArray("<key>a</key><ps>p</ps><pron>http://x/a.mp3</pron>")
                                       << QStringList{"a", "p", "p", "http://x/a.mp3", "http://x/a.mp3"}
                                       << empty1 + "<br><br><br>" + empty2;
    QTest::newRow("two sentences")
        << QByteArray("<key>k</key><ps>p</ps><pron>u</pron><sent><orig>One.</orig><trans>T1</trans></sent>"
                      "<sent><orig>Two.</orig><trans>T2</trans></sent>")
        << QStringList{"k", "p", "p", "u", "u"}
        << empty1 + "<br><br><br>" + red2 + "<br><b>One.</b><br>T1<br><br><br><b>Two.</b><br>T2<br><br>";
    QTest::newRow("CRLF") << QByteArray("<key>k</key>\r\n<ps>p</ps><pron>u</pron>\r\n<pos>n.</pos>\r\n"
                                        "<acceptation>m</acceptation>\r\n")
                          << QStringList{"k", "p", "p", "u", "u"}
                          << red1 + "<br>n. m<br><br>" + empty2;
    QTest::newRow("# in text") << QByteArray("<key>a#b</key><ps>p</ps><pron>u</pron><pos>n.</pos>"
                                             "<acceptation>x#y</acceptation>")
                               << QStringList{"a#b", "p", "p", "u", "u"}
                               << red1 + "<br>n. x<br>y<br><br>" + empty2;
}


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


void tst_vocabulary::answerWithoutText_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("answers");
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("NUL first") << QByteArray("\0<key>go</key>", 14) << false;
    QTest::newRow("cut after NUL") << QByteArray("<key>go</key>\0<ps>x</ps>", 24) << true;
    QTest::newRow("cut tag") << QByteArray("<key>go</ke") << true;
    QTest::newRow("closing before opening") << QByteArray("</pos></acceptation><pos><acceptation>") << true;
    QTest::newRow("garbage bytes") << QByteArray("\xff\xfe\x80<sent>\xc3") << true;
}


void tst_vocabulary::answerWithoutText()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, answers);
    const std::optional<DictionaryAnswer> answer = parseDictionaryAnswer(body);
    QCOMPARE(bool(answer), answers);
    if (answer && body.startsWith("<key>go</key>"))
        QCOMPARE(answer->key, QStringLiteral("go"));
}


void tst_vocabulary::paraphraseFromAnswer()
{
    const auto answer = parseDictionaryAnswer(
        "<key>go</key><pos>v.</pos><acceptation>去；</acceptation><sent><orig>Go.</orig><trans>走。</trans></sent>");
    QVERIFY(answer);
    const QString meaning = paraphraseFromAnswerHtml(answer->html);
    QCOMPARE(meaning.trimmed(), QStringLiteral("v. 去；"));
    QVERIFY(!meaning.contains(QLatin1Char('\n')));
    // Without example sentences the whole text is kept.
    const auto sentence = parseDictionaryAnswer("<key>Hi there</key><pos>int.</pos><acceptation>你好</acceptation>");
    QCOMPARE(paraphraseFromAnswerHtml(sentence->html).trimmed(), QStringLiteral("int. 你好"));
}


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


void tst_vocabulary::entryCheck_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("message"); // empty: accepted
    QTest::addColumn<bool>("clearLine");
    QTest::addColumn<QString>("entry");

    const int word = int(AddVariant::WordBook);
    const int sentence = int(AddVariant::SentenceBook);
    const int dictWord = int(AddVariant::DictionaryWord);
    const int dictSentence = int(AddVariant::DictionarySentence);
    QTest::newRow("word trimmed") << word << "  apple  " << "" << false << "apple";
    QTest::newRow("word blanks only") << word << "   " << "请输入内容后再添加" << true << "";
    QTest::newRow("word with inner blank") << word << "ice cream" << "您输入的是句子，请添加到句子本" << false
                                           << "ice cream";
    QTest::newRow("word punctuation") << word << " .,:?' " << "您输入的单词不合法" << true << ".,:?'";
    QTest::newRow("word punctuation and digit") << word << "1." << "" << false << "1.";
    QTest::newRow("word tab is a character") << word << "\t" << "" << false << "\t";
    QTest::newRow("sentence with blanks") << sentence << "ice cream" << "" << false << "ice cream";
    QTest::newRow("sentence punctuation") << sentence << "?? ." << "您输入的句子不合法" << true << "?? .";
    QTest::newRow("dictionary word sentence") << dictWord << "ice cream" << "您输入的是句子，请添加到句子本"
                                              << false << "ice cream";
    QTest::newRow("dictionary word punctuation") << dictWord << "'" << "您输入的单词或句子不合法" << true << "'";
    QTest::newRow("dictionary sentence") << dictSentence << " ice cream " << "" << false << "ice cream";
    QTest::newRow("dictionary sentence empty") << dictSentence << "" << "请输入内容后再添加" << true << "";
}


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


void tst_vocabulary::drillScripts_data()
{
    // Five words: alpha, bravo (mastered), charlie (deleted), delta twice,
    // echo (HTML meaning). Drill list: alpha, delta, delta, echo.
    // Steps: n Next, p Previous, m mark, r reopen. Each step's expectation:
    // "word|progress tail|marked|box" where box is f (first), l (last) or -.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("walk") << "nnnn"
                          << QStringList{"delta|2 4 1|0|-", "delta|3 4 1|0|-", "echo|4 4 1|0|-", "echo|4 4 1|0|l"};
    QTest::newRow("previous at first") << "p" << QStringList{"alpha|1 4 1|0|f"};
    QTest::newRow("mark then next") << "mn" << QStringList{"alpha|1 4 1|1|-", "delta|1 3 2|0|-"};
    QTest::newRow("mark and unmark") << "mmn" << QStringList{"alpha|1 4 1|1|-", "alpha|1 4 1|0|-", "delta|2 4 1|0|-"};
    QTest::newRow("duplicate name marked together") << "nmn"
                                                    << QStringList{"delta|2 4 1|0|-", "delta|2 4 1|1|-", "echo|2 2 3|0|-"};
    QTest::newRow("mark last then next") << "nnnmnn"
                                         << QStringList{"delta|2 4 1|0|-", "delta|3 4 1|0|-", "echo|4 4 1|0|-",
                                                        "echo|4 4 1|1|-", "echo|4 4 1|1|l", "delta|3 3 2|0|-"};
    QTest::newRow("reopen keeps the place") << "nnr" << QStringList{"delta|2 4 1|0|-", "delta|3 4 1|0|-",
                                                                    "delta|3 4 1|0|-"};
    QTest::newRow("mark last and reopen") << "nnnmr"
                                          << QStringList{"delta|2 4 1|0|-", "delta|3 4 1|0|-", "echo|4 4 1|0|-",
                                                         "echo|4 4 1|1|-", "delta|3 3 2|0|-"};
}


void tst_vocabulary::drillScripts()
{
    QFETCH(QString, steps);
    QFETCH(QStringList, expected);
    addWords({{"drill", "alpha", "first"},
              {"drill", "bravo", "second", "已掌握"},
              {"drill", "charlie", "third", "", "已删除"},
              {"drill", "delta", "fourth"},
              {"drill", "delta", "fourth again"},
              {"drill", "echo", "<b>fifth</b>"}});
    QPointer<BeiDanCi> drill = openWordDrill();
    QCOMPARE(drill->wordText(), QStringLiteral("alpha"));
    QCOMPARE(drill->progressText(), QStringLiteral("当前第1个   未掌握4个    已掌握1个"));
    for (int i = 0; i < steps.size(); ++i) {
        const QChar step = steps.at(i);
        DialogDriver driver;
        driver.clickButton(QStringLiteral("确定"), 300);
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
        QTRY_VERIFY_WITH_TIMEOUT(driver.isIdle(), 2000);
        const QStringList want = expected.at(i).split(QLatin1Char('|'));
        const QStringList counts = want.at(1).split(QLatin1Char(' '));
        const QString context = QStringLiteral("step %1 (%2)").arg(i + 1).arg(step);
        QVERIFY2(drill->wordText() == want.at(0), qPrintable(context + ": " + drill->wordText()));
        QVERIFY2(drill->progressText() == BeiDanCi::progressLine(counts.at(0).toInt() - 1, counts.at(1).toInt(),
                                                                   counts.at(1).toInt() + counts.at(2).toInt()),
                 qPrintable(context + ": " + drill->progressText()));
        QVERIFY2(drill->isMarkShown() == (want.at(2) == QLatin1String("1")), qPrintable(context));
        const QString box = want.at(3) == QLatin1String("f") ? QStringLiteral("当前已是第一个单词！")
                            : want.at(3) == QLatin1String("l") ? QStringLiteral("当前已是最后一个单词！")
                                                               : QString();
        QVERIFY2(driver.hasHandled() == !box.isEmpty(), qPrintable(context));
        if (!box.isEmpty())
            QVERIFY2(driver.dialogText().endsWith(box), qPrintable(context + ": " + driver.dialogText()));
    }
    if (steps == QLatin1String("walk")) {
        auto *paraphrase = drill->findChild<QTextEdit *>(QStringLiteral("paraphraseBox"));
        QCOMPARE(paraphrase->toPlainText(), QStringLiteral("fifth"));
    }
}


void tst_vocabulary::drillEmptyList()
{
    addWords({{"drill", "bravo", "second", "已掌握"}, {"drill", "charlie", "third", "已掌握", "已删除"}});
    DrillState::position = 3;
    BeiDanCi *drill = openWordDrill();
    QCOMPARE(drill->wordText(), QStringLiteral("当前无生词需要掌握"));
    QVERIFY(namedButton(drill, "markButton")->isHidden());
    QVERIFY(drill->findChild<QLabel *>(QStringLiteral("hintLabel"))->isHidden());
    QCOMPARE(drill->progressText(), QStringLiteral("当前第4个   未掌握0个    已掌握1个"));
    DialogDriver driver;
    driver.clickButton(QStringLiteral("确定"));
    namedButton(drill, "nextButton")->click();
    QTRY_VERIFY(driver.hasHandled());
    QVERIFY(driver.dialogText().endsWith(QStringLiteral("当前已是最后一个单词！")));
    QCOMPARE(DrillState::position, 3);
}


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
        QVERIFY(fixture.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Dictionary "
                                            "BEGIN SELECT RAISE(ABORT, 'read only'); END")));
    }
    mark->click();
    QVERIFY(drill->isMarkShown());
    QCOMPARE(DrillState::currentMarked, 1);
    QCOMPARE(countRows("SELECT count(*) FROM Dictionary WHERE Name = 'alpha' AND Biaoji = '已掌握'"), 1);
}


QTEST_MAIN(tst_vocabulary)
#include "tst_vocabulary.moc"
