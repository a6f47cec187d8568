#include <QtTest>

#include "platform/richtextfilter.h"

#include "support/testenvironment.h"

#include <memory>

class tst_update : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { env = std::make_unique<TestEnvironment>(); }
    void cleanupTestCase() { env.reset(); }

    void richTextKeepsSimpleInlineMarkup_data();
    void richTextKeepsSimpleInlineMarkup();
    void richTextNestedTablesBecomeShortPlainText();
    void richTextDeepNestingIsBounded();

private:
    std::unique_ptr<TestEnvironment> env;
};

void tst_update::richTextKeepsSimpleInlineMarkup_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "新版本上线" << 100 << "新版本上线";
    QTest::newRow("bold italic underline") << "<b>a</b><i>b</i><u>c</u>" << 100 << "<b>a</b><i>b</i><u>c</u>";
    QTest::newRow("upper case tags") << "<B>a</B><BR/>b" << 100 << "<b>a</b><br>b";
    QTest::newRow("font colour kept") << "<font color='red'>x</font>" << 100 << "<font color=\"red\">x</font>";
    QTest::newRow("hex colour") << "<font color=#00ff00 size=7>x</font>" << 100 << "<font color=\"#00ff00\">x</font>";
    QTest::newRow("odd colour dropped") << "<font color=\"url(javascript:x)\" face=a>x</font>" << 100 << "<font>x</font>";
    QTest::newRow("link text only") << "<a href=\"file:///etc\">点此</a>" << 100 << "点此";
    QTest::newRow("image dropped") << "a<img src=x onerror=alert(1)>b" << 100 << "ab";
    QTest::newRow("script text dropped") << "<script>alert('x')</script>ok<style>p{}</style>" << 100 << "ok";
    QTest::newRow("comment dropped") << "a<!-- <b> -->b" << 100 << "ab";
    QTest::newRow("paragraphs become breaks") << "<p>a</p><p>b</p>" << 100 << "a<br>b";
    QTest::newRow("table cells") << "<table><tr><td>a</td><td>b</td></tr></table>" << 100 << "a b ";
    QTest::newRow("bare specials escaped") << "a < b & c > \"d\"" << 100 << "a &lt; b &amp; c &gt; &quot;d&quot;";
    QTest::newRow("entities kept") << "&amp;&#20013;&lt;" << 100 << "&amp;&#20013;&lt;";
    QTest::newRow("unclosed tag closed") << "<b>x" << 100 << "<b>x</b>";
    QTest::newRow("stray close dropped") << "x</b></font>" << 100 << "x";
    QTest::newRow("misnested") << "<b><i>x</b>y</i>" << 100 << "<b><i>x</i></b>y";
    QTest::newRow("cut with dots") << "<b>abcdef</b>" << 3 << "<b>abc...</b>";
    QTest::newRow("exact length not cut") << "abc" << 3 << "abc";
    QTest::newRow("entity counts as one") << "&amp;&amp;&amp;&amp;" << 2 << "&amp;&amp;...";
    QTest::newRow("newlines become blanks") << "a\nb" << 100 << "a b";
    QTest::newRow("unfinished tag is text") << "a <b" << 100 << "a &lt;b";
    QTest::newRow("empty") << "" << 100 << "";
}

void tst_update::richTextKeepsSimpleInlineMarkup()
{
    QFETCH(QString, html);
    QFETCH(int, limit);
    QFETCH(QString, expected);
    QCOMPARE(RichTextFilter::simpleInline(html, limit), expected);
}

void tst_update::richTextNestedTablesBecomeShortPlainText()
{
    QString html;
    for (int i = 0; i < 200; ++i)
        html += QStringLiteral("<table border=1><tr><td width=100%><div>公告");
    for (int i = 0; i < 200; ++i)
        html += QStringLiteral("</div></td></tr></table>");
    const QString filtered = RichTextFilter::simpleInline(html, RichTextFilter::announcementChars);
    QVERIFY(!filtered.contains(QLatin1String("<table"), Qt::CaseInsensitive));
    QVERIFY(!filtered.contains(QLatin1String("<td"), Qt::CaseInsensitive));
    QVERIFY(filtered.startsWith(QString::fromUtf8("公告")));
    QVERIFY(filtered.endsWith(QLatin1String("...")));
    QVERIFY(filtered.size() < 6 * RichTextFilter::announcementChars);
}

void tst_update::richTextDeepNestingIsBounded()
{
    const QString html = QString(QStringLiteral("<b><i>")).repeated(50) + QStringLiteral("x");
    const QString filtered = RichTextFilter::simpleInline(html, 100);
    QCOMPARE(filtered.count(QLatin1String("<b>")) + filtered.count(QLatin1String("<i>")),
             RichTextFilter::maxDepth);
    QCOMPARE(filtered.count(QLatin1String("</b>")), filtered.count(QLatin1String("<b>")));
    QVERIFY(filtered.contains(QLatin1Char('x')));
}

QTEST_MAIN(tst_update)
#include "tst_update.moc"
