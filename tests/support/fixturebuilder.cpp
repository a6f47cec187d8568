/*
 * Writes test databases through the SQLITECIPHER driver: the constructor opens the file or creates
 * it with its tables, and the add and set methods then fill it with predictable rows. They build
 * on exec() and scalar(), which work on the builder's own named connection and refuse once it is
 * closed. New ids are worked out from what a table already holds. Papers and practice sets are
 * written in one transaction each, so a failure part way leaves nothing of them behind. Failures
 * go through fail(), which keeps the first message.
 */
#include "fixturebuilder.h"

#include "platform/passphrase.h"
#include "platform/sqlitecipherdriver.h"
#include "store/privateconnection.h"
#include "store/recordschema.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Gives each builder a connection name of its own. addDatabase() replaces a connection of the same
// name, so two builders alive together would otherwise break each other.
QAtomicInt g_connectionCounter;

const char kLetters[] = "ABCDE";

// The right answers run through the letters by question number: 5 gives A, 6 gives B and 14 gives
// E. The number must not be negative, as the remainder is used as an index.
QString letterFor(int number)
{
    return QString(QLatin1Char(kLetters[number % 5]));
}

// The parameters named options in addPaper() and addPracticeSet() hide this function there; they
// reach it through setOptions().
QString options(const QString &prefix)
{
    return QStringLiteral("<p>%1</p>").arg(prefix);
}

} // namespace

// An empty passPhrase means the one PassPhrase::read() returns. Each failure before the database
// is open ends the constructor early, with the reason kept by fail(), so a caller learns of it
// from the builder's state and not from an exception.
FixtureBuilder::FixtureBuilder(const QString &path, const QString &passPhrase)
    : m_path(path)
    , m_passPhrase(passPhrase.isEmpty() ? PassPhrase::read() : passPhrase)
    , m_connection(QStringLiteral("zelk-fixture-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1)))
{
    // Comes before addDatabase(), which looks the driver up by its name.
    registerSqliteCipherDriver();
    if (m_passPhrase.isEmpty()) {
        fail(QStringLiteral("no pass phrase (set one or use TestEnvironment)"));
        return;
    }
    // Asked before the open, which may create the file. The answer decides both the connect option
    // and whether the tables are made; an existing file keeps the tables it has.
    m_createdNew = !QFileInfo::exists(path);
    if (m_createdNew && !QDir().mkpath(QFileInfo(path).absolutePath())) {
        fail(QStringLiteral("cannot create the folder of %1").arg(path));
        return;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("SQLITECIPHER"), m_connection);
    db.setDatabaseName(path);
    db.setPassword(m_passPhrase);
    if (m_createdNew)
        db.setConnectOptions(QStringLiteral("SQLITECIPHER_CREATE"));
    if (!db.open()) {
        fail(QStringLiteral("cannot open %1: %2").arg(path, db.lastError().text()));
        return;
    }
    // From here on exec() and scalar() accept work.
    m_open = true;
    if (m_createdNew) {
        QString error;
        if (!RecordSchema::create(db, &error))
            fail(QStringLiteral("cannot create the tables: %1").arg(error));
    }
}

FixtureBuilder::~FixtureBuilder()
{
    close();
}

// Can be called before the destructor, for instance to let other code open the file. Later calls
// to exec() then fail, and scalar() returns an invalid value.
void FixtureBuilder::close()
{
    // Nothing to do after an earlier close(), or when the constructor stopped before it added the
    // connection.
    if (!QSqlDatabase::contains(m_connection))
        return;
    {
        // The inner block ends this handle's life before removeDatabase(), which warns and breaks
        // remaining handles when a connection is still in use. For the same reason callers must
        // let go of what they got from database() before closing. The false argument keeps Qt from
        // opening the connection just to close it.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_open = false;
}

QSqlDatabase FixtureBuilder::database() const
{
    return QSqlDatabase::database(m_connection, false);
}

// Keeps only the first message, since later ones tend to follow from it, but prints each as a
// warning. The constant false result lets callers write return fail(...).
bool FixtureBuilder::fail(const QString &text)
{
    if (m_error.isEmpty())
        m_error = text;
    qWarning("FixtureBuilder: %s", qPrintable(text));
    return false;
}

// Binds the values by position, the first to the first question mark in sql, so their order and
// number must match the statement.
bool FixtureBuilder::exec(const QString &sql, const QVariantList &values)
{
    if (!m_open)
        return fail(QStringLiteral("builder is closed"));
    QSqlQuery query(database());
    if (!query.prepare(sql))
        return fail(QStringLiteral("%1: %2").arg(sql, query.lastError().text()));
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        return fail(QStringLiteral("%1: %2").arg(sql, query.lastError().text()));
    return true;
}

// Returns the first column of the first row. A closed builder, a failing query and an empty result
// all give an invalid QVariant, which toInt() turns into 0; the id methods rely on that to notice
// failure.
QVariant FixtureBuilder::scalar(const QString &sql, const QVariantList &values)
{
    // Unlike exec(), records no error for a closed builder.
    if (!m_open)
        return QVariant();
    QSqlQuery query(database());
    if (!query.prepare(sql)) {
        fail(QStringLiteral("%1: %2").arg(sql, query.lastError().text()));
        return QVariant();
    }
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        fail(QStringLiteral("%1: %2").arg(sql, query.lastError().text()));
        return QVariant();
    }
    return query.next() ? query.value(0) : QVariant();
}

// One more than the largest id in use: 8 after a largest id of 7, and 1 for an empty table, where
// MAX is NULL and COALESCE makes it 0. A failed query gives 0, so callers check that the id is
// above zero. Nothing is reserved: a second call before the insert returns the same id.
int FixtureBuilder::nextId(const QString &table, const QString &column)
{
    // Names come from the fixed schema only.
    return scalar(QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 FROM %2").arg(column, table)).toInt();
}

// SQL cannot bind names, so column names become part of the statement and are first checked
// against the schema; the values are bound. A row with Name and Shanchu becomes INSERT INTO
// Dictionary (Name, Shanchu) VALUES (?, ?). Columns left out of the row get the table's default.
bool FixtureBuilder::insertRow(const QString &table, const QVariantMap &row)
{
    const QStringList known = RecordSchema::columnNames(table);
    QStringList names;
    QStringList marks;
    QVariantList values;
    for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
        if (!known.contains(it.key()))
            return fail(QStringLiteral("%1 has no column %2").arg(table, it.key()));
        names << it.key();
        marks << QStringLiteral("?");
        values << it.value();
    }
    return exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                values);
}

// Changes the given columns of one question. AnswerId is refused as a column because it picks the
// row.
bool FixtureBuilder::updateRow(const QString &table, int answerId, const QVariantMap &columns)
{
    const QStringList known = RecordSchema::columnNames(table);
    QStringList sets;
    QVariantList values;
    for (auto it = columns.constBegin(); it != columns.constEnd(); ++it) {
        if (!known.contains(it.key()) || it.key() == QLatin1String("AnswerId"))
            return fail(QStringLiteral("%1: cannot set column %2").arg(table, it.key()));
        sets << it.key() + QStringLiteral(" = ?");
        values << it.value();
    }
    // With no columns there is no statement to run; this succeeds without looking whether the
    // question exists.
    if (sets.isEmpty())
        return true;
    // Bound last, because the question mark in WHERE follows those in SET.
    values << answerId;
    if (!exec(QStringLiteral("UPDATE %1 SET %2 WHERE AnswerId = ?")
                  .arg(table, sets.join(QStringLiteral(", "))),
              values))
        return false;
    // An UPDATE that matches no row is no error in SQL, so a wrong id shows only by counting.
    if (scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE AnswerId = ?").arg(table), {answerId}).toInt()
        == 0)
        return fail(QStringLiteral("%1 has no question %2").arg(table).arg(answerId));
    return true;
}

// Returns the new QuestionRefId, or 0 on failure. Zero is also what blankQuestion() stores for a
// question without a passage, so a real passage never has it.
int FixtureBuilder::addPassage(const QString &text)
{
    const int refId = nextId(QStringLiteral("PassageContext"), QStringLiteral("QuestionRefId"));
    if (refId <= 0
        || !insertRow(QStringLiteral("PassageContext"), {{QStringLiteral("QuestionRefId"), refId},
                                                         {QStringLiteral("RefPassageContext"), text}}))
        return 0;
    return refId;
}

// Stores one table row per list of cells, all under the same AnswerId. Rows inserted before a
// failing one are not taken back here; addPaper() does that with its rollback.
bool FixtureBuilder::addIrRows(int answerId, const QList<QStringList> &rows)
{
    for (const QStringList &cells : rows) {
        if (cells.size() > 9)
            return fail(QStringLiteral("an IR row has at most nine columns"));
        QVariantMap row{{QStringLiteral("AnswerId"), answerId}};
        // value() returns an empty string past the end, so a row of three cells fills Colum1 to
        // Colum3 and leaves Colum4 to Colum9 empty.
        for (int i = 0; i < 9; ++i)
            row.insert(QStringLiteral("Colum%1").arg(i + 1), cells.value(i));
        if (!insertRow(QStringLiteral("TestContextIR"), row))
            return false;
    }
    return true;
}

namespace {

// Empty answer state, as a fresh bank ships it.
QVariantMap blankQuestion(int answerId, int testId, int number)
{
    QVariantMap row;
    row.insert(QStringLiteral("AnswerId"), answerId);
    row.insert(QStringLiteral("TestId"), testId);
    row.insert(QStringLiteral("Q_number"), number);
    row.insert(QStringLiteral("QuestionRefId"), 0);
    for (const char *column : {"Question", "Answer_A", "Answer_B", "Answer_C", "Answer_D", "Answer_E",
                               "Solution", "TrueAnswer", "QuestionKind", "QuestionType", "PersonalAnswer",
                               "Answered", "Collect", "Note", "Wrong", "Time", "CostTime"})
        row.insert(QLatin1String(column), QString());
    return row;
}

// Fills Answer_A to Answer_E with texts that name their question and letter: the tag Q20 gives
// "Q20 option A" to "Q20 option E", so a test can tell which question's options it sees.
void setOptions(QVariantMap &row, const QString &tag)
{
    for (int i = 0; i < 5; ++i) {
        row.insert(QStringLiteral("Answer_%1").arg(QLatin1Char(kLetters[i])),
                   options(QStringLiteral("%1 option %2").arg(tag).arg(QLatin1Char(kLetters[i]))));
    }
}

} // namespace

FixtureBuilder::Paper FixtureBuilder::addPaper(const QString &name)
{
    return addPaper(name, PaperOptions());
}

// Builds a paper of 80 questions: 1 is the essay, 2 to 13 are IR, 14 to 44 Math and 45 to 80
// Reading. All question rows are prepared in memory first and inserted afterwards, which lets the
// stored order differ from the question order. Passages are the exception: they are inserted while
// the rows are built, since the rows need their ids. On failure an empty Paper is returned.
FixtureBuilder::Paper FixtureBuilder::addPaper(const QString &name, const PaperOptions &options)
{
    Paper paper;
    if (!m_open) {
        fail(QStringLiteral("builder is closed"));
        return paper;
    }
    QSqlDatabase db = database();
    // Covers the passages, the Test row and the question rows alike, so the rollback at the end
    // removes all of them.
    db.transaction();
    const int testId = nextId(QStringLiteral("Test"), QStringLiteral("TestId"));
    // Read once and counted up in the loop. No question row is inserted until all are built, so
    // nextId() would keep giving the same number.
    int answerId = nextId(QStringLiteral("TestContext"), QStringLiteral("AnswerId"));
    bool good = testId > 0 && answerId > 0
                && insertRow(QStringLiteral("Test"),
                             {{QStringLiteral("TestId"), testId},
                              {QStringLiteral("TestName"),
                               name.isEmpty() ? QStringLiteral("Paper %1").arg(testId) : name},
                              {QStringLiteral("TestKind"), options.testKind},
                              {QStringLiteral("Score"), options.score},
                              {QStringLiteral("TestDate"), options.testDate},
                              {QStringLiteral("Choice"), options.choice}});
    // One slot more than there are questions, so that the question number is the index; slot 0
    // stays 0.
    paper.answerIds.fill(0, 81);
    paper.refIds.fill(0, 81);
    int irSourcesRef = 0; // shared by the IR-RC-01/IR-RC-02 pair of each cycle
    int readingRef = 0;   // shared by the RC questions of one block
    QVector<QVariantMap> rows(81);
    QVector<QList<QStringList>> tables(81);
    for (int n = 1; n <= 80 && good; ++n, ++answerId) {
        QVariantMap row = blankQuestion(answerId, testId, n);
        QList<QStringList> irRows;
        int refId = 0;
        const QString tag = QStringLiteral("Q%1").arg(n);
        row.insert(QStringLiteral("Question"),
                   QStringLiteral("<p>Question %1 of paper %2</p>").arg(n).arg(testId));
        row.insert(QStringLiteral("Solution"), QStringLiteral("<p>Solution of question %1</p>").arg(n));
        if (n == 1) {
            row.insert(QStringLiteral("QuestionKind"), QStringLiteral("Writing"));
            row.insert(QStringLiteral("QuestionType"), QStringLiteral("WR"));
            row.insert(QStringLiteral("Question"),
                       QStringLiteral("<p>Essay prompt of paper %1</p>").arg(testId));
        } else if (n <= 13) {
            row.insert(QStringLiteral("QuestionKind"), QStringLiteral("IR"));
            // Two cycles of six kinds: questions 2 to 7, then 8 to 13. Question 2 gives 0,
            // question 7 gives 5 and question 8 starts again at 0.
            switch ((n - 2) % 6) {
            case 0: // table with yes/no statements
                row.insert(QStringLiteral("QuestionType"), QStringLiteral("IR-04"));
                row.insert(QStringLiteral("Answer_A"), QStringLiteral("Yes"));
                row.insert(QStringLiteral("Answer_B"), QStringLiteral("No"));
                row.insert(QStringLiteral("Answer_C"), QStringLiteral("Alpha is ranked first."));
                row.insert(QStringLiteral("Answer_D"), QStringLiteral("Beta has the lowest value."));
                row.insert(QStringLiteral("Answer_E"), QStringLiteral("Gamma is ranked second."));
                // One mark for each statement in Answer_C to Answer_E, in agreement with the table
                // below: Alpha has rank 3, so the first is N; Beta's 7 is the lowest value and
                // Gamma has rank 2, so both others are Y. Change the table and these marks
                // together.
                row.insert(QStringLiteral("TrueAnswer"), QStringLiteral("N;Y;Y"));
                refId = addPassage(
                    QStringLiteral("IR-04#<p>Text above the table of %1</p>##<p>Text below the table</p>")
                        .arg(tag));
                // The first row holds the column headings, each with its column number; the data
                // rows follow.
                irRows = {{QStringLiteral("c#1#Name"), QStringLiteral("c#2#Value"),
                           QStringLiteral("c#3#Rank")},
                          {QStringLiteral("Alpha"), QStringLiteral("12"), QStringLiteral("3")},
                          {QStringLiteral("Beta"), QStringLiteral("7"), QStringLiteral("1")},
                          {QStringLiteral("Gamma"), QStringLiteral("9"), QStringLiteral("2")}};
                break;
            case 1: // two sources, yes/no statements
                row.insert(QStringLiteral("QuestionType"), QStringLiteral("IR-RC-01"));
                row.insert(QStringLiteral("Answer_A"), QStringLiteral("Yes"));
                row.insert(QStringLiteral("Answer_B"), QStringLiteral("No"));
                row.insert(QStringLiteral("Answer_C"), QStringLiteral("Statement one."));
                row.insert(QStringLiteral("Answer_D"), QStringLiteral("Statement two."));
                row.insert(QStringLiteral("Answer_E"), QStringLiteral("Statement three."));
                row.insert(QStringLiteral("TrueAnswer"), QStringLiteral("Y;N;Y"));
                irSourcesRef = addPassage(
                    QStringLiteral("#Email#<p>First source of %1</p>#Memo#<p>Second source of %1</p>")
                        .arg(tag));
                refId = irSourcesRef;
                break;
            case 2: // two drop-downs
                row.insert(QStringLiteral("QuestionType"), QStringLiteral("IR-05"));
                row.insert(QStringLiteral("Answer_A"), QStringLiteral("The plan will"));
                row.insert(QStringLiteral("Answer_B"), QStringLiteral("costs and"));
                row.insert(QStringLiteral("Answer_C"), QStringLiteral("sales."));
                row.insert(QStringLiteral("Answer_D"), QStringLiteral("d#1#raise#lower#keep"));
                row.insert(QStringLiteral("Answer_E"), QStringLiteral("d#2#raise#lower#keep"));
                // One word for each drop-down in order: lower for the one marked d#1, raise for
                // d#2.
                row.insert(QStringLiteral("TrueAnswer"), QStringLiteral("lower;raise"));
                break;
            case 3: // two-part choice, five options
                row.insert(QStringLiteral("QuestionType"), QStringLiteral("IR-03"));
                row.insert(QStringLiteral("Answer_A"), QStringLiteral("t#First#Second#Option#10"));
                row.insert(QStringLiteral("Answer_B"), QStringLiteral("20"));
                row.insert(QStringLiteral("Answer_C"), QStringLiteral("30"));
                row.insert(QStringLiteral("Answer_D"), QStringLiteral("40"));
                row.insert(QStringLiteral("Answer_E"), QStringLiteral("50"));
                // One letter for each part. The first option, 10, is the last piece of Answer_A,
                // so B is 20 and D is 40.
                row.insert(QStringLiteral("TrueAnswer"), QStringLiteral("B;D"));
                break;
            case 4: // two-part choice, six options
                row.insert(QStringLiteral("QuestionType"), QStringLiteral("IR-06"));
                row.insert(QStringLiteral("Answer_A"), QStringLiteral("t#First#Second#Option#red#green"));
                row.insert(QStringLiteral("Answer_B"), QStringLiteral("blue"));
                row.insert(QStringLiteral("Answer_C"), QStringLiteral("white"));
                row.insert(QStringLiteral("Answer_D"), QStringLiteral("black"));
                row.insert(QStringLiteral("Answer_E"), QStringLiteral("grey"));
                // Answer_A carries two options here, red and green, which moves the others on by
                // one letter: Answer_B's blue is option C and Answer_E's grey is option F. The
                // right answers are thus red and grey.
                row.insert(QStringLiteral("TrueAnswer"), QStringLiteral("A;F"));
                break;
            default: // ordinary options on the sources of the IR-RC-01 above
                row.insert(QStringLiteral("QuestionType"), QStringLiteral("IR-RC-02"));
                setOptions(row, tag);
                row.insert(QStringLiteral("TrueAnswer"), letterFor(n));
                // Set four questions earlier in the same cycle: question 7 uses the sources of
                // question 3, and question 13 those of question 9. Moving the cases would break
                // this link.
                refId = irSourcesRef;
                break;
            }
        } else if (n <= 44) {
            row.insert(QStringLiteral("QuestionKind"), QStringLiteral("Math"));
            row.insert(QStringLiteral("QuestionType"),
                       n % 2 == 0 ? QStringLiteral("PS") : QStringLiteral("DS"));
            setOptions(row, tag);
            row.insert(QStringLiteral("TrueAnswer"), letterFor(n));
        } else {
            row.insert(QStringLiteral("QuestionKind"), QStringLiteral("Reading"));
            // The Reading part repeats in blocks of nine: four SC, two CR, three RC. In the first
            // block those are questions 45 to 48, 49 and 50, and 51 to 53.
            const int place = (n - 45) % 9;
            setOptions(row, tag);
            row.insert(QStringLiteral("TrueAnswer"), letterFor(n));
            if (place < 4) {
                row.insert(QStringLiteral("QuestionType"), QStringLiteral("SC"));
            } else if (place < 6) {
                row.insert(QStringLiteral("QuestionType"), QStringLiteral("CR"));
            } else {
                row.insert(QStringLiteral("QuestionType"), QStringLiteral("RC"));
                // Only the first RC question of a block adds a passage (51, 60, 69 and 78); the
                // next two reuse its id.
                if (place == 6)
                    readingRef =
                        addPassage(QStringLiteral("<p>Reading passage starting at question %1.</p>").arg(n));
                refId = readingRef;
            }
        }
        if (refId)
            row.insert(QStringLiteral("QuestionRefId"), refId);
        // Applied last, so a test's own values win over everything set above. The keys must be
        // column names of TestContext, or insertRow() fails and with it the whole paper.
        const QVariantMap overrides = options.questions.value(n);
        for (auto it = overrides.constBegin(); it != overrides.constEnd(); ++it)
            row.insert(it.key(), it.value());
        // Read back from the row and not taken from the counter, since an override may have
        // replaced either id. The table rows of the question are stored under this id too.
        paper.answerIds[n] = row.value(QStringLiteral("AnswerId")).toInt();
        paper.refIds[n] = row.value(QStringLiteral("QuestionRefId")).toInt();
        rows[n] = row;
        tables[n] = irRows;
    }
    // The rows go in in the stored order asked for; question order when
    // none is given.
    QVector<int> order = options.storedOrder;
    // Appends the numbers the caller left out: a stored order of 3, 1 becomes 3, 1, 2, 4 and so on
    // up to 80.
    for (int n = 1; n <= 80; ++n) {
        if (!order.contains(n))
            order.append(n);
    }
    for (int n : order) {
        // Passes over numbers outside the paper, which would index past the lists, and over
        // everything left once an insert has failed.
        if (!good || n < 1 || n > 80)
            continue;
        good = insertRow(QStringLiteral("TestContext"), rows[n])
               && (tables[n].isEmpty() || addIrRows(paper.answerIds[n], tables[n]));
    }
    // The testId is filled in only after the commit, so a Paper that carries one is really stored.
    if (good && db.commit()) {
        paper.testId = testId;
        return paper;
    }
    db.rollback();
    fail(QStringLiteral("cannot add a paper"));
    return Paper();
}

// Math leaves the switch and shares the last return, so each path gives a table name. The result
// goes into SQL text, so it must stay a fixed name.
QString FixtureBuilder::practiceSetTable(Practice section)
{
    switch (section) {
    case Practice::Reading: return QStringLiteral("Practice_R");
    case Practice::Writing: return QStringLiteral("Practice_W");
    case Practice::Math: break;
    }
    return QStringLiteral("Practice_M");
}

// Holds the questions of the sets in practiceSetTable() for the same section. Each section has its
// own table, so the AnswerId values of different sections can coincide.
QString FixtureBuilder::practiceQuestionTable(Practice section)
{
    switch (section) {
    case Practice::Reading: return QStringLiteral("TestContext_R");
    case Practice::Writing: return QStringLiteral("TestContext_W");
    case Practice::Math: break;
    }
    return QStringLiteral("TestContext_M");
}

FixtureBuilder::PracticeSet FixtureBuilder::addPracticeSet(Practice section, const QString &name)
{
    return addPracticeSet(section, name, PracticeOptions());
}

// Works like addPaper() but for one section and options.questionCount questions, numbered from 1.
// The questions are inserted as they are built, so they are stored in question order. A count of 0
// gives a set without questions.
FixtureBuilder::PracticeSet FixtureBuilder::addPracticeSet(Practice section, const QString &name,
                                                           const PracticeOptions &options)
{
    PracticeSet set;
    if (!m_open) {
        fail(QStringLiteral("builder is closed"));
        return set;
    }
    const QString setTable = practiceSetTable(section);
    const QString questionTable = practiceQuestionTable(section);
    QSqlDatabase db = database();
    db.transaction();
    const int testId = nextId(setTable, QStringLiteral("TestId"));
    int answerId = nextId(questionTable, QStringLiteral("AnswerId"));
    bool good = testId > 0 && answerId > 0
                && insertRow(setTable,
                             {{QStringLiteral("TestId"), testId},
                              {QStringLiteral("TestName"),
                               name.isEmpty() ? QStringLiteral("%1 set %2").arg(setTable).arg(testId) : name},
                              {QStringLiteral("Status"), options.status}});
    // As in a Paper, the question number is the index and slot 0 is unused, so a set of 5 has
    // lists of 6.
    set.answerIds.fill(0, options.questionCount + 1);
    set.refIds.fill(0, options.questionCount + 1);
    int passage = 0;
    for (int n = 1; n <= options.questionCount && good; ++n, ++answerId) {
        QVariantMap row = blankQuestion(answerId, testId, n);
        const QString tag = QStringLiteral("P%1").arg(n);
        row.insert(QStringLiteral("Question"),
                   QStringLiteral("<p>Practice question %1 of set %2</p>").arg(n).arg(testId));
        row.insert(QStringLiteral("Solution"),
                   QStringLiteral("<p>Solution of practice question %1</p>").arg(n));
        setOptions(row, tag);
        row.insert(QStringLiteral("TrueAnswer"), letterFor(n));
        switch (section) {
        case Practice::Reading:
            row.insert(QStringLiteral("QuestionKind"), QStringLiteral("Reading"));
            row.insert(QStringLiteral("QuestionType"), QStringLiteral("RC"));
            // Added at the first question only; all Reading questions of the set share this one
            // passage.
            if (!passage)
                passage = addPassage(QStringLiteral("<p>Practice passage of set %1.</p>").arg(testId));
            row.insert(QStringLiteral("QuestionRefId"), passage);
            break;
        case Practice::Writing:
            row.insert(QStringLiteral("QuestionKind"), QStringLiteral("Writing and Language"));
            row.insert(QStringLiteral("QuestionType"), QStringLiteral("SC"));
            break;
        case Practice::Math:
            // Odd numbers get the kind without a calculator, even ones the kind with it, so a set
            // of two or more has both.
            row.insert(QStringLiteral("QuestionKind"),
                       n % 2 ? QStringLiteral("Math _NoCalculator") : QStringLiteral("Math _Calculator"));
            row.insert(QStringLiteral("QuestionType"), QStringLiteral("PS"));
            // The last Math question only, so question 5 in a set of 5. A set of one keeps its
            // ordinary question with options.
            if (n == options.questionCount && n > 1) {
                // A fill-in question: no options, accepted alternatives.
                for (const char *column : {"Answer_A", "Answer_B", "Answer_C", "Answer_D", "Answer_E"})
                    row.insert(QLatin1String(column), QString());
                row.insert(QStringLiteral("TrueAnswer"), QStringLiteral("0.25@1/4"));
            }
            break;
        }
        // After the section's own values, so that an override can change these too, including the
        // fill-in answer.
        const QVariantMap overrides = options.questions.value(n);
        for (auto it = overrides.constBegin(); it != overrides.constEnd(); ++it)
            row.insert(it.key(), it.value());
        good = insertRow(questionTable, row);
        set.answerIds[n] = row.value(QStringLiteral("AnswerId")).toInt();
        set.refIds[n] = row.value(QStringLiteral("QuestionRefId")).toInt();
    }
    if (good && db.commit()) {
        set.testId = testId;
        return set;
    }
    // Takes back the set's row, the passage and the questions inserted so far.
    db.rollback();
    fail(QStringLiteral("cannot add a practice set"));
    return PracticeSet();
}

// Names its columns through insertRow(), so the order of the table's columns does not matter here,
// unlike in addBookWord().
bool FixtureBuilder::addDrillWord(const QString &name, const QString &paraphrasing, const QString &biaoji,
                                  const QString &shanchu)
{
    return insertRow(QStringLiteral("Dictionary"), {{QStringLiteral("Name"), name},
                                                    {QStringLiteral("Paraphrasing"), paraphrasing},
                                                    {QStringLiteral("Biaoji"), biaoji},
                                                    {QStringLiteral("Shanchu"), shanchu}});
}

// Returns the new word's id, or 0 on failure.
int FixtureBuilder::addBookWord(const QString &name, const QString &paraphrasing, const QString &phonetic,
                                const QString &fenlei, const QString &shanchu)
{
    // One more than the number of rows: 4 when there are three. This is a free id as long as the
    // ids run from 1 without gaps. A failed count gives 0, which the check below catches.
    const int id = scalar(QStringLiteral("SELECT COUNT(*) + 1 FROM Dictionary_Us")).toInt();
    if (id <= 0
        || !exec(QStringLiteral("INSERT INTO Dictionary_Us VALUES (?, ?, ?, ?, ?, ?, ?)"),
                 {id, name, phonetic, paraphrasing, fenlei, QString(), shanchu}))
        return 0;
    return id;
}

// Takes its id from the row count as addBookWord() does, and also relies on the column order, here
// of five columns. Returns 0 on failure.
int FixtureBuilder::addSentence(const QString &name, const QString &paraphrasing, const QString &fenlei)
{
    const int id = scalar(QStringLiteral("SELECT COUNT(*) + 1 FROM Juziben")).toInt();
    if (id <= 0
        || !exec(QStringLiteral("INSERT INTO Juziben VALUES (?, ?, ?, ?, ?)"),
                 {id, name, QString(), paraphrasing, fenlei}))
        return 0;
    return id;
}

// Changes a question of a paper already stored; addPaper()'s answerIds give the id for a question
// number.
bool FixtureBuilder::setQuestion(int answerId, const QVariantMap &columns)
{
    return updateRow(QStringLiteral("TestContext"), answerId, columns);
}

// The section must be the one the set was added to, since the same id may belong to another
// question in another section's table.
bool FixtureBuilder::setPracticeQuestion(Practice section, int answerId, const QVariantMap &columns)
{
    return updateRow(practiceQuestionTable(section), answerId, columns);
}

// Tells whether the pass phrase really fits the file. SQLite does not need to read the file when
// it opens it, so a wrong pass phrase may show only at the first query; reading sqlite_master
// forces that and works whatever tables there are.
bool FixtureBuilder::canOpen(const QString &path, const QString &passPhrase)
{
    registerSqliteCipherDriver();
    PrivateConnection probe(QStringLiteral("fixture-probe"), path, passPhrase);
    if (!probe.open())
        return false;
    // Declared after the probe and so destroyed before it, while the connection still exists.
    QSqlQuery query(probe.db());
    return query.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) && query.next();
}

// Replaces an existing Version.txt in the folder, which is created when needed. True means the
// file took the full text.
bool FixtureBuilder::writeVersionMarker(const QString &folder, const QString &digits)
{
    if (!QDir().mkpath(folder))
        return false;
    QFile file(folder + QStringLiteral("/Version.txt"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Compares bytes with bytes: write() counts the UTF-8 bytes, which can be more than the
    // characters in digits.
    return file.write(digits.toUtf8()) == digits.toUtf8().size();
}
