/*
 * Builds a question bank from the demo sources, opens it through the encrypted SQLite driver and
 * checks the stored rows against the layouts that the question columns must follow. initTestCase()
 * writes the bank once, and the content tests read it through the shared connection m_db with
 * query() and rows(). Tests that run the builder program against the same folder compare file
 * hashes, because a failed run must leave that bank untouched. Other tests cover malformed
 * sources, the pass phrase, a broken crypto library, a large bank, the source reader and the
 * question generator.
 */
#include <QtTest>

#include "bank/banksourcereader.h"
#include "bank/mathquestiongenerator.h"
#include "bank/questionbankbuilder.h"
#include "platform/cryptoondemand.h"
#include "platform/passphrase.h"

#include "support/brokencrypto.h"
#include "support/testenvironment.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <memory>

namespace {

// Papers the demo sources hold at least.
const int kDemoPapers = 2;

// TestContext holds the questions of the papers, the other three those of the practice sets. All
// four have the columns that rows() selects.
const QStringList kQuestionTables{QStringLiteral("TestContext"), QStringLiteral("TestContext_R"),
                                  QStringLiteral("TestContext_W"), QStringLiteral("TestContext_M")};

// With the variable unset this gives "/data"; initTestCase() checks that the folder exists before
// anything is built.
QString sourceDataFolder()
{
    return QString::fromLocal8Bit(qgetenv("ZELK_SOURCE_DIR")) + QStringLiteral("/data");
}

// The tests that run the program skip that part when no file exists at this path.
QString builderProgram()
{
    return QString::fromLocal8Bit(qgetenv("ZELK_BINARY_DIR")) + QStringLiteral("/zelk-bankbuilder");
}

// Copies the files below a folder, keeping their relative paths. For from "/s/data" the file
// "/s/data/papers/a.txt" gives "/papers/a.txt", which is appended to the target, so neither path
// may end in a slash. Folders without files are not recreated.
bool copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + path.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        // QFile::copy does not overwrite, so a file already present in the target makes the whole
        // copy fail.
        if (!QFile::copy(path, target))
            return false;
    }
    return true;
}

// A file that cannot be opened gives an empty array, so a bank that disappeared differs from the
// hash taken while it was there.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// One stored question. The kind is the section, such as "Reading", and the type is the question
// form within it, such as "SC"; the checks below choose the layout by type.
struct Row
{
    QString table;
    int answerId = 0;
    int testId = 0;
    int qNumber = 0;
    QString question;
    // Always five entries, Answer_A to Answer_E at indexes 0 to 4, with unused ones empty. rows()
    // fills them, and the checks index them without testing the size.
    QStringList answers;
    QString solution;
    QString trueAnswer;
    QString kind;
    QString type;
    // 0 means that the question has no passage; larger values refer to PassageContext.
    int refId = 0;
};

// A composite answer as the runner builds it, checked against the layout
// that reads the question's columns.
bool answerFits(const Row &r, QString *why)
{
    // Several answers can be right, separated by "@", and each must fit the layout by itself.
    // Splitting an empty text gives one empty part, so a missing answer is caught in the loop as
    // an empty alternative.
    const QStringList alternatives = r.trueAnswer.split(QLatin1Char('@'));
    // Stores the reason and returns false, so a check can report and leave in one statement. Type
    // and text go into one arg() call: a sequence like "%1" inside an answer is then not taken for
    // a placeholder.
    auto no = [&](const QString &text) {
        *why =
            QStringLiteral("%1 %2 q%3 (%4): %5").arg(r.table).arg(r.testId).arg(r.qNumber).arg(r.type, text);
        return false;
    };
    // Essays have nothing to compare, so they must carry no answer. They leave before the loop,
    // which would reject the empty text.
    if (r.type == QLatin1String("WR"))
        return r.trueAnswer.isEmpty() ? true : no(QStringLiteral("essay with an answer"));
    for (const QString &alt : alternatives) {
        if (alt.isEmpty())
            return no(QStringLiteral("empty alternative"));
        if (r.type == QLatin1String("IR-05")) {
            // Two drop-down choices, such as "200;first". The lists are in Answer_D and Answer_E,
            // separated by "#", and their first two parts are not choices: "x#y#200#300" offers
            // 200 and 300.
            const QStringList parts = alt.split(QLatin1Char(';'));
            if (parts.size() != 2 || !r.answers.at(3).split(QLatin1Char('#')).mid(2).contains(parts.at(0))
                || !r.answers.at(4).split(QLatin1Char('#')).mid(2).contains(parts.value(1)))
                return no(alt);
        } else if (r.type == QLatin1String("IR-04") || r.type == QLatin1String("IR-RC-01")) {
            // Exactly three statements are answered with Y or N: "N;Y;Y" passes, "N;Y" fails on
            // its size.
            const QStringList parts = alt.split(QLatin1Char(';'));
            if (parts.size() != 3)
                return no(alt);
            for (const QString &p : parts)
                if (p != QLatin1String("Y") && p != QLatin1String("N"))
                    return no(alt);
        } else if (r.type == QLatin1String("IR-03") || r.type == QLatin1String("IR-06")) {
            // Two letters from a shared list. Six parts in Answer_A allow A to F, otherwise A to E
            // are allowed: with five options the bound 'A' + 5 is 'F', so "B;F" is refused.
            const int options = r.answers.at(0).split(QLatin1Char('#')).size() == 6 ? 6 : 5;
            const QStringList parts = alt.split(QLatin1Char(';'));
            if (parts.size() != 2)
                return no(alt);
            for (const QString &p : parts)
                if (p.size() != 1 || p.at(0) < QLatin1Char('A') || p.at(0).unicode() >= 'A' + options)
                    return no(alt);
        } else if (r.answers.at(0).isEmpty()) {
            // An empty Answer_A marks a fill-in question, which the practice tables may hold and a
            // paper may not.
            if (r.table == QLatin1String("TestContext"))
                return no(QStringLiteral("fill-in question in a mock test"));
        } else {
            // The letter gives the index of its option, so "C" needs a filled Answer_C. The size
            // check is needed as well, because indexOf() would also find "BC" inside "ABCDE".
            const int index = QStringLiteral("ABCDE").indexOf(alt);
            if (alt.size() != 1 || index < 0 || r.answers.at(index).isEmpty())
                return no(alt);
        }
    }
    return true;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, between initTestCase() and
// cleanupTestCase(). The content tests only read the shared bank, so they do not depend on each
// other.
class tst_bankbuilder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void readerKeepsBlocksAndSkipsComments();
    void readerRejectsBrokenLines_data();
    void readerRejectsBrokenLines();
    void generatorRepeatsForASeedAndSpreadsAnswers();

    void demoBankHoldsEveryTable();
    void papersHaveEightyQuestionsOfTheirKinds();
    void papersCoverEveryLayoutAndType();
    void irLayoutsParseAsTheRunnerReadsThem_data();
    void irLayoutsParseAsTheRunnerReadsThem();
    void everyTrueAnswerIsAValidAnswer();
    void everyPassageReferenceHasAPassage();
    void practiceSetsAreNumberedWithoutGaps_data();
    void practiceSetsAreNumberedWithoutGaps();
    void wordListsAreBuiltIn();
    void imagesAndExamDateAreWritten();
    void bankIsEncrypted();
    void malformedSourcesAreRefused_data();
    void malformedSourcesAreRefused();
    void toolKeepsThePassPhraseAcrossRebuilds();
    void toolWithoutCryptoLibraryFailsAndKeepsTheBank_data();
    void toolWithoutCryptoLibraryFailsAndKeepsTheBank();
    void scaleBankHasTheRequestedPapers();

private:
    QSqlQuery query(const QString &sql);
    QVector<Row> rows(const QString &table);

    std::unique_ptr<TestEnvironment> env;
    // Folder of the bank built in initTestCase(). Later tests let the builder program fail on it
    // and expect the database file to keep its hash.
    QString m_install;
    QSqlDatabase m_db;
};

// Loads the sources and then writes the bank, in that order, since write() stores what load() has
// read. If a check fails here, Qt Test does not run the other test functions. The exam date is
// fixed so that imagesAndExamDateAreWritten() can compare the stored bytes.
void tst_bankbuilder::initTestCase()
{
    env = std::make_unique<TestEnvironment>();
    QVERIFY(env->isValid());
    QVERIFY2(QFileInfo::exists(sourceDataFolder()), "ZELK_SOURCE_DIR must point at the source tree");
    m_install = env->makeFolder(QStringLiteral("install"));
    QuestionBankBuilder builder;
    QVERIFY2(builder.load(sourceDataFolder()), qPrintable(builder.errorString()));
    QVERIFY2(builder.write(m_install, env->passPhrase(), QDate(2027, 3, 20)),
             qPrintable(builder.errorString()));

    // The connection name must stay unique: the tests below open "wrong", "check" and "scale"
    // beside it, and adding a second "bank" would replace this connection.
    m_db = QSqlDatabase::addDatabase(QStringLiteral("SQLITECIPHER"), QStringLiteral("bank"));
    m_db.setDatabaseName(QuestionBankBuilder::databasePath(m_install));
    // Must be set before open() and must be the phrase the bank was written with.
    m_db.setPassword(env->passPhrase());
    QVERIFY2(m_db.open(), qPrintable(m_db.lastError().text()));
}

void tst_bankbuilder::cleanupTestCase()
{
    m_db.close();
    // The member is a handle on the connection. It has to be released before removeDatabase(),
    // which would otherwise warn that the connection is still in use.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bank"));
    env.reset();
}

// A failed statement is logged but still returned. next() then gives false and a loop over the
// result runs zero times, so a caller that loops should also check how many rows it saw.
QSqlQuery tst_bankbuilder::query(const QString &sql)
{
    QSqlQuery q(m_db);
    if (!q.exec(sql))
        qWarning() << "query failed:" << sql << q.lastError().text();
    return q;
}

// Reads a question table in stored order, which the tests depend on when they derive paper and
// question number from the index. The table name is pasted into the statement because SQL cannot
// bind identifiers.
QVector<Row> tst_bankbuilder::rows(const QString &table)
{
    QVector<Row> out;
    QSqlQuery q = query(
        QStringLiteral("select AnswerId, TestId, Q_number, Question, Answer_A, Answer_B, Answer_C, Answer_D, "
                       "Answer_E, Solution, TrueAnswer, QuestionKind, QuestionType, QuestionRefId from %1 "
                       "order by rowid")
            .arg(table));
    while (q.next()) {
        Row r;
        r.table = table;
        r.answerId = q.value(0).toInt();
        r.testId = q.value(1).toInt();
        r.qNumber = q.value(2).toInt();
        r.question = q.value(3).toString();
        // Columns 4 to 8 of the select are Answer_A to Answer_E. Values are fetched by position,
        // so a change to the select list must be followed here.
        for (int i = 4; i <= 8; ++i)
            r.answers.append(q.value(i).toString());
        r.solution = q.value(9).toString();
        r.trueAnswer = q.value(10).toString();
        r.kind = q.value(11).toString();
        r.type = q.value(12).toString();
        r.refId = q.value(13).toInt();
        out.append(r);
    }
    return out;
}

void tst_bankbuilder::demoBankHoldsEveryTable()
{
    const QStringList tables = m_db.tables();
    for (const char *t :
         {"Test", "TestContext", "TestContextIR", "PassageContext", "Practice_R", "Practice_W", "Practice_M",
          "TestContext_R", "TestContext_W", "TestContext_M", "Dictionary", "Dictionary_Us", "Juziben"})
        QVERIFY2(tables.contains(QLatin1String(t)), t);
    QCOMPARE(m_db.record(QStringLiteral("Dictionary_Us")).fieldName(0), QStringLiteral("Id"));
    // indexOf() gives -1 for a column that the table lacks.
    for (const QString &t : kQuestionTables)
        QVERIFY2(m_db.record(t).indexOf(QStringLiteral("CostTime")) >= 0, qPrintable(t));

    // Ids run 1, 2, ... in stored order: the migration of records relies on it.
    for (const QString &t : kQuestionTables) {
        const QVector<Row> all = rows(t);
        QVERIFY2(!all.isEmpty(), qPrintable(t));
        for (int i = 0; i < all.size(); ++i)
            QCOMPARE(all.at(i).answerId, i + 1);
    }
    for (const char *t : {"Test", "Practice_R", "Practice_W", "Practice_M"}) {
        QSqlQuery q = query(QStringLiteral("select TestId from %1 order by rowid").arg(QLatin1String(t)));
        // Raised before each comparison, so the first row must have id 1, and after the loop it
        // equals the number of rows. A gap or a swapped pair fails at the row where it occurs.
        int expected = 0;
        while (q.next())
            QCOMPARE(q.value(0).toInt(), ++expected);
        QVERIFY2(expected >= (QLatin1String(t) == QLatin1String("Test") ? kDemoPapers : 2), t);
    }
}

// Checks the fixed plan of a paper: 80 questions in stored order, with the section and the
// permitted types given by the question number.
void tst_bankbuilder::papersHaveEightyQuestionsOfTheirKinds()
{
    QSqlQuery papers = query(QStringLiteral(
        "select TestId, TestName, TestKind, Score, TestDate, Choice from Test order by rowid"));
    int count = 0;
    while (papers.next()) {
        ++count;
        QVERIFY(!papers.value(1).toString().isEmpty());
        QCOMPARE(papers.value(2).toString(), QStringLiteral("1"));
        QCOMPARE(papers.value(3).toString(), QString());
        QCOMPARE(papers.value(4).toString(), QString());
        QCOMPARE(papers.value(5).toString(), QStringLiteral("1"));
    }
    QVERIFY(count >= kDemoPapers);

    const QVector<Row> all = rows(QStringLiteral("TestContext"));
    QCOMPARE(all.size(), count * 80);
    for (int i = 0; i < all.size(); ++i) {
        const Row &r = all.at(i);
        // Row 79 is question 80 of paper 1, and row 80 is question 1 of paper 2. This holds
        // because the questions are stored paper by paper, without gaps.
        QCOMPARE(r.testId, i / 80 + 1);
        QCOMPARE(r.qNumber, i % 80 + 1);
        const int n = r.qNumber;
        // Question 1 is the essay, 2 to 13 are IR, 14 to 44 are Math and 45 to 80 are Reading: 1 +
        // 12 + 31 + 36 = 80. The list of types below uses the same limits, so both must change
        // together.
        const QString kind = n == 1 ? "Writing" : n <= 13 ? "IR" : n <= 44 ? "Math" : "Reading";
        QCOMPARE(r.kind, kind);
        const QStringList types =
            n == 1    ? QStringList{"WR"}
            : n <= 13 ? QStringList{"IR-03", "IR-04", "IR-05", "IR-06", "IR-RC-01", "IR-RC-02"}
            : n <= 44 ? QStringList{"PS", "DS"}
                      : QStringList{"SC", "CR", "RC"};
        QVERIFY2(types.contains(r.type),
                 qPrintable(QStringLiteral("paper %1 q%2 %3").arg(r.testId).arg(n).arg(r.type)));
        QVERIFY2(!r.question.trimmed().isEmpty(), qPrintable(QString::number(n)));
        QVERIFY2(!r.solution.trimmed().isEmpty(), qPrintable(QString::number(n)));
    }
}

void tst_bankbuilder::papersCoverEveryLayoutAndType()
{
    const QVector<Row> all = rows(QStringLiteral("TestContext"));
    const int papers = all.size() / 80;
    for (int p = 1; p <= papers; ++p) {
        // Collected anew for each paper, because each one must contain all the types by itself; a
        // type found in another paper does not count.
        QSet<QString> types;
        for (const Row &r : all)
            if (r.testId == p)
                types.insert(r.type);
        for (const char *t :
             {"WR", "IR-03", "IR-04", "IR-05", "IR-06", "IR-RC-01", "IR-RC-02", "PS", "DS", "SC", "CR", "RC"})
            QVERIFY2(types.contains(QLatin1String(t)),
                     qPrintable(QStringLiteral("paper %1 lacks %2").arg(p).arg(QLatin1String(t))));
    }

    // These features need to occur somewhere in the bank, not in each paper, so the flags are
    // gathered over all rows and checked after the loop.
    bool irWithoutPassage = false, alternatives = false, imageInQuestion = false, imageInOption = false;
    // RC questions counted by passage id. Each passage must have 3 or 4 of them, so two papers
    // using the same id would add up their questions and could exceed the limit.
    QHash<int, int> questionsPerPassage;
    for (const Row &r : all) {
        irWithoutPassage = irWithoutPassage || (r.kind == QLatin1String("IR") && r.refId == 0);
        alternatives = alternatives || r.trueAnswer.contains(QLatin1Char('@'));
        imageInQuestion = imageInQuestion || r.question.contains(QLatin1String("./resource/image/"));
        for (const QString &a : r.answers)
            imageInOption = imageInOption || a.contains(QLatin1String("./resource/image/"));
        if (r.type == QLatin1String("RC"))
            ++questionsPerPassage[r.refId];
    }
    QVERIFY(irWithoutPassage);
    QVERIFY(alternatives);
    QVERIFY(imageInQuestion);
    QVERIFY(imageInOption);
    QVERIFY(questionsPerPassage.size() >= 3);
    for (int n : qAsConst(questionsPerPassage))
        QVERIFY(n >= 3 && n <= 4);

    // Passages are stored in their own table, so images in them are not seen by the loop over the
    // question rows.
    QSqlQuery images = query(QStringLiteral(
        "select count(*) from PassageContext where RefPassageContext like '%./resource/image/%'"));
    QVERIFY(images.next());
    QVERIFY(images.value(0).toInt() >= 1);

    // One data table with a numeric column, marked in its heading.
    QSqlQuery numeric =
        query(QStringLiteral("select count(*) from TestContextIR where Colum2 like '%#number#%' "
                             "or Colum3 like '%#number#%' or Colum4 like '%#number#%'"));
    QVERIFY(numeric.next());
    QVERIFY(numeric.value(0).toInt() >= 1);
}

void tst_bankbuilder::irLayoutsParseAsTheRunnerReadsThem_data()
{
    QTest::addColumn<QString>("layout");
    for (const char *t : {"IR-03", "IR-04", "IR-05", "IR-06", "IR-RC-01", "IR-RC-02"})
        QTest::newRow(t) << QString::fromLatin1(t);
}

// For each question of one layout, splits the stored columns at "#" and checks that the parts
// needed to show it are there and filled. The passage is fetched first, because two of the
// branches below depend on it.
void tst_bankbuilder::irLayoutsParseAsTheRunnerReadsThem()
{
    QFETCH(QString, layout);
    // Counts the questions found, so that a layout missing from the bank fails instead of passing
    // without a check.
    int seen = 0;
    for (const Row &r : rows(QStringLiteral("TestContext"))) {
        if (r.type != layout)
            continue;
        ++seen;
        const QString where = QStringLiteral("paper %1 q%2").arg(r.testId).arg(r.qNumber);
        // Stays empty without a passage. The IR-RC and IR-04 checks then fail on the number of
        // parts, so those layouts need a reference.
        QString passage;
        if (r.refId > 0) {
            QSqlQuery p(m_db);
            p.prepare(QStringLiteral(
                "select RefPassageContext from PassageContext where QuestionRefId = ? order by rowid"));
            p.addBindValue(r.refId);
            QVERIFY(p.exec() && p.next());
            passage = p.value(0).toString();
        }
        if (layout == QLatin1String("IR-03") || layout == QLatin1String("IR-06")) {
            // Part 0 may be empty, so the loop starts at 1. The number of parts, 5 or 6, is the
            // same one that answerFits() uses to find the last permitted letter.
            const QStringList parts = r.answers.at(0).split(QLatin1Char('#'));
            QVERIFY2(parts.size() == 5 || parts.size() == 6, qPrintable(where));
            for (int i = 1; i < parts.size(); ++i)
                QVERIFY2(!parts.at(i).isEmpty(), qPrintable(where));
            for (int i = 1; i < 5; ++i)
                QVERIFY2(!r.answers.at(i).isEmpty() && !r.answers.at(i).contains(QLatin1Char('#')),
                         qPrintable(where));
        } else if (layout == QLatin1String("IR-05")) {
            QVERIFY2(!r.answers.at(0).isEmpty(), qPrintable(where));
            // The first two parts are not choices, so three parts are the least that leave one
            // choice to pick. The same holds for the second list.
            QVERIFY2(r.answers.at(3).split(QLatin1Char('#')).size() >= 3, qPrintable(where));
            QVERIFY2(r.answers.at(4).split(QLatin1Char('#')).size() >= 3, qPrintable(where));
        } else if (layout == QLatin1String("IR-04") || layout == QLatin1String("IR-RC-01")) {
            for (const QString &a : r.answers)
                QVERIFY2(!a.isEmpty(), qPrintable(where));
        } else {
            for (const QString &a : r.answers)
                QVERIFY2(!a.isEmpty(), qPrintable(where));
        }
        if (layout.startsWith(QLatin1String("IR-RC"))) {
            const QStringList parts = passage.split(QLatin1Char('#'));
            // Exactly five parts, of which the last four must be filled; part 0 may be empty. An
            // extra "#" inside the text would make a sixth part and fail here.
            QCOMPARE(parts.size(), 5);
            for (int i = 1; i < 5; ++i)
                QVERIFY2(!parts.at(i).isEmpty(), qPrintable(where));
        }
        if (layout == QLatin1String("IR-04")) {
            QVERIFY2(passage.split(QLatin1Char('#')).size() >= 4, qPrintable(where));
            QSqlQuery t(m_db);
            // The table of an IR-04 question is stored as one database row per line, tied to the
            // question by AnswerId. Its order is that of rowid, and the first row is the heading.
            t.prepare(QStringLiteral("select * from TestContextIR where AnswerId = ? order by rowid"));
            t.addBindValue(r.answerId);
            QVERIFY(t.exec());
            // The value -1 means that the heading has not been read yet; afterwards it holds the
            // number of filled heading cells.
            int columns = -1, tableRows = 0;
            while (t.next()) {
                int filled = 0;
                for (int k = 1; k <= 9; ++k) {
                    const QString cell = t.value(QStringLiteral("Colum%1").arg(k)).toString();
                    if (cell.isEmpty())
                        continue;
                    ++filled;
                    // A heading cell has several parts separated by "#", and the third must be
                    // filled. value(2) gives an empty text when there are fewer parts, so a short
                    // cell fails as well.
                    if (columns < 0)
                        QVERIFY2(!cell.split(QLatin1Char('#')).value(2).isEmpty(), qPrintable(where));
                }
                // Set after the cell loop and not inside it, so that the heading check above
                // covers all cells of the first row. The following rows must fill the same number
                // of cells.
                if (columns < 0)
                    columns = filled;
                else
                    QCOMPARE(filled, columns);
                ++tableRows;
            }
            // tableRows includes the heading, so 2 means a heading and one line of data.
            QVERIFY2(columns >= 2 && tableRows >= 2, qPrintable(where));
        }
    }
    QVERIFY(seen >= 1);
}

// Runs answerFits() over the papers and the practice tables, and makes sure that the fill-in
// branch is used at all.
void tst_bankbuilder::everyTrueAnswerIsAValidAnswer()
{
    int fillIns = 0;
    for (const QString &t : kQuestionTables) {
        for (const Row &r : rows(t)) {
            QString why;
            QVERIFY2(answerFits(r, &why), qPrintable(why));
            if (r.answers.at(0).isEmpty() && r.type != QLatin1String("WR"))
                ++fillIns;
        }
    }
    QVERIFY(fillIns >= 2);
    QSqlQuery q = query(
        QStringLiteral("select count(*) from TestContext_M where Answer_A = '' and TrueAnswer like '%@%/%'"));
    QVERIFY(q.next());
    QVERIFY(q.value(0).toInt() >= 1);
}

// Id 0 stands for no passage and is left out; any larger id must be present in PassageContext.
// Passages that are present must also have text.
void tst_bankbuilder::everyPassageReferenceHasAPassage()
{
    for (const QString &t : kQuestionTables) {
        QSqlQuery q =
            query(QStringLiteral("select count(*) from %1 where QuestionRefId > 0 and QuestionRefId not in "
                                 "(select QuestionRefId from PassageContext)")
                      .arg(t));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
    }
    QSqlQuery empty =
        query(QStringLiteral("select count(*) from PassageContext where RefPassageContext = ''"));
    QVERIFY(empty.next());
    QCOMPARE(empty.value(0).toInt(), 0);
}

// Each practice table has its own set of section names. They are compared exactly, including the
// space before the underscore in the math names.
void tst_bankbuilder::practiceSetsAreNumberedWithoutGaps_data()
{
    QTest::addColumn<QString>("setTable");
    QTest::addColumn<QString>("questionTable");
    QTest::addColumn<QStringList>("kinds");
    QTest::newRow("reading") << "Practice_R"
                             << "TestContext_R" << QStringList{"Reading"};
    QTest::newRow("writing") << "Practice_W"
                             << "TestContext_W" << QStringList{"Writing and Language"};
    QTest::newRow("math") << "Practice_M"
                          << "TestContext_M" << QStringList{"Math _NoCalculator", "Math _Calculator", "Math"};
}

void tst_bankbuilder::practiceSetsAreNumberedWithoutGaps()
{
    QFETCH(QString, setTable);
    QFETCH(QString, questionTable);
    QFETCH(QStringList, kinds);
    QSqlQuery sets =
        query(QStringLiteral("select TestId, TestName, Status from %1 order by rowid").arg(setTable));
    int setCount = 0;
    while (sets.next()) {
        ++setCount;
        QVERIFY(!sets.value(1).toString().isEmpty());
        QCOMPARE(sets.value(2).toString(), QString());
    }
    QVERIFY(setCount >= 2);
    // Last question number seen for each set. An unknown set gives 0, so its first question must
    // be 1; after question 4 the next one must be 5. Keeping a number per set means that the sets
    // need not be stored one after the other.
    QHash<int, int> lastNumber;
    for (const Row &r : rows(questionTable)) {
        QVERIFY2(kinds.contains(r.kind), qPrintable(r.kind));
        QVERIFY(r.testId >= 1 && r.testId <= setCount);
        QCOMPARE(r.qNumber, lastNumber.value(r.testId) + 1);
        lastNumber[r.testId] = r.qNumber;
        QVERIFY(!r.solution.isEmpty());
    }
    // The ids lie between 1 and setCount, so equal sizes mean that no set is without questions.
    QCOMPARE(lastNumber.size(), setCount);
    // Numbers have no gaps, so the last number of a set is also its size, which must be 8 to 12.
    for (int n : qAsConst(lastNumber))
        QVERIFY2(n >= 8 && n <= 12, qPrintable(QString::number(n)));
}

void tst_bankbuilder::wordListsAreBuiltIn()
{
    // Counts the entries that have a name and a meaning and whose Biaoji and Shanchu are empty.
    // The distinct count must equal the plain one, so no word appears twice among them.
    QSqlQuery dict =
        query(QStringLiteral("select count(*), count(distinct Name) from Dictionary "
                             "where Name <> '' and Paraphrasing <> '' and Biaoji = '' and Shanchu = ''"));
    QVERIFY(dict.next());
    QVERIFY(dict.value(0).toInt() >= 150);
    QCOMPARE(dict.value(1).toInt(), dict.value(0).toInt());

    QSqlQuery words =
        query(QStringLiteral("select Id, Name, Fenlei, Shanchu from Dictionary_Us order by rowid"));
    int n = 0;
    while (words.next()) {
        QCOMPARE(words.value(0).toInt(), ++n);
        QVERIFY(!words.value(1).toString().contains(QLatin1Char('\'')));
        QCOMPARE(words.value(2).toString(), QStringLiteral("ZEP词汇"));
        QCOMPARE(words.value(3).toString(), QString());
    }
    QVERIFY(n >= 10);

    QSqlQuery sentences =
        query(QStringLiteral("select Id, Name, Fenlei, Paraphrasing from Juziben order by rowid"));
    // Starts again at 0, because the sentence ids are numbered separately from the words.
    n = 0;
    while (sentences.next()) {
        QCOMPARE(sentences.value(0).toInt(), ++n);
        QVERIFY(!sentences.value(1).toString().contains(QLatin1Char('\'')));
        QCOMPARE(sentences.value(2).toString(), QStringLiteral("ZEP句子"));
        QVERIFY(!sentences.value(3).toString().isEmpty());
    }
    QVERIFY(n >= 5);
}

void tst_bankbuilder::imagesAndExamDateAreWritten()
{
    QFile date(QuestionBankBuilder::dateFilePath(m_install));
    QVERIFY(date.open(QIODevice::ReadOnly));
    // The file holds the bare ISO date; even a line break at the end would fail the comparison.
    QCOMPARE(date.readAll(), QByteArray("2027-03-20"));

    // Every image named in any stored HTML is in the install folder.
    QSet<QString> referenced;
    // Captures the file name up to a quote, a blank or ">". From
    // src="./resource/image/zelk-triangle.png" it takes zelk-triangle.png.
    const QRegularExpression rx(QStringLiteral("\\./resource/image/([^\"'\\s>]+)"));
    // The text columns are joined so that one search covers them all. In SQL a NULL joined with
    // "||" makes the whole result NULL, so unused columns have to hold empty texts.
    for (
        const QString &sql :
        {QStringLiteral(
             "select Question || Answer_A || Answer_B || Answer_C || Answer_D || Answer_E || Solution from TestContext"),
         QStringLiteral("select RefPassageContext from PassageContext")}) {
        QSqlQuery q = query(sql);
        while (q.next()) {
            auto it = rx.globalMatch(q.value(0).toString());
            while (it.hasNext())
                referenced.insert(it.next().captured(1));
        }
    }
    QVERIFY(referenced.size() >= 3);
    for (const QString &name : qAsConst(referenced)) {
        // The image is null if the file is missing and also if it cannot be decoded, so one check
        // covers both.
        QImage image(QuestionBankBuilder::imageFolder(m_install) + QLatin1Char('/') + name);
        QVERIFY2(!image.isNull(), qPrintable(name));
    }

    // From 14 December 2026 the default has to be a Saturday from 2 February to 31 March 2027,
    // since both limits are exclusive.
    const QDate exam = QuestionBankBuilder::defaultExamDate(QDate(2026, 12, 14));
    QCOMPARE(exam.dayOfWeek(), int(Qt::Saturday));
    QVERIFY(exam > QDate(2027, 2, 1) && exam < QDate(2027, 4, 1));
}

void tst_bankbuilder::bankIsEncrypted()
{
    const QString path = QuestionBankBuilder::databasePath(m_install);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // An unencrypted SQLite file begins with this text; in an encrypted bank the header must not
    // be readable.
    QVERIFY(!file.read(16).startsWith("SQLite format 3"));
    file.close();

    {
        // The handle lives in its own block, so it is gone before removeDatabase() is called for
        // its connection.
        QSqlDatabase wrong =
            QSqlDatabase::addDatabase(QStringLiteral("SQLITECIPHER"), QStringLiteral("wrong"));
        wrong.setDatabaseName(path);
        wrong.setPassword(QStringLiteral("000000"));
        QVERIFY(!wrong.open());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("wrong"));

    // Reads the bank with an independent program as well. Where the shell is not installed, the
    // checks above have already run and just this part is skipped.
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    if (shell.isEmpty())
        QSKIP("the sqlcipher shell is not installed");
    QProcess p;
    p.start(shell, {path});
    QVERIFY(p.waitForStarted());
    // The key has to come first: the shell needs it before it can read any table.
    p.write(
        QStringLiteral("PRAGMA key = '%1';\nselect count(*) from Test;\n").arg(env->passPhrase()).toUtf8());
    // Tells the shell that no more input follows, so that it finishes and waitForFinished() can
    // return.
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(20000));
    QSqlQuery count = query(QStringLiteral("select count(*) from Test"));
    QVERIFY(count.next());
    // The count is searched for anywhere in the output, so other lines printed by the shell do not
    // matter.
    QVERIFY2(p.readAllStandardOutput().contains(count.value(0).toString().toLatin1()),
             "the shell did not read the bank");
}

// Each row breaks a copy of the sources by replacing one text. That text must occur exactly once
// in the file, which is why some rows include neighbouring lines. The last column is a part of the
// message that leads the writer of the sources to the faulty entry.
void tst_bankbuilder::malformedSourcesAreRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("expected"); // entry and reason named in the message

    QTest::newRow("paper short of 80") << "papers/paper-01.txt"
                                       << "[math 16-44]"
                                       << "[math 16-43]"
                                       << "80 questions";
    QTest::newRow("numbers out of order") << "papers/paper-01.txt"
                                          << "[question 46]"
                                          << "[question 47]"
                                          << "expected question 46";
    QTest::newRow("wrong kind for its number") << "papers/paper-01.txt"
                                               << "[question 45]\ntype: SC"
                                               << "[question 45]\ntype: PS"
                                               << "[question 45]";
    QTest::newRow("answer names no option") << "papers/paper-01.txt"
                                            << "answer: C\nsolution: |\n  <p>BC ="
                                            << "answer: F\nsolution: |\n  <p>BC ="
                                            << "[question 14]";
    // Without options the question becomes a fill-in, which answerFits() also refuses in a paper.
    QTest::newRow("fill-in in a paper") << "papers/paper-01.txt"
                                        << "A: 6.0\nB: 6.6\nC: 7.2\nD: 7.5\nE: 8.0\n"
                                        << ""
                                        << "[question 14]";
    QTest::newRow("drop-down choice not listed") << "papers/paper-01.txt"
                                                 << "answer: 200;first"
                                                 << "answer: 200;third"
                                                 << "[question 2]";
    QTest::newRow("yes/no answer short") << "papers/paper-01.txt"
                                         << "answer: N;Y;Y"
                                         << "answer: N;Y"
                                         << "[question 4]";
    QTest::newRow("two-part letter outside") << "papers/paper-01.txt"
                                             << "answer: B;D\nsolution: |\n  <p>Each station"
                                             << "answer: B;F\nsolution: |\n  <p>Each station"
                                             << "[question 6]";
    // Split at "@" this gives "B;C" and "B". The first alternative is complete, the second lacks
    // its second letter.
    QTest::newRow("alternative incomplete") << "papers/paper-01.txt"
                                            << "answer: B;C@B;E"
                                            << "answer: B;C@B"
                                            << "[question 7]";
    QTest::newRow("passage missing") << "papers/paper-01.txt"
                                     << "[question 77]\ntype: RC\nref: rc-birds"
                                     << "[question 77]\ntype: RC\nref: rc-nowhere"
                                     << "[question 77]";
    // Three cells where the line had four; all lines of a table need the same number.
    QTest::newRow("table row of other width") << "papers/paper-01.txt"
                                              << "V-03 | 5 | 35 | 10.2"
                                              << "V-03 | 5 | 35"
                                              << "[question 3]";
    // The heading stays and the five data lines go, the counterpart of the rule that a stored
    // table has at least two rows.
    QTest::newRow("table without data rows")
        << "papers/paper-01.txt"
        << "table: |\n  District | Area sown (thousand ha) | Harvest (thousand t) | Yield (t per ha)\n  North | 24 | 120 | 5.0\n  East | 30 | 135 | 4.5\n  South | 18 | 99 | 5.5\n  West | 16 | 80 | 5.0\n  Central | 14 | 77 | 5.5\n"
        << "table: |\n  District | Area sown (thousand ha) | Harvest (thousand t) | Yield (t per ha)\n"
        << "[question 9]";
    QTest::newRow("image missing") << "papers/paper-01.txt"
                                   << "zelk-triangle.png"
                                   << "zelk-missing.png"
                                   << "zelk-missing.png";
    // "#" separates the parts of a stored passage, so one inside a title would shift all the parts
    // after it.
    QTest::newRow("separator inside a tab") << "papers/paper-01.txt"
                                            << "tab2: Visitor figures"
                                            << "tab2: Visitor #figures"
                                            << "[passage ir-museum]";
    QTest::newRow("unknown field") << "papers/paper-01.txt"
                                   << "optcol: Value\nA: 9"
                                   << "optcol: Value\nG: 9"
                                   << "\"G\"";
    // The line lacks its colon. Messages give the file name and line number, so ":5:" says that
    // the fifth line is meant.
    QTest::newRow("not a field") << "papers/paper-01.txt"
                                 << "name: ZELK Mock Test 01"
                                 << "name ZELK Mock Test 01"
                                 << ":5:";
    QTest::newRow("practice gap") << "practice/reading-01.txt"
                                  << "[question 5]"
                                  << "[question 6]"
                                  << "expected question 5";
    QTest::newRow("practice kind of another section") << "practice/math-01.txt"
                                                      << "kind: Math _NoCalculator"
                                                      << "kind: Reading"
                                                      << "[set]";
    QTest::newRow("word without meaning") << "words/dictionary.txt"
                                          << "abate | v. 减轻；减弱"
                                          << "abate"
                                          << "abate";
    // Turns another entry into a second "abate"; the meaning differs, so the word alone decides
    // what counts as listed twice.
    QTest::newRow("word listed twice") << "words/dictionary.txt"
                                       << "bolster | v. 支持；加强"
                                       << "abate | v. 支持；加强"
                                       << "listed twice";
}

void tst_bankbuilder::malformedSourcesAreRefused()
{
    QFETCH(QString, file);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, expected);

    // The change is made to a copy, so the source tree stays as it is for the following rows and
    // tests.
    const QString data = env->makeFolder(QStringLiteral("broken-data"));
    QVERIFY(copyFolder(sourceDataFolder(), data));
    QFile source(data + QLatin1Char('/') + file);
    QVERIFY(source.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(source.readAll());
    source.close();
    QCOMPARE(text.count(from), 1); // the case still hits what it means to break
    text.replace(from, to);
    // The file is written again as a whole; Truncate removes the old end when the replacement is
    // shorter than the original text.
    QVERIFY(source.open(QIODevice::WriteOnly | QIODevice::Truncate));
    source.write(text.toUtf8());
    source.close();

    QuestionBankBuilder builder;
    QVERIFY(!builder.load(data));
    const QString message = builder.errorString();
    // The message must name both the file and the entry or reason, so that the place can be found
    // among many sources.
    QVERIFY2(message.contains(QFileInfo(file).fileName()), qPrintable(message));
    QVERIFY2(message.contains(expected), qPrintable(message));

    // The tool refuses the same sources and leaves the bank that is there.
    if (!QFileInfo::exists(builderProgram()))
        QSKIP("zelk-bankbuilder is not built");
    const QString bank = QuestionBankBuilder::databasePath(m_install);
    // The install folder already holds a good bank. The tool must stop with an error before it
    // replaces it, which the equal hash at the end confirms.
    const QByteArray before = fileHash(bank);
    QProcess tool;
    tool.start(builderProgram(), {QStringLiteral("--data"), data, QStringLiteral("--out"), m_install});
    QVERIFY(tool.waitForFinished(60000));
    QVERIFY(tool.exitCode() != 0);
    QVERIFY(tool.readAllStandardError().contains(QFileInfo(file).fileName().toUtf8()));
    QCOMPARE(fileHash(bank), before);
}

void tst_bankbuilder::toolKeepsThePassPhraseAcrossRebuilds()
{
    if (!QFileInfo::exists(builderProgram()))
        QSKIP("zelk-bankbuilder is not built");
    // A first run on a machine without a pass phrase creates one.
    QSettings settings(QStringLiteral("zelk"), QStringLiteral("zelk"));
    settings.remove(PassPhrase::settingKey());
    // Writes the removal to storage before the tool starts; as a separate process it sees the
    // stored settings and not this object's pending changes.
    settings.sync();
    const QString install = env->makeFolder(QStringLiteral("tool-install"));
    // Counts a run as successful only if it ended in time, did not crash and returned 0. Both runs
    // use the same install folder, so the second one rebuilds an existing bank.
    auto run = [&]() {
        QProcess tool;
        tool.start(builderProgram(),
                   {QStringLiteral("--data"), sourceDataFolder(), QStringLiteral("--out"), install});
        return tool.waitForFinished(120000) && tool.exitStatus() == QProcess::NormalExit
               && tool.exitCode() == 0;
    };
    QVERIFY(run());
    bool ok = false;
    const QString phrase = PassPhrase::read(&ok);
    QVERIFY(ok);
    QVERIFY(PassPhrase::isWellFormed(phrase));

    // The candidate's records are a copy of the bank, encrypted with the same phrase.
    const QString record = env->makeFolder(QStringLiteral("records")) + QStringLiteral("/ZELK.db");
    // Copied between the two runs, so it is still encrypted with the phrase of the first. If the
    // second run made a new phrase, this copy could no longer be opened with the stored one.
    QVERIFY(QFile::copy(QuestionBankBuilder::databasePath(install), record));

    QVERIFY(run());
    QCOMPARE(PassPhrase::read(), phrase);
    for (const QString &path : {QuestionBankBuilder::databasePath(install), record}) {
        {
            // Handle and query both belong to this block. They must be gone before the connection
            // is removed, and the name "check" is then free for the second file.
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("SQLITECIPHER"), QStringLiteral("check"));
            db.setDatabaseName(path);
            db.setPassword(phrase);
            QVERIFY2(db.open(), qPrintable(path));
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("select count(*) from TestContext")) && q.next());
            QVERIFY(q.value(0).toInt() >= 80 * kDemoPapers);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
    }
    // Puts back the phrase of the test environment, replacing the one the tool created, since the
    // banks of the other tests are written with it.
    PassPhrase::store(env->passPhrase());
}

void tst_bankbuilder::toolWithoutCryptoLibraryFailsAndKeepsTheBank_data()
{
    QTest::addColumn<QString>("kind");
    // One row for each kind of broken library the helper offers, so a new kind is tested without a
    // change here.
    for (const QString &kind : brokenCryptoKinds())
        QTest::newRow(qPrintable(kind)) << kind;
}

// The tool opens the bank through the program's driver: a broken libcrypto
// is an error it reports, not the end of the process.
void tst_bankbuilder::toolWithoutCryptoLibraryFailsAndKeepsTheBank()
{
    QFETCH(QString, kind);
    if (!QFileInfo::exists(builderProgram()))
        QSKIP("zelk-bankbuilder is not built");
    // An empty path means that the broken library could not be provided. That is a failure and not
    // a skip, because the run would otherwise use the working library.
    const QString libraries = brokenCryptoFolder(kind, env->makeFolder(QStringLiteral("libraries")));
    QVERIFY2(!libraries.isEmpty(), "the broken library is not built");
    const QString bank = QuestionBankBuilder::databasePath(m_install);
    const QByteArray before = fileHash(bank);

    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Changes the library search for the child process alone; this process keeps its own libcrypto
    // and the open bank.
    putLibraryFolderFirst(environment, libraries);
    tool.setProcessEnvironment(environment);
    tool.start(builderProgram(),
               {QStringLiteral("--data"), sourceDataFolder(), QStringLiteral("--out"), m_install});
    QVERIFY(tool.waitForFinished(60000));
    const QString errors = QString::fromUtf8(tool.readAllStandardError());
    // A crash would give CrashExit. Together with exit code 1 this shows that the tool noticed the
    // problem and ended by itself.
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), 1);
    QVERIFY2(errors.contains(CryptoOnDemand::libraryName()), qPrintable(errors));
    QVERIFY2(errors.contains(CryptoOnDemand::packageName()), qPrintable(errors));
    QCOMPARE(fileHash(bank), before);
    // A failed run must not leave its partly built file beside the bank.
    QVERIFY(!QFileInfo::exists(bank + QStringLiteral(".building")));
}

void tst_bankbuilder::scaleBankHasTheRequestedPapers()
{
    QuestionBankBuilder builder;
    // Both settings are made before load(), whose result already contains the 100 papers, as the
    // next checks show.
    builder.setPaperCount(100);
    builder.setScaleCopies(3);
    QVERIFY2(builder.load(sourceDataFolder()), qPrintable(builder.errorString()));
    QCOMPARE(builder.content().papers.size(), 100);
    // Generated questions of copied papers differ from their originals.
    const int sources =
        QDir(sourceDataFolder() + QStringLiteral("/papers")).entryList({QStringLiteral("*.txt")}).size();
    // Keeps the index in the following comparison in range: papers.at(sources) is the first paper
    // after the originals, and it exists only if there are fewer than 100 source papers.
    QVERIFY(sources < 100);
    // Index 20 is question 21, inside the math range from 14 to 44. Paper 0 is compared with its
    // first copy there.
    QVERIFY(builder.content().papers.at(0).questions.at(20).question
            != builder.content().papers.at(sources).questions.at(20).question);
    const QString install = env->makeFolder(QStringLiteral("scale"));
    QVERIFY2(builder.write(install, env->passPhrase(), QDate(2027, 3, 20)),
             qPrintable(builder.errorString()));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("SQLITECIPHER"), QStringLiteral("scale"));
        db.setDatabaseName(QuestionBankBuilder::databasePath(install));
        db.setPassword(env->passPhrase());
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(
            q.exec(QStringLiteral("select count(*), max(AnswerId), count(distinct TestId) from TestContext"))
            && q.next());
        // 100 papers of 80 questions make 8000. With the highest AnswerId also at 8000, the
        // numbering runs on across the papers and does not start again in each.
        QCOMPARE(q.value(0).toInt(), 8000);
        QCOMPARE(q.value(1).toInt(), 8000);
        QCOMPARE(q.value(2).toInt(), 100);
        QVERIFY(q.exec(QStringLiteral("select count(*) from Practice_R")) && q.next());
        // The expression comes out as readingSets.size(), so the table must hold one row for each
        // reading set of the loaded content.
        QCOMPARE(q.value(0).toInt(), 3 * builder.content().readingSets.size() / 3);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("scale"));
}

void tst_bankbuilder::readerKeepsBlocksAndSkipsComments()
{
    BankSourceReader reader;
    // Covers the finer points of the format: a comment line, a block opened by "|", an empty line
    // inside and after a block, "//" within a block, and an entry with CRLF line ends whose value
    // contains a second colon.
    const QString text = QStringLiteral("// heading comment\n"
                                        "[question 3]\n"
                                        "type: PS\n"
                                        "question: |\n"
                                        "  <p>first line</p>\n"
                                        "\n"
                                        "    indented // not a comment\n"
                                        "\n"
                                        "answer: B@D\n"
                                        "[passage p-1]\r\n"
                                        "text: x: y\r\n");
    QVERIFY2(reader.readText(text, QStringLiteral("mem.txt")), qPrintable(reader.errorString()));
    QCOMPARE(reader.entries().size(), 2);
    const BankSourceEntry &q = reader.entries().at(0);
    QCOMPARE(q.type, QStringLiteral("question"));
    QCOMPARE(q.argument, QStringLiteral("3"));
    // The block loses the indentation of its first line, here two blanks, so the line with four
    // keeps two. The empty line in the middle stays, the one at the end is dropped, and "//"
    // inside the text is no comment.
    QCOMPARE(q.value(QStringLiteral("question")),
             QStringLiteral("<p>first line</p>\n\n  indented // not a comment"));
    QCOMPARE(q.value(QStringLiteral("answer")), QStringLiteral("B@D"));
    QCOMPARE(q.lineOf(QStringLiteral("answer")), 9);
    QCOMPARE(reader.entries().at(1).argument, QStringLiteral("p-1"));
    // The first colon ends the field name and the rest belongs to the value; the carriage return
    // is not part of it.
    QCOMPARE(reader.entries().at(1).value(QStringLiteral("text")), QStringLiteral("x: y"));
}

void tst_bankbuilder::readerRejectsBrokenLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("field before entry") << "type: PS\n"
                                        << "mem.txt:1:";
    QTest::newRow("duplicate field") << "[question 1]\ntype: PS\ntype: DS\n"
                                     << "mem.txt:3:";
    QTest::newRow("stray indented text") << "[question 1]\n  hello\n"
                                         << "mem.txt:2:";
    QTest::newRow("no colon") << "[question 1]\ntype PS\n"
                              << "mem.txt:2:";
    QTest::newRow("empty block") << "[question 1]\nquestion: |\n\nanswer: A\n"
                                 << "mem.txt:2:";
    QTest::newRow("broken header") << "[question 1\n"
                                   << "mem.txt:1:";
}

void tst_bankbuilder::readerRejectsBrokenLines()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    BankSourceReader reader;
    QVERIFY(!reader.readText(text, QStringLiteral("mem.txt")));
    QVERIFY2(reader.errorString().startsWith(expected), qPrintable(reader.errorString()));
}

// Two generators with seed 7 must give the same questions, while one with seed 8 must differ at
// least once. All three are asked for the same styles in the same order, since the sequence
// depends on the calls made so far.
void tst_bankbuilder::generatorRepeatsForASeedAndSpreadsAnswers()
{
    MathQuestionGenerator first(7), second(7), other(8);
    QSet<QString> letters;
    bool differs = false;
    for (int i = 0; i < 60; ++i) {
        // Every third question is DS, so 60 rounds give 40 PS and 20 DS.
        const QString style = i % 3 == 2 ? QStringLiteral("DS") : QStringLiteral("PS");
        const GeneratedMathQuestion a = first.next(style);
        const GeneratedMathQuestion b = second.next(style);
        const GeneratedMathQuestion c = other.next(style);
        QCOMPARE(a.question, b.question);
        QCOMPARE(a.options, b.options);
        QCOMPARE(a.trueAnswer, b.trueAnswer);
        differs = differs || a.question != c.question;
        QCOMPARE(a.options.size(), 5);
        // A set drops duplicates, so five entries mean five different options.
        QCOMPARE(QSet<QString>(a.options.begin(), a.options.end()).size(), 5); // no option twice
        // The solution names the letter in its text, so the letter there has to agree with the
        // stored answer wherever the options end up.
        QVERIFY2(a.solution.contains(QStringLiteral("The answer is %1.").arg(a.trueAnswer)),
                 qPrintable(a.solution));
        letters.insert(a.trueAnswer);
    }
    QVERIFY(differs);
    // All five letters must turn up as the right answer within the 60 questions, so no position is
    // left out.
    QCOMPARE(letters.size(), 5);

    MathQuestionGenerator fill(3);
    for (int i = 0; i < 8; ++i) {
        const GeneratedMathQuestion q = fill.next(QStringLiteral("FI"));
        QVERIFY(q.options.isEmpty());
        // Fill-in answers may have alternatives separated by "@". A ";" is not allowed, as it
        // divides the parts of composite answers.
        for (const QString &alt : q.trueAnswer.split(QLatin1Char('@')))
            QVERIFY2(!alt.isEmpty() && !alt.contains(QLatin1Char(';')), qPrintable(q.trueAnswer));
    }
}

// The application object made here must exist before initTestCase() opens a database, because Qt
// loads SQL driver plugins through it.
QTEST_MAIN(tst_bankbuilder)
#include "tst_bankbuilder.moc"
