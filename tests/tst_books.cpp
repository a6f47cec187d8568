/*
 * Runs the wrong-answer and collection books, for mock papers and for practice sets, mostly
 * through their real screens over a freshly built record file. Helpers write marks into the file,
 * a book opened afterwards reads them, and row or Clear buttons then lead to a runner, a cancelled
 * mark or an emptied book. Results are checked on the table, in the process-wide ExamSession
 * fields and in the stored columns, read back through a separate builder. Marks must be written
 * before the book opens, and dialog answers queued before the click that raises the dialog. Some
 * tests let another holder take the record file, to cover reads and writes that fail.
 */
#include "books/mockcollectionbook.h"
#include "books/mockwrongbook.h"
#include "books/practicecollectionbook.h"
#include "books/practicewrongbook.h"
#include "mocktest/examrunner.h"
#include "practice/practicerunner.h"
#include "results/mockanalysisviewer.h"
#include "results/practiceanalysisviewer.h"
#include "store/appconfig.h"
#include "store/bookstore.h"
#include "store/examsession.h"
#include "store/listedtext.h"
#include "store/recorddatabase.h"
#include "store/sectionorder.h"
#include "ui/messagebox.h"
#include "ui/uistate.h"

#include "support/debugcapture.h"
#include "support/dialogdriver.h"
#include "support/fixturebuilder.h"
#include "support/listviewdriver.h"
#include "support/processrecords.h"
#include "support/recordfileholder.h"
#include "support/heldrecordfile.h"
#include "support/screentesthelpers.h"
#include "support/testenvironment.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

namespace {

// Accepts null, so a QPointer whose book has been deleted yields a null table here instead of a
// call through a null pointer.
ListTableView *tableOf(BookScreen *book)
{
    return book ? book->table() : nullptr;
}

// Reads the table itself and not entries(), so a test can check what the candidate sees apart from
// what the book holds.
QStringList column(BookScreen *book, int c)
{
    return columnTexts(tableOf(book), c);
}

// The row of a book that shows this question, -1 when none.
int rowOf(const BookScreen *book, int answerId)
{
    // Callers use this index as a table row, so entries() and the table rows must stay in the same
    // order, also after a row is cancelled.
    for (int r = 0; r < book->entries().size(); ++r) {
        if (book->entries().at(r).answerId == answerId)
            return r;
    }
    return -1;
}

// The ctb classes are the wrong-answer books and the scb classes the collection books. The book
// gets no parent, so it lives until a View replaces it or closeEveryScreen() ends it.
BookScreen *newBook(bool practiceBook, bool wrongBook)
{
    // The arms of ?: need a common type and the two book classes are different pointer types, so
    // one arm is cast to BookScreen and the other then converts to it.
    if (practiceBook)
        return wrongBook ? static_cast<BookScreen *>(new practice_ctb(nullptr)) : new practice_scb(nullptr);
    return wrongBook ? static_cast<BookScreen *>(new test_ctb(nullptr)) : new test_scb(nullptr);
}

// Marks questions of both papers (or of the math set) for the book, and
// opens it.
QPointer<BookScreen> openMarkedBook(bool practiceBook, bool wrongBook, const FixtureBuilder::Paper &a,
                                    const FixtureBuilder::Paper &b, const FixtureBuilder::PracticeSet &math)
{
    // A wrong count alone does not list a question: the stored answer must also miss the true one,
    // hence the text "not it". The collect mark has to be exactly this text, as the rows of
    // listing_data() show.
    const QVariantMap marked = wrongBook
                                   ? QVariantMap{{QStringLiteral("Wrong"), QStringLiteral("1")},
                                                 {QStringLiteral("PersonalAnswer"), QStringLiteral("not it")}}
                                   : QVariantMap{{QStringLiteral("Collect"), QStringLiteral("收藏")}};
    {
        // The block ends the builder, and with it its hold on the record file, before the book
        // opens and reads.
        FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
        // Marks math questions 1, 3 and 5, or questions 10, 30 and 50 of paper A with 1, 3 and 5
        // of paper B. A practice book therefore shows three rows and a mock book six, paper A's
        // first.
        for (int q : {1, 3, 5}) {
            if (practiceBook) {
                bank.setPracticeQuestion(FixtureBuilder::Practice::Math, math.answerIds[q], marked);
            } else {
                bank.setQuestion(a.answerIds[q * 10], marked);
                bank.setQuestion(b.answerIds[q], marked);
            }
        }
    }
    // A practice book chooses its table by the section, so this has to be set before the book is
    // built; "Math" leads to the set marked above.
    ExamSession::section = QStringLiteral("Math");
    // The QPointer turns null when the screen is deleted, which is how callers notice that a View
    // has closed the book.
    QPointer<BookScreen> book = newBook(practiceBook, wrongBook);
    book->show();
    return book;
}

} // namespace

// QtTest calls the private slots: initTestCase() once, then init() and cleanup() around each test
// and each of its data rows. Every row thus starts from the same unmarked papers and sets, and no
// test may count on marks left by another.
class tst_books : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listing_data();
    void listing();
    void rowsInStoredOrder();
    void rowTexts();
    void practiceSections_data();
    void practiceSections();
    void viewOpensRunnerAtPosition_data();
    void viewOpensRunnerAtPosition();
    void endReturnsToBook();
    void practiceView();
    void longSetNameListedByItsStart_data();
    void longSetNameListedByItsStart();
    void cancelThenClearAll();
    void buttonsFollowTheirRowAfterCancel();
    void declinedClearChangesNothing_data();
    void declinedClearChangesNothing();
    void clearAllIsAllOrNothing();
    void clearEmptyBookStillAsks();
    void bookTakenAfterFirstReadListedWhole_data();
    void bookTakenAfterFirstReadListedWhole();
    void heldViewOpensNothing_data();
    void heldViewOpensNothing();
    void heldBookClearsNothing_data();
    void heldBookClearsNothing();
    void clearedMarksAreEmptyTexts_data();
    void clearedMarksAreEmptyTexts();

private:
    bool setQuestion(int answerId, const QVariantMap &columns);
    QString columnOf(const QString &table, int answerId, const QString &column);

    // Built once in initTestCase() and kept for the whole run, unlike the papers and sets below,
    // which init() builds again for each test row.
    std::unique_ptr<TestEnvironment> environment;
    FixtureBuilder::Paper paperA; // kind "2", built-in orders
    FixtureBuilder::Paper paperB; // kind "1", its own 243-number orders
    FixtureBuilder::Paper paperC; // kind "9"
    // In papers and sets alike, answerIds is indexed by question number: answerIds[3] is the
    // stored id of question 3.
    FixtureBuilder::PracticeSet readingSet;
    FixtureBuilder::PracticeSet mathSet;
    // The default orders with the first one partly reversed; written into paper B, so that a
    // position taken from the defaults differs from one taken from the paper.
    SectionOrders redone;
};

void tst_books::initTestCase()
{
    // Registers the compiled-in resources explicitly, which Qt requires when they are linked from
    // a static library. The macro must be used outside any namespace.
    Q_INIT_RESOURCE(resources);
    environment = std::make_unique<TestEnvironment>();
    QVERIFY(environment->isValid());
    useScreenTestSettings(*environment);
    redone = defaultSectionOrders;
    // Reverses entries 2 to 80 of the first order and leaves entries 0 and 1 alone. Position p in
    // that range then holds question 82 - p, so question 2 sits at position 80 and question 80 at
    // position 2.
    std::reverse(redone[0].begin() + 2, redone[0].begin() + 81);
}

void tst_books::init()
{
    // Process-wide state is reset and the old file removed before the builder makes a new one, so
    // marks, triggers and renamed papers of the previous row are gone.
    resetProcessRecords();
    QFile::remove(AppConfig::recordDbPath);
    FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
    QVERIFY2(bank.ok(), qPrintable(bank.error()));
    FixtureBuilder::PaperOptions a;
    a.testKind = QStringLiteral("2");
    paperA = bank.addPaper(QStringLiteral("Paper A"), a);
    FixtureBuilder::PaperOptions b;
    // The orders are stored as text with a stray comma at the end, so a reader that insists on
    // exactly 243 fields would fail on this paper.
    b.choice = formatSectionOrders(redone) + QStringLiteral(",");
    paperB = bank.addPaper(QStringLiteral("Paper B"), b);
    FixtureBuilder::PaperOptions c;
    // Kind "9" belongs to no known order; viewOpensRunnerAtPosition() uses it to show that the
    // session's order and position are then left as they were.
    c.testKind = QStringLiteral("9");
    paperC = bank.addPaper(QStringLiteral("Paper C"), c);
    readingSet = bank.addPracticeSet(FixtureBuilder::Practice::Reading, QStringLiteral("Reading set"));
    mathSet = bank.addPracticeSet(FixtureBuilder::Practice::Math, QStringLiteral("Math set"));
    // One check covers all the additions above, since none of their results is tested on its own.
    QVERIFY(bank.ok());
    // Closed here so that the test body starts with no builder connection open on the file.
    bank.close();
    // These are static and survive from test to test. An old section would choose the wrong
    // practice table, and an old message box result could pass for an answer.
    ExamSession::section.clear();
    ExamSession::listOrigin.clear();
    ExamSession::position = 1;
    UiState::messageBoxResult.clear();
}

// QtTest calls this even after a failed check has left the test early, so a screen still open
// cannot be counted by the next test's openScreens() or found by its openScreen().
void tst_books::cleanup()
{
    closeEveryScreen();
}

// Opens and closes its own builder on each call, so a test can use it between screen actions. The
// result must be checked by the caller, as a failed write would leave the question unmarked.
bool tst_books::setQuestion(int answerId, const QVariantMap &columns)
{
    FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
    return bank.setQuestion(answerId, columns);
}

// Reads the stored value through a builder of its own and not through the program's connection or
// the book's entries. NULL and an empty text both compare equal to QString() here;
// clearedMarksAreEmptyTexts() is the test that tells them apart.
QString tst_books::columnOf(const QString &table, int answerId, const QString &column)
{
    FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
    // Table and column names cannot be bound as SQL parameters, so they are put into the text;
    // only the id is bound.
    return bank.scalar(QStringLiteral("select %1 from %2 where AnswerId = ?").arg(column, table), {answerId})
        .toString();
}

void tst_books::listing_data()
{
    // The first four columns are the stored texts of one question, the last two say which books
    // must list it. Both books are judged from the same row, so a mark for one must not leak into
    // the other.
    QTest::addColumn<QString>("wrong");
    QTest::addColumn<QString>("collect");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("trueAnswer");
    QTest::addColumn<bool>("inWrongBook");
    QTest::addColumn<bool>("inCollectBook");

    QTest::newRow("wrong once, still wrong") << "1"
                                             << ""
                                             << "B"
                                             << "A" << true << false;
    // The count stays at 2, yet the latest answer is right, so the answer and not the count takes
    // the question out of the book.
    QTest::newRow("wrong, then right") << "2"
                                       << ""
                                       << "A"
                                       << "A" << false << false;
    // The true answer may hold several accepted forms separated by @. Here "0.25@1/4" accepts 0.25
    // or 1/4, and matching either one keeps the question out.
    QTest::newRow("accepted alternative") << "1"
                                          << ""
                                          << "1/4"
                                          << "0.25@1/4" << false << false;
    QTest::newRow("other alternative") << "1"
                                       << ""
                                       << "0.25"
                                       << "0.25@1/4" << false << false;
    // Whole answers are compared: "1" occurs within "10" but is still wrong, so a substring search
    // would fail this row.
    QTest::newRow("part of a longer answer") << "1"
                                             << ""
                                             << "1"
                                             << "10" << true << false;
    // Same rule for answers with several parts: "Y;N" is the beginning of "Y;N;Y" and still does
    // not match it.
    QTest::newRow("partial yes/no answer") << "1"
                                           << ""
                                           << "Y;N"
                                           << "Y;N;Y" << true << false;
    QTest::newRow("letter case differs") << "1"
                                         << ""
                                         << "a"
                                         << "A" << true << false;
    QTest::newRow("no answer") << "3"
                               << ""
                               << ""
                               << "A" << true << false;
    // The reverse of the second row: the answer is wrong, but without a count the question is not
    // listed.
    QTest::newRow("no wrong count") << ""
                                    << ""
                                    << "B"
                                    << "A" << false << false;
    QTest::newRow("collected") << ""
                               << "收藏"
                               << ""
                               << "A" << false << true;
    QTest::newRow("collected and wrong") << "1"
                                         << "收藏"
                                         << "C"
                                         << "A" << true << true;
    // The mark is neither trimmed nor matched by its beginning; this row and the next one are near
    // misses that the collection book leaves out.
    QTest::newRow("collect mark with blanks") << ""
                                              << " 收藏 "
                                              << ""
                                              << "A" << false << false;
    QTest::newRow("other collect text") << ""
                                        << "收藏了"
                                        << ""
                                        << "A" << false << false;
    // Texts not stored (NULL) read as empty.
    QTest::newRow("wrong count not stored") << QString() << ""
                                            << "B"
                                            << "A" << false << false;
    // A NULL answer behaves like the empty one in "no answer": it matches no true answer, so the
    // counted question is listed.
    QTest::newRow("answer not stored") << "1"
                                       << "" << QString() << "A" << true << false;
    // With no true answer stored, "A" has nothing to match, so the question stays in the book.
    QTest::newRow("true answer not stored") << "1"
                                            << ""
                                            << "A" << QString() << true << false;
    QTest::newRow("collect mark not stored") << "" << QString() << ""
                                             << "A" << false << false;
    // The accepted forms are A, B and C. The answer "A@B" is none of them, although the stored
    // list begins with it.
    QTest::newRow("separator in answer and list") << "1"
                                                  << ""
                                                  << "A@B"
                                                  << "A@B@C" << true << false;
    QTest::newRow("last of three alternatives") << "1"
                                                << ""
                                                << "C"
                                                << "A@B@C" << false << false;
}

void tst_books::listing()
{
    QFETCH(QString, wrong);
    QFETCH(QString, collect);
    QFETCH(QString, answer);
    QFETCH(QString, trueAnswer);
    QFETCH(bool, inWrongBook);
    QFETCH(bool, inCollectBook);

    // The rule is tried first on plain texts, then through the store's query and last on a screen,
    // so a failure shows at which level it arises.
    QCOMPARE(isListedInBook(BookKind::Wrong, wrong, collect, answer, trueAnswer), inWrongBook);
    QCOMPARE(isListedInBook(BookKind::Collect, wrong, collect, answer, trueAnswer), inCollectBook);

    // The same row in a paper and in a practice set, among rows of other
    // papers and sets that no book lists (a null text is stored as NULL).
    auto bound = [](const QString &text) { return text.isNull() ? QVariant() : QVariant(text); };
    // All four columns are written, so the row does not depend on the values the builder gives a
    // new question.
    const QVariantMap columns{{QStringLiteral("Wrong"), bound(wrong)},
                              {QStringLiteral("Collect"), bound(collect)},
                              {QStringLiteral("PersonalAnswer"), bound(answer)},
                              {QStringLiteral("TrueAnswer"), bound(trueAnswer)}};
    QVERIFY(setQuestion(paperB.answerIds[30], columns));
    {
        FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
        QVERIFY(bank.setPracticeQuestion(FixtureBuilder::Practice::Math, mathSet.answerIds[2], columns));
    }
    connectRecordDatabase();
    // Only one question was marked in each table, so the book holds that question or nothing, and
    // its id proves which row was found.
    for (QuestionTable table : {QuestionTable::Mock, QuestionTable::PracticeMath}) {
        const int expectedId = table == QuestionTable::Mock ? paperB.answerIds[30] : mathSet.answerIds[2];
        for (BookKind kind : {BookKind::Wrong, BookKind::Collect}) {
            const QVector<BookEntry> entries = BookStore::listBook(table, kind).value;
            const bool expected = kind == BookKind::Wrong ? inWrongBook : inCollectBook;
            QCOMPARE(entries.size(), expected ? 1 : 0);
            if (expected)
                QCOMPARE(entries.first().answerId, expectedId);
        }
        // The reading table was left unmarked, so a row here would mean that the math marks were
        // read for the wrong table.
        QVERIFY(BookStore::listBook(QuestionTable::PracticeReading, BookKind::Wrong)->isEmpty());
    }
    // The store's connection is closed before the screen is built, so the book opens the record
    // file for itself.
    closeRecordDatabase();

    // The screen shows what the store lists.
    auto *book = new test_ctb(nullptr);
    book->show();
    QCOMPARE(rowCountOf(tableOf(book)), inWrongBook ? 1 : 0);
}

// Rows come in stored order, the order of the rows that the book's rule
// takes from a pass over the whole table, whatever order its index keeps.
void tst_books::rowsInStoredOrder()
{
    {
        // Stored last question first.
        FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
        // With questions stored from 80 down to 1, stored order and question order disagree, so a
        // list sorted by number or id cannot pass by chance.
        FixtureBuilder::PaperOptions reversed;
        for (int q = 80; q >= 1; --q)
            reversed.storedOrder << q;
        const FixtureBuilder::Paper d = bank.addPaper(QStringLiteral("Paper D"), reversed);
        const QString wrong = QStringLiteral("Wrong"), collect = QStringLiteral("Collect"),
                      answer = QStringLiteral("PersonalAnswer"), truth = QStringLiteral("TrueAnswer"),
                      mark = QStringLiteral("收藏");
        // Traced through the rule, the wrong book takes paper A 70, paper B 44 and paper D 60, 5
        // and 2; the collection book takes paper A 70, paper C 1 and paper D 60 and 5.
        QVERIFY(bank.setQuestion(d.answerIds[5], {{wrong, "1"}, {collect, mark}, {answer, "B"}}));
        QVERIFY(bank.setQuestion(d.answerIds[60], {{wrong, "2"}, {collect, mark}}));
        // Counted wrong once, but the answer "A" is among the accepted "B@A", so this question
        // must be missing from both books.
        QVERIFY(bank.setQuestion(d.answerIds[61], {{wrong, "1"}, {answer, "A"}, {truth, "B@A"}}));
        // The count "10" is a text of two digits, and the answer "1" is only part of the truth
        // "10"; the question is listed.
        QVERIFY(bank.setQuestion(d.answerIds[2], {{wrong, "10"}, {answer, "1"}, {truth, "10"}}));
        QVERIFY(bank.setQuestion(paperA.answerIds[70], {{wrong, "3"}, {collect, mark}}));
        QVERIFY(bank.setQuestion(paperC.answerIds[1], {{collect, mark}}));
        QVERIFY(bank.setQuestion(paperB.answerIds[44], {{wrong, "1"}, {answer, ""}}));
        QVERIFY(bank.ok());
    }
    connectRecordDatabase();
    QVERIFY(openRecordDatabase());
    for (BookKind kind : {BookKind::Wrong, BookKind::Collect}) {
        // The expected list is made without the store's query: a full pass in rowid order,
        // filtered by isListedInBook(). It keeps the store's SQL and the rule in step.
        QVector<int> expected;
        QSqlQuery query(AppConfig::database);
        QVERIFY(query.exec(QStringLiteral("select AnswerId, Wrong, Collect, PersonalAnswer, TrueAnswer "
                                          "from TestContext order by rowid")));
        while (query.next()) {
            if (isListedInBook(kind, query.value(1).toString(), query.value(2).toString(),
                               query.value(3).toString(), query.value(4).toString()))
                expected << query.value(0).toInt();
        }
        // Ends the statement, so no read of this test is still open while the store runs its own
        // query on the same connection.
        query.finish();
        QVector<int> listed;
        for (const BookEntry &entry : BookStore::listBook(QuestionTable::Mock, kind).value)
            listed << entry.answerId;
        // The fixed sizes guard against both lists being empty or short in the same way, which the
        // comparison alone would accept.
        QCOMPARE(listed.size(), kind == BookKind::Wrong ? 5 : 4);
        QCOMPARE(listed, expected);
    }
    closeRecordDatabase();
}

void tst_books::rowTexts()
{
    // Paper B is marked before paper A, yet paper A's row comes first below: the order of marking
    // plays no part.
    QVERIFY(setQuestion(paperB.answerIds[7], {{QStringLiteral("Wrong"), QStringLiteral("2")}}));
    QVERIFY(setQuestion(paperA.answerIds[50], {{QStringLiteral("Wrong"), QStringLiteral("1")}}));
    auto *book = new test_ctb(nullptr);
    book->show();
    // Opening the book records it as the place to return to; endReturnsToBook() relies on that for
    // the collection book.
    QCOMPARE(ExamSession::listOrigin, QStringLiteral("test_Ctb"));
    // Stored order: paper A's rows were stored first.
    QCOMPARE(column(book, 0), (QStringList{"1", "2"}));
    QCOMPARE(column(book, 1),
             (QStringList{QStringLiteral("Paper A  第50题"), QStringLiteral("Paper B  第7题")}));
    QCOMPARE(column(book, 2), (QStringList{"Reading", "IR"}));
    // The wrong book shows the count in column 3 and its View button in column 4. The collection
    // book has View in column 3 and Cancel in column 4, so column numbers cannot be shared between
    // the two.
    QCOMPARE(column(book, 3), (QStringList{"1", "2"}));
    QCOMPARE(tableOf(book)->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("错误次数"));
    QCOMPARE(cellPicture(tableOf(book), 0, 4), QStringLiteral(":/image/djck.png"));
    QCOMPARE(bookRowTitle(QStringLiteral("Paper"), 7), QStringLiteral("Paper  第7题"));
    // Saves a picture of the book only when this variable names a folder; a normal run skips it.
    const QString folder = qEnvironmentVariable("ZELK_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        QVERIFY(book->grab().save(folder + QStringLiteral("/wrong-book.png")));
}

void tst_books::practiceSections_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<int>("rows");
    QTest::newRow("Reading") << "Reading" << 1;
    // Plain Math and both calculator sections read the same math table, so each shows the same two
    // marked questions.
    QTest::newRow("Math") << "Math" << 2;
    QTest::newRow("Math without calculator") << "Math _NoCalculator" << 2;
    QTest::newRow("Math with calculator") << "Math _Calculator" << 2;
    // A section without marks and an unknown one both give an empty book, not the rows of another
    // section.
    QTest::newRow("Writing") << "Writing and Language" << 0;
    QTest::newRow("unknown section") << "Quant" << 0;
}

void tst_books::practiceSections()
{
    QFETCH(QString, section);
    QFETCH(int, rows);
    {
        FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
        const QVariantMap collected{{QStringLiteral("Collect"), QStringLiteral("收藏")}};
        QVERIFY(
            bank.setPracticeQuestion(FixtureBuilder::Practice::Reading, readingSet.answerIds[3], collected));
        QVERIFY(bank.setPracticeQuestion(FixtureBuilder::Practice::Math, mathSet.answerIds[1], collected));
        QVERIFY(bank.setPracticeQuestion(FixtureBuilder::Practice::Math, mathSet.answerIds[4], collected));
    }
    // A mark in a mock paper, which no practice section may show.
    QVERIFY(setQuestion(paperA.answerIds[3], {{QStringLiteral("Collect"), QStringLiteral("收藏")}}));
    ExamSession::section = section;
    auto *book = new practice_scb(nullptr);
    book->show();
    QCOMPARE(ExamSession::listOrigin, QStringLiteral("practice_Scb"));
    QCOMPARE(rowCountOf(tableOf(book)), rows);
    // Only the Reading row expects a single line, so these texts and pictures are checked for that
    // section alone.
    if (rows == 1) {
        QCOMPARE(column(book, 1), QStringList{QStringLiteral("Reading set  第3题")});
        QCOMPARE(column(book, 2), QStringList{QStringLiteral("RC")}); // the type
        QCOMPARE(cellPicture(tableOf(book), 0, 3), QStringLiteral(":/image/djck.png"));
        QCOMPARE(cellPicture(tableOf(book), 0, 4), QStringLiteral(":/image/qxsc.png"));
    }
}

void tst_books::viewOpensRunnerAtPosition_data()
{
    QTest::addColumn<char>("paper");
    QTest::addColumn<int>("qNumber");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("kind");

    // The expected position is the index at which the paper's order holds the question, not the
    // question number: question 45 comes first in order 2, the essay (question 1) last.
    QTest::newRow("order 2, first verbal question") << 'A' << 45 << 1 << "2";
    QTest::newRow("order 2, the essay") << 'A' << 1 << 80 << "2";
    QTest::newRow("order 2, first IR question") << 'A' << 2 << 68 << "2";
    // Paper B's own orders (followed by a stray comma): kind 1 reversed
    // after the essay.
    QTest::newRow("own order, question 2") << 'B' << 2 << 80 << "1";
    // Reversing entries 2 to 80 puts question 80 at position 82 - 80 = 2. With the default order
    // this position would not result, so the row proves that the paper's own text was read.
    QTest::newRow("own order, question 80") << 'B' << 80 << 2 << "1";
    // A kind of no known order keeps the position the session had.
    QTest::newRow("unknown kind") << 'C' << 45 << 33 << "9";
}

void tst_books::viewOpensRunnerAtPosition()
{
    QFETCH(char, paper);
    QFETCH(int, qNumber);
    QFETCH(int, position);
    QFETCH(QString, kind);

    const FixtureBuilder::Paper &p = paper == 'A' ? paperA : paper == 'B' ? paperB : paperC;
    // The count together with an answer that cannot match puts the question into the wrong book,
    // whatever its true answer is.
    QVERIFY(
        setQuestion(p.answerIds[qNumber], {{QStringLiteral("Wrong"), QStringLiteral("1")},
                                           {QStringLiteral("PersonalAnswer"), QStringLiteral("not it")}}));
    // Values that a View must overwrite for a known kind and must leave alone for kind "9".
    // Without them, an untouched position could not be told from a computed one.
    ExamSession::position = 33;
    ExamSession::activeOrder = defaultSectionOrders[2];
    QPointer<test_ctb> book = new test_ctb(nullptr);
    book->show();
    const int row = rowOf(book, p.answerIds[qNumber]);
    QVERIFY(row >= 0);
    // The View deletes the book that owns the clicked button, so the click runs under the event
    // loop helper, and the QPointer is looked at only afterwards.
    QVERIFY(survivesInEventLoop([&] { clickRowButton(tableOf(book), row, 4); }));
    QVERIFY(book.isNull());
    QVERIFY(openScreen<test>());
    QCOMPARE(ExamSession::testId, p.testId);
    QCOMPARE(ExamSession::questionNumber, qNumber);
    QCOMPARE(ExamSession::testKind, kind);
    QCOMPARE(ExamSession::position, position);
    // Order and position are set as a pair: the entry at the position must be the question itself.
    // For kind "9" both keep their earlier values, so entry 33 of the third default order remains.
    QCOMPARE(ExamSession::activeOrder[size_t(ExamSession::position)],
             kind == QLatin1String("9") ? defaultSectionOrders[2][33] : qNumber);
    // The origin still names the book and not the runner, which is what lets the runner's end
    // button find its way back.
    QCOMPARE(ExamSession::listOrigin, QStringLiteral("test_Ctb"));
    QCOMPARE(ExamSession::browseMode, 0);
}

void tst_books::endReturnsToBook()
{
    QVERIFY(setQuestion(paperA.answerIds[50], {{QStringLiteral("Collect"), QStringLiteral("收藏")}}));
    auto *book = new test_scb(nullptr);
    book->show();
    QVERIFY(clickRowButton(tableOf(book), 0, 3));
    test *runner = openScreen<test>();
    QVERIFY(runner);
    DialogDriver driver;
    // Queued before the click, because the dialog appears while click() is still running and would
    // otherwise wait for an answer.
    driver.clickButton(QStringLiteral("YES"));
    QVERIFY(survivesInEventLoop([&] { namedButton(runner, "endButton")->click(); }));
    QVERIFY(driver.hasHandled());
    QVERIFY(openScreen<test_scb>());
    // Exactly one screen is left: the book has come back and the runner is gone, with the
    // session's paper reset to 0.
    QCOMPARE(openScreens().size(), 1);
    QCOMPARE(ExamSession::testId, 0);
}

void tst_books::practiceView()
{
    {
        FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
        // Question 4 of the math set gets a count and an answer that misses, the two things the
        // wrong book asks for.
        QVERIFY(bank.setPracticeQuestion(FixtureBuilder::Practice::Math, mathSet.answerIds[4],
                                         {{QStringLiteral("Wrong"), QStringLiteral("1")},
                                          {QStringLiteral("PersonalAnswer"), QStringLiteral("not it")}}));
    }
    ExamSession::section = QStringLiteral("Math _Calculator");
    QPointer<practice_ctb> book = new practice_ctb(nullptr);
    book->show();
    QCOMPARE(rowCountOf(tableOf(book)), 1);
    QVERIFY(survivesInEventLoop([&] { clickRowButton(tableOf(book), 0, 4); }));
    QVERIFY(book.isNull());
    QVERIFY(openScreen<practice>());
    QCOMPARE(ExamSession::testId, mathSet.testId);
    QCOMPARE(ExamSession::questionNumber, 4);
    QCOMPARE(ExamSession::testName, QStringLiteral("Math set"));
    // The runner keeps the exact section the book was opened with; it is not shortened to "Math",
    // although all math sections share one table.
    QCOMPARE(ExamSession::section, QStringLiteral("Math _Calculator"));
    QCOMPARE(ExamSession::listOrigin, QStringLiteral("practice_Ctb"));
}

// A paper's or set's name of a megabyte (an old or edited record file): each
// row of the book shows the start of it, and its rows share that start
// instead of holding a copy each; the runner still gets the whole name.
void tst_books::longSetNameListedByItsStart_data()
{
    QTest::addColumn<bool>("practiceBook");
    QTest::addColumn<bool>("wrongBook");

    QTest::newRow("mock-test wrong-answer book") << false << true;
    QTest::newRow("mock-test collection book") << false << false;
    QTest::newRow("practice wrong-answer book") << true << true;
}

void tst_books::longSetNameListedByItsStart()
{
    QFETCH(bool, practiceBook);
    QFETCH(bool, wrongBook);

    // Nine characters followed by a million copies of one character, far beyond
    // maxListedTextChars, so both the cut and the full length can be checked by size.
    const QString name = QStringLiteral("Long set ") + QString(1000000, QChar(0x4e2d));
    const QVariantMap marked = wrongBook
                                   ? QVariantMap{{QStringLiteral("Wrong"), QStringLiteral("1")},
                                                 {QStringLiteral("PersonalAnswer"), QStringLiteral("not it")}}
                                   : QVariantMap{{QStringLiteral("Collect"), QStringLiteral("收藏")}};
    {
        FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
        if (practiceBook) {
            // The sets were already built by init(), so the long name is written straight into the
            // table that holds the names of math sets.
            QVERIFY(bank.exec(QStringLiteral("update Practice_M set TestName = ? where TestId = ?"),
                              {name, mathSet.testId}));
            for (int q : {2, 4})
                QVERIFY(
                    bank.setPracticeQuestion(FixtureBuilder::Practice::Math, mathSet.answerIds[q], marked));
        } else {
            QVERIFY(bank.exec(QStringLiteral("update Test set TestName = ? where TestId = ?"),
                              {name, paperB.testId}));
            for (int q : {2, 4})
                QVERIFY(bank.setQuestion(paperB.answerIds[q], marked));
            // A row with a short name in the same book; it shows that a name within the limit is
            // listed whole.
            QVERIFY(bank.setQuestion(paperA.answerIds[9], marked));
        }
    }
    ExamSession::section = QStringLiteral("Math");
    QPointer<BookScreen> book;
    if (practiceBook)
        book = new practice_ctb(nullptr);
    else if (wrongBook)
        book = new test_ctb(nullptr);
    else
        book = new test_scb(nullptr);
    book->show();
    const int first = practiceBook ? 0 : 1; // paper A's row comes first
    QCOMPARE(rowCountOf(tableOf(book)), first + 2);
    if (!practiceBook)
        QCOMPARE(cellText(tableOf(book), 0, 1), QStringLiteral("Paper A  第9题"));
    for (int r = first; r < first + 2; ++r) {
        const QString title = cellText(tableOf(book), r, 1);
        const QString number = QStringLiteral("  第%1题").arg(r == first ? 2 : 4);
        // The limit applies to the name alone. The question number is added after the cut, so it
        // stays readable: the title is the limit plus the length of the number part.
        QCOMPARE(title.size(), maxListedTextChars + number.size());
        QVERIFY(title.endsWith(number));
        QVERIFY(name.startsWith(title.chopped(number.size())));
    }
    const QString &kept = book->entries().at(first).setName;
    QCOMPARE(kept.size(), maxListedTextChars);
    // Equal data pointers mean that both QStrings share one buffer. Equal texts would not prove
    // it, since two separate copies also compare equal.
    QCOMPARE(book->entries().at(first + 1).setName.constData(), kept.constData());

    QVERIFY(survivesInEventLoop([&] { clickRowButton(tableOf(book), first, wrongBook ? 4 : 3); }));
    QVERIFY(book.isNull());
    // The runner's name has the full length, so the View has to fetch it from the file and cannot
    // take the shortened one from the row.
    QCOMPARE(ExamSession::testName.size(), name.size());
}

void tst_books::cancelThenClearAll()
{
    const QVariantMap collected{{QStringLiteral("Collect"), QStringLiteral("收藏")}};
    for (int q : {20, 21, 22})
        QVERIFY(setQuestion(paperA.answerIds[q], collected));
    {
        FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
        QVERIFY(
            bank.setPracticeQuestion(FixtureBuilder::Practice::Reading, readingSet.answerIds[1], collected));
    }
    QPointer<test_scb> book = new test_scb(nullptr);
    book->show();
    QCOMPARE(column(book, 0), (QStringList{"1", "2", "3"}));

    // Cancel the middle row: no question, the rest numbered afresh; the row
    // goes, the list is not built again.
    ListTableView *table = tableOf(book);
    // The spies are attached after the first listing, so they record only what the cancel does:
    // one removal and no reset.
    QSignalSpy resets(table->model(), &QAbstractItemModel::modelReset);
    QSignalSpy removed(table->model(), &QAbstractItemModel::rowsRemoved);
    QVERIFY(clickRowButton(table, 1, 4));
    // Compared as empty text; the mark is gone from the file at once, without a dialog having been
    // answered.
    QCOMPARE(columnOf(QStringLiteral("TestContext"), paperA.answerIds[21], QStringLiteral("Collect")),
             QString());
    QCOMPARE(resets.count(), 0);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(tableOf(book), table);
    QCOMPARE(column(book, 0), (QStringList{"1", "2"}));
    QCOMPARE(column(book, 1),
             (QStringList{QStringLiteral("Paper A  第20题"), QStringLiteral("Paper A  第22题")}));
    // The book's own entries must shrink together with the table, because the row buttons look up
    // their question there.
    QCOMPARE(book->entries().size(), 2);
    QCOMPARE(book->entries().at(1).answerId, paperA.answerIds[22]);

    // Answers the question that Clear asks; unlike the cancel of a single row, Clear never starts
    // without it.
    DialogDriver driver;
    driver.clickButton(QStringLiteral("btnOk"));
    namedButton(book, "clearButton")->click();
    QVERIFY(driver.hasHandled());
    QVERIFY(driver.dialogText().endsWith(QStringLiteral("是否清空收藏本中所有题目？")));
    QCOMPARE(rowCountOf(tableOf(book)), 0);
    // Question 21 was already cleared by the cancel, so only the two remaining ones are checked
    // here.
    for (int q : {20, 22})
        QCOMPARE(columnOf(QStringLiteral("TestContext"), paperA.answerIds[q], QStringLiteral("Collect")),
                 QString());
    // The practice book's mark is not this book's.
    QCOMPARE(columnOf(QStringLiteral("TestContext_R"), readingSet.answerIds[1], QStringLiteral("Collect")),
             QStringLiteral("收藏"));
}

// After a cancel, a row's buttons act on the question that row now shows.
void tst_books::buttonsFollowTheirRowAfterCancel()
{
    for (int q : {20, 21, 22})
        QVERIFY(setQuestion(paperA.answerIds[q], {{QStringLiteral("Collect"), QStringLiteral("收藏")}}));
    QPointer<test_scb> book = new test_scb(nullptr);
    book->show();
    // Removes question 20, so question 21 moves from row 1 to row 0 and question 22 from row 2 to
    // row 1.
    QVERIFY(clickRowButton(tableOf(book), 0, 4));
    QCOMPARE(column(book, 1),
             (QStringList{QStringLiteral("Paper A  第21题"), QStringLiteral("Paper A  第22题")}));
    // Row 1's cancel is question 22's now.
    QVERIFY(clickRowButton(tableOf(book), 1, 4));
    // A button that kept the row number it was built with would reach past the list or cancel
    // question 21; both stored marks are checked to exclude that.
    QCOMPARE(columnOf(QStringLiteral("TestContext"), paperA.answerIds[22], QStringLiteral("Collect")),
             QString());
    QCOMPARE(columnOf(QStringLiteral("TestContext"), paperA.answerIds[21], QStringLiteral("Collect")),
             QStringLiteral("收藏"));
    // And row 0's view opens question 21.
    QVERIFY(survivesInEventLoop([&] { clickRowButton(tableOf(book), 0, 3); }));
    QVERIFY(book.isNull());
    QVERIFY(openScreen<test>());
    QCOMPARE(ExamSession::testId, paperA.testId);
    QCOMPARE(ExamSession::questionNumber, 21);
}

void tst_books::declinedClearChangesNothing_data()
{
    QTest::addColumn<QString>("how");
    // Three ways to leave the dialog without agreeing; each of them must count as a refusal.
    QTest::newRow("cancel") << "cancel";
    QTest::newRow("escape") << "escape";
    QTest::newRow("window closed") << "close";
}

void tst_books::declinedClearChangesNothing()
{
    QFETCH(QString, how);
    for (int q : {14, 15})
        QVERIFY(setQuestion(paperA.answerIds[q], {{QStringLiteral("Wrong"), QStringLiteral("1")}}));
    QPointer<test_ctb> book = new test_ctb(nullptr);
    book->show();

    // An earlier box was confirmed.
    DialogDriver earlier;
    // The result of a box is kept in process-wide state. If it were not reset for the next box,
    // Escape or closing the window would leave the old consent standing and the book would be
    // cleared.
    earlier.clickButton(QStringLiteral("btnOk"));
    QVERIFY(confirmMessageBox(QStringLiteral("earlier")));

    DialogDriver driver;
    if (how == QLatin1String("cancel"))
        driver.clickButton(QStringLiteral("btnCancel"));
    else if (how == QLatin1String("escape"))
        driver.pressEscape();
    else
        driver.closeWindow();
    QVERIFY(survivesInEventLoop([&] { namedButton(book, "clearButton")->click(); }));
    QVERIFY(driver.hasHandled());
    QVERIFY(book);
    // Both the rows on screen and the counts in the file must remain, as a refusal may not empty
    // the view either.
    QCOMPARE(rowCountOf(tableOf(book)), 2);
    for (int q : {14, 15})
        QCOMPARE(columnOf(QStringLiteral("TestContext"), paperA.answerIds[q], QStringLiteral("Wrong")),
                 QStringLiteral("1"));
}

void tst_books::clearAllIsAllOrNothing()
{
    for (int q : {14, 15, 16})
        QVERIFY(setQuestion(paperA.answerIds[q], {{QStringLiteral("Wrong"), QStringLiteral("1")}}));
    {
        // The second update is refused part way.
        FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
        // The trigger stops the update of question 15, the middle of three. Question 14 may have
        // been cleared by then, so finding its count again shows that the earlier work was undone.
        QVERIFY(bank.exec(QStringLiteral("create trigger refuse_clear before update of Wrong on TestContext "
                                         "when old.AnswerId = %1 begin select raise(abort, 'refused'); end")
                              .arg(paperA.answerIds[15])));
    }
    auto *book = new test_ctb(nullptr);
    book->show();
    DialogDriver driver;
    // Two answers are needed: the first agrees to the clearing, the second closes the message
    // about its failure.
    driver.clickButton(QStringLiteral("btnOk"));
    driver.clickButton(QStringLiteral("btnOk"));
    namedButton(book, "clearButton")->click();
    QCOMPARE(driver.handledCount(), 2);
    // The candidate is told the marks are still there.
    QVERIFY2(driver.dialogText().contains(QStringLiteral("做题记录未能清除")),
             qPrintable(driver.dialogText()));
    // The rows stay on screen as well, so the view goes on matching the file after the failed
    // write.
    QCOMPARE(rowCountOf(tableOf(book)), 3);
    for (int q : {14, 15, 16})
        QCOMPARE(columnOf(QStringLiteral("TestContext"), paperA.answerIds[q], QStringLiteral("Wrong")),
                 QStringLiteral("1"));
}

void tst_books::clearEmptyBookStillAsks()
{
    auto *book = new test_ctb(nullptr);
    book->show();
    QCOMPARE(rowCountOf(tableOf(book)), 0);
    DialogDriver driver;
    // An empty list that was read properly still leads to the question. A list that is empty
    // because its read failed is a different case, covered by heldBookClearsNothing().
    driver.clickButton(QStringLiteral("btnOk"));
    namedButton(book, "clearButton")->click();
    QVERIFY(driver.hasHandled());
    QVERIFY(driver.dialogText().endsWith(QStringLiteral("是否清空错题本中所有题目？")));
    QCOMPARE(rowCountOf(tableOf(book)), 0);
}

// A book that could not be read (another program holds the record file
// past the wait) is no empty book: the candidate is told, and Clear reads it
// again before it asks; a Clear whose write meets the held file clears
// nothing and says so. Once the file is free, Clear clears the marks.
void tst_books::bookTakenAfterFirstReadListedWhole_data()
{
    QTest::addColumn<bool>("practiceBook");
    QTest::addColumn<bool>("wrongBook");
    QTest::newRow("mock-test wrong-answer book") << false << true;
    QTest::newRow("mock-test collection book") << false << false;
    QTest::newRow("practice collection book") << true << false;
}

// Another program that takes the record file just after a book's first
// read finds the book reading and waits for it: the book lists every
// question with its paper's or set's name, as on a free file, without a
// wait of its own and without a word.
void tst_books::bookTakenAfterFirstReadListedWhole()
{
    QFETCH(bool, practiceBook);
    QFETCH(bool, wrongBook);
    // Opened first on a free file to learn the rows that the second opening has to reproduce
    // exactly.
    QPointer<BookScreen> free = openMarkedBook(practiceBook, wrongBook, paperA, paperB, mathSet);
    const QList<QStringList> shown = shownRows(tableOf(free));
    // Three marked math questions, or three from each of two papers; the size rules out comparing
    // two empty lists.
    QCOMPARE(shown.size(), practiceBook ? 3 : 6);
    closeEveryScreen();
    shortenBusyWait();
    QPointer<BookScreen> book;
    // The other program takes the file when the book's first read ends, so anything the book reads
    // later, such as paper or set names, meets a file in demand.
    const HeldFileOutcome opened = pressWhileFileTaken(RecordReadStep::Ended, {}, [&] {
        book = newBook(practiceBook, wrongBook);
        book->show();
        QVERIFY(QTest::qWaitForWindowExposed(book));
    });
    QCOMPARE(shownRows(tableOf(book)), shown);
    QVERIFY2(opened.boxes == 0, qPrintable(opened.lastBox));
    // No box and no busy wait: the names were obtained in the same hold as the questions. A
    // second, separate read would have had to wait for the other program.
    QCOMPARE(opened.busyWaits, 0);
    // The other program had its turn once the book was read.
    QVERIFY(opened.otherHeld);
}

void tst_books::heldViewOpensNothing_data()
{
    QTest::addColumn<bool>("practiceBook");
    QTest::newRow("mock-test book: the paper") << false;
    QTest::newRow("practice book: the set's name") << true;
}

// A View whose paper or set name cannot be read (another program holds the
// record file past the wait) opens no runner and takes nothing into the
// session: the candidate is told after one wait, the book stays, and once
// the file is free the View opens the runner.
void tst_books::heldViewOpensNothing()
{
    QFETCH(bool, practiceBook);
    QPointer<BookScreen> book = openMarkedBook(practiceBook, true, paperA, paperB, mathSet);
    QVERIFY(rowCountOf(tableOf(book)) > 0);
    shortenBusyWait();
    // Marker values that no View of these fixtures would produce together, so any field the failed
    // View touches shows up below.
    ExamSession::testId = 0;
    ExamSession::questionNumber = 77;
    ExamSession::testName = QStringLiteral("none yet");
    ExamSession::position = 33;
    // The book was listed while the file was free; only the View runs under the hold, so the
    // failure comes from reading the name and not from the list.
    const HeldFileOutcome view = pressWhileFileHeld(
        [&book] { QVERIFY(survivesInEventLoop([&] { clickRowButton(tableOf(book), 0, 4); })); });
    QCOMPARE(view.boxes, 1);
    QVERIFY2(view.lastBox.endsWith(
                 recordWriteFailureMessage(RecordWrite::failed(RecordFailure::Busy), RecordItem::Read)),
             qPrintable(view.lastBox));
    // One wait in all: after the first busy read the View gives up and does not try further reads
    // that would each wait again.
    QCOMPARE(view.busyWaits, 1);
    QVERIFY(book);
    // Only the book is open, so no runner was created and then left behind by the failed read.
    QCOMPARE(openScreens().size(), 1);
    QCOMPARE(ExamSession::testId, 0);
    QCOMPARE(ExamSession::questionNumber, 77);
    QCOMPARE(ExamSession::testName, QStringLiteral("none yet"));
    QCOMPARE(ExamSession::position, 33);

    QVERIFY(survivesInEventLoop([&] { clickRowButton(tableOf(book), 0, 4); }));
    QVERIFY(book.isNull());
    if (practiceBook)
        QVERIFY(openScreen<practice>());
    else
        QVERIFY(openScreen<test>());
    // Row 0 of the mock book is question 10 of paper A, since paper A's rows are stored first.
    QCOMPARE(ExamSession::testName, practiceBook ? QStringLiteral("Math set") : QStringLiteral("Paper A"));
}

void tst_books::heldBookClearsNothing_data()
{
    QTest::addColumn<bool>("heldAtOpening");
    QTest::newRow("held as the book opens") << true;
    QTest::newRow("held at Clear") << false;
}

void tst_books::heldBookClearsNothing()
{
    QFETCH(bool, heldAtOpening);
    for (int q : {14, 15})
        QVERIFY(setQuestion(paperA.answerIds[q], {{QStringLiteral("Wrong"), QStringLiteral("1")}}));
    shortenBusyWait();
    // A copy of the whole file's contents, so the later comparison catches any change and not just
    // one to the two counts.
    const QStringList stored = recordFileContents();
    const RecordWrite busy = RecordWrite::failed(RecordFailure::Busy);
    QPointer<test_ctb> book;
    // In this case the list is read before the hold begins, so Clear gets as far as its question
    // and fails only when it writes.
    if (!heldAtOpening) {
        book = new test_ctb(nullptr);
        book->show();
        QCOMPARE(rowCountOf(tableOf(book)), 2);
    }
    {
        // The program's own connection is opened before the holder takes the file, so what fails
        // afterwards is a read or write and not the opening.
        connectRecordDatabase();
        QVERIFY(openRecordDatabase());
        // Holds the file until the end of this block; everything after the block runs on a free
        // file.
        RecordFileHolder holder(AppConfig::recordDbPath, AppConfig::dbPassPhrase, 60000);
        QVERIFY(holder.isHolding());
        if (heldAtOpening) {
            DialogDriver opening;
            opening.clickButton(QStringLiteral("btnOk"));
            book = new test_ctb(nullptr);
            book->show();
            // The message may come only once the event loop runs after show(), so the check polls
            // instead of looking once.
            QTRY_VERIFY(opening.hasHandled());
            QVERIFY(opening.dialogText().endsWith(recordWriteFailureMessage(busy, RecordItem::Read)));
            QCOMPARE(rowCountOf(tableOf(book)), 0);
        }
        DialogDriver driver;
        // A list that was read leads to two boxes, the question and then the failed write. One
        // that was not read leads to a single box, as Clear tries the read again, fails and never
        // asks.
        if (!heldAtOpening)
            driver.clickButton(QStringLiteral("btnOk")); // 是否清空…
        driver.clickButton(QStringLiteral("btnOk"));
        namedButton(book, "clearButton")->click();
        QCOMPARE(driver.handledCount(), heldAtOpening ? 1 : 2);
        // The text tells the cases apart too: a failed Read for the unread book, a failed Reset
        // for the one whose clearing was refused.
        QVERIFY2(driver.dialogText().endsWith(
                     recordWriteFailureMessage(busy, heldAtOpening ? RecordItem::Read : RecordItem::Reset)),
                 qPrintable(driver.dialogText()));
    }
    QCOMPARE(recordFileContents(), stored);
    // The unread book stays empty on screen though the file still has two marks, so its row count
    // says nothing about what is stored.
    QCOMPARE(rowCountOf(tableOf(book)), heldAtOpening ? 0 : 2);

    // Free again: Clear (after a read, for a book that could not be read)
    // asks and clears.
    DialogDriver driver;
    driver.clickButton(QStringLiteral("btnOk"));
    namedButton(book, "clearButton")->click();
    // Just one box now, the question itself. For the unread book the new read succeeds silently
    // before it.
    QCOMPARE(driver.handledCount(), 1);
    QVERIFY(driver.dialogText().endsWith(QStringLiteral("是否清空错题本中所有题目？")));
    QCOMPARE(rowCountOf(tableOf(book)), 0);
    // For the book that was never read the table had no rows to lose, so the stored columns are
    // what prove that Clear worked.
    for (int q : {14, 15})
        QCOMPARE(columnOf(QStringLiteral("TestContext"), paperA.answerIds[q], QStringLiteral("Wrong")),
                 QString());
}

void tst_books::clearedMarksAreEmptyTexts_data()
{
    QTest::addColumn<bool>("mock");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("how");

    // The column is the mark being cleared and "how" is the way it is done; the test body branches
    // on these exact texts, so a new row must use one of them or add a branch.
    QTest::newRow("mock runner, right answer") << true << "Wrong"
                                               << "runner answer";
    QTest::newRow("practice runner, right answer") << false << "Wrong"
                                                   << "runner answer";
    QTest::newRow("practice runner, uncollect") << false << "Collect"
                                                << "runner star";
    QTest::newRow("mock viewer, uncollect") << true << "Collect"
                                            << "viewer star";
    QTest::newRow("practice viewer, uncollect") << false << "Collect"
                                                << "viewer star";
    QTest::newRow("mock collection book, cancel") << true << "Collect"
                                                  << "book cancel";
    QTest::newRow("practice collection book, cancel") << false << "Collect"
                                                      << "book cancel";
    QTest::newRow("mock wrong book, clear all") << true << "Wrong"
                                                << "book clear";
    QTest::newRow("mock collection book, clear all") << true << "Collect"
                                                     << "book clear";
    QTest::newRow("practice wrong book, clear all") << false << "Wrong"
                                                    << "book clear";
}

// A cleared mark is stored as an empty text, never as NULL, whichever
// screen clears it.
void tst_books::clearedMarksAreEmptyTexts()
{
    QFETCH(bool, mock);
    QFETCH(QString, column);
    QFETCH(QString, how);

    const QString table = mock ? QStringLiteral("TestContext") : QStringLiteral("TestContext_R");
    // Any question would do, as long as the number and the id below belong together; the runners
    // and viewers are pointed at it by its number.
    const int qNumber = mock ? 20 : 2;
    const int answerId = mock ? paperA.answerIds[qNumber] : readingSet.answerIds[qNumber];
    {
        FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
        // One state fits every case: the count with answer A against truth B puts the question in
        // the wrong book, the mark puts it in the collection book, and B is the answer that turns
        // it right.
        QVERIFY(bank.exec(QStringLiteral("update %1 set Wrong = '2', Collect = '收藏', PersonalAnswer = 'A', "
                                         "TrueAnswer = 'B' where AnswerId = ?")
                              .arg(table),
                          {answerId}));
    }
    // Runners and viewers are opened directly here, so the session is filled in by hand the way a
    // list would have left it; the books only need the section.
    ExamSession::listOrigin = mock ? QStringLiteral("test_List") : QStringLiteral("practice_List");
    if (mock) {
        pointAtPaper(paperA.testId, QStringLiteral("Paper A"), QStringLiteral("1"), qNumber);
    } else {
        ExamSession::section = QStringLiteral("Reading");
        ExamSession::testId = readingSet.testId;
        ExamSession::testName = QStringLiteral("Reading set");
        ExamSession::questionNumber = qNumber;
    }

    if (how == QLatin1String("runner answer") || how == QLatin1String("runner star")) {
        QWidget *runner = mock ? static_cast<QWidget *>(new test(nullptr)) : new practice(nullptr);
        runner->show();
        // The button named "B" gives the right answer and so clears the wrong count, while the
        // star takes back the collect mark.
        const char *name = how == QLatin1String("runner star") ? "collectButton" : "B";
        QPushButton *button = part<QPushButton>(runner, QLatin1String(name));
        QVERIFY(button);
        button->click();
    } else if (how == QLatin1String("viewer star")) {
        QWidget *viewer =
            mock ? static_cast<QWidget *>(new test_jiexi(nullptr)) : new practice_jiexi(nullptr);
        viewer->show();
        QPushButton *star = part<QPushButton>(viewer, QStringLiteral("collectButton"));
        QVERIFY(star);
        // Confirms that the viewer starts with the question collected; otherwise the click would
        // set the mark instead of clearing it.
        QCOMPARE(star->text(), QStringLiteral("已收藏"));
        star->click();
    } else {
        const bool wrongBook = column == QLatin1String("Wrong");
        BookScreen *book = nullptr;
        if (mock)
            book = wrongBook ? static_cast<BookScreen *>(new test_ctb(nullptr)) : new test_scb(nullptr);
        else
            book =
                wrongBook ? static_cast<BookScreen *>(new practice_ctb(nullptr)) : new practice_scb(nullptr);
        book->show();
        // The question is the only marked one, so it must be row 0, the row the cancel below acts
        // on.
        QCOMPARE(rowOf(book, answerId), 0);
        // Cancel exists in the collection book only, in column 4; the data rows never combine it
        // with the Wrong column, whose book has View there.
        if (how == QLatin1String("book cancel")) {
            QVERIFY(clickRowButton(tableOf(book), 0, 4));
        } else {
            DialogDriver driver;
            driver.clickButton(QStringLiteral("btnOk"));
            namedButton(book, "clearButton")->click();
            QVERIFY(driver.hasHandled());
        }
        QCOMPARE(rowCountOf(tableOf(book)), 0);
    }

    FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
    // Joins the storage type and the value: an empty text gives "text:", NULL gives "null:" and an
    // uncleared count gives "text:2". A plain read could not tell the first two apart.
    const QString sql =
        QStringLiteral("select typeof(%1) || ':' || ifnull(%1, '') from %2 where AnswerId = ?");
    QCOMPARE(bank.scalar(sql.arg(column, table), {answerId}).toString(), QStringLiteral("text:"));
}

// Creates the QApplication that the screens need and runs the slots. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_books)
#include "tst_books.moc"
