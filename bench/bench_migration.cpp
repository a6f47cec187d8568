// Migrating a record database at the scale of a bank of 100 papers with
// every question answered and 2000 own words, against copying that
// database with the sqlcipher shell's export. Prints min/median/max of a
// few runs of each and the ratio of the medians (goal: at most 3).

#include "bench/benchkit.h"

#include "platform/sqlitecipherdriver.h"
#include "store/recordmigration.h"
#include "store/recordschema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {

// One key for all the databases here: buildDatabase sets it, the migration receives it and the
// shell's script repeats it, so the three have to agree.
const char kPassPhrase[] = "424242";
// With the 80 questions buildDatabase writes for each paper this gives 8000 rows in TestContext.
// The practice tables add 3 sections of 40 sets of 10 questions, 1200 rows more.
const int kPapers = 100;
const int kSetsPerSection = 40;
const int kQuestionsPerSet = 10;
const int kBuiltInWords = 3000;
const int kOwnWords = 2000;

// Binds by position, so the values have to come in the order of the statement's placeholders. The
// prepared query is reused for row after row, each call replacing the values of the one before. A
// failed insert is printed here, and the false result is what ends the caller's loops.
bool run(QSqlQuery &query, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (!query.exec()) {
        std::fprintf(stderr, "%s\n", qPrintable(query.lastError().text()));
        return false;
    }
    return true;
}

// A bank, or with `answered` the candidate's record database.
bool buildDatabase(const QString &path, bool answered)
{
    const QString name = QStringLiteral("bench-build");
    // Tested by the loops below: after the first failed insert no further row is tried and the
    // commit is skipped, so SQLite drops the whole transaction on closing and the caller gets
    // false.
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("SQLITECIPHER"), name);
        db.setDatabaseName(path);
        db.setPassword(QLatin1String(kPassPhrase));
        db.setConnectOptions(QStringLiteral("SQLITECIPHER_CREATE"));
        QString error;
        if (!db.open() || !RecordSchema::create(db, &error)) {
            std::fprintf(stderr, "cannot create %s: %s\n", qPrintable(path), qPrintable(error));
            return false;
        }
        // One transaction around all the inserts; without it SQLite would commit each of the many
        // thousand rows on its own, and building would take far longer.
        db.transaction();
        // 407 characters with the tags. Each question row holds it seven times (question, five
        // answers, solution), about 2.8 KB of text a row.
        const QString html = QStringLiteral("<p>%1</p>").arg(QString(400, QLatin1Char('q')));
        QSqlQuery paper(db);
        paper.prepare(
            "insert into Test (TestId, TestName, TestKind, Score, TestDate, Choice) values (?, ?, ?, ?, ?, ?)");
        QSqlQuery question(db);
        // The paper and practice tables take the same 21 columns, so only the table name varies.
        // The first 14 are the question itself, the last 7 the candidate's state, filled by the
        // list that the next lambda returns.
        auto prepareQuestion = [&](QSqlQuery &q, const char *table) {
            q.prepare(
                QStringLiteral("insert into %1 (AnswerId, TestId, Q_number, Question, Answer_A, Answer_B, "
                               "Answer_C, Answer_D, Answer_E, Solution, TrueAnswer, QuestionKind, "
                               "QuestionType, QuestionRefId, PersonalAnswer, Answered, Collect, Note, "
                               "Wrong, Time, CostTime) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                               "?, ?, ?, ?, ?, ?, ?)")
                    .arg(QLatin1String(table)));
        };
        // Returns seven values in either case, to match the last seven placeholders. The
        // remainders spread the marks over the questions: n = 21 is collected (21 % 7 is 0), has
        // no note (21 % 11 is 10), counts as wrong (21 % 3 is 0) and gets the time 51.
        auto state = [answered](int n) {
            if (!answered)
                return QVariantList{QString(), QString(), QString(), QString(),
                                    QString(), QString(), QString()};
            return QVariantList{QStringLiteral("B"),
                                QStringLiteral("已做"),
                                n % 7 == 0 ? QStringLiteral("收藏") : QString(),
                                n % 11 == 0 ? QStringLiteral("a note of mine") : QString(),
                                n % 3 == 0 ? QStringLiteral("1") : QString(),
                                QString::number(30 + n % 90),
                                QString()};
        };
        prepareQuestion(question, "TestContext");
        // Runs on across the papers while n starts again at 1: the first question of paper 2 has
        // the id 81.
        int answerId = 0;
        for (int p = 1; p <= kPapers && ok; ++p) {
            ok = run(paper, {p, QStringLiteral("Paper %1").arg(p), answered ? "2" : "1",
                             answered ? "650" : "", answered ? "1200" : "", "1"});
            for (int n = 1; n <= 80 && ok; ++n) {
                ok = run(question, QVariantList{++answerId, p, n, html, html, html, html, html, html, html,
                                                "B", "Math", "PS", 0}
                                       + state(n));
            }
        }
        // The two arrays run in parallel: the sets in sets[s] own the questions in questions[s],
        // joined by the set number t.
        const char *sets[] = {"Practice_R", "Practice_W", "Practice_M"};
        const char *questions[] = {"TestContext_R", "TestContext_W", "TestContext_M"};
        for (int s = 0; s < 3 && ok; ++s) {
            QSqlQuery set(db);
            set.prepare(QStringLiteral("insert into %1 (TestId, TestName, Status) values (?, ?, ?)")
                            .arg(QLatin1String(sets[s])));
            QSqlQuery practice(db);
            prepareQuestion(practice, questions[s]);
            // Starts again for each section, since each has its own question table; it ends at
            // 400.
            int id = 0;
            for (int t = 1; t <= kSetsPerSection && ok; ++t) {
                ok = run(set, {t, QStringLiteral("Set %1").arg(t), answered ? "完成" : ""});
                for (int n = 1; n <= kQuestionsPerSet && ok; ++n)
                    ok = run(practice, QVariantList{++id, t, n, html, html, html, html, html, html, html, "B",
                                                    "Reading", "RC", 0}
                                           + state(n));
            }
        }
        QSqlQuery word(db);
        word.prepare("insert into Dictionary_Us (Id, Name, Phonetic, Paraphrasing, Fenlei, Biaoji, Shanchu) "
                     "values (?, ?, ?, ?, ?, ?, ?)");
        QSqlQuery drill(db);
        drill.prepare("insert into Dictionary (Name, Paraphrasing, Biaoji, Shanchu) values (?, ?, ?, ?)");
        for (int w = 1; w <= kBuiltInWords && ok; ++w) {
            ok = run(word, {w, QStringLiteral("builtin%1").arg(w), "/x/", "meaning", "ZEP词汇", "", ""})
                 && run(drill, {QStringLiteral("builtin%1").arg(w), "meaning", "", ""});
        }
        // Own words exist only in the answered database and only in Dictionary_Us. Their ids
        // follow the built-in ones, 3001 to 5000, so that the two groups never share an id.
        for (int w = 1; answered && w <= kOwnWords && ok; ++w)
            ok = run(word, {kBuiltInWords + w, QStringLiteral("own%1").arg(w), "", "我的", "自定义", "", ""});
        ok = ok && db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Milliseconds for one export, or -1 when the shell does not start, does not end in time or
// reports an error. The time includes starting the process and opening both databases.
double exportOnce(const QString &source, const QString &target)
{
    // The export creates its tables in the target, so a file left by the previous run would make
    // it fail.
    QFile::remove(target);
    QProcess shell;
    QElapsedTimer timer;
    timer.start();
    shell.start(QStringLiteral("sqlcipher"), {source});
    if (!shell.waitForStarted(10000))
        return -1;
    shell.write(QStringLiteral("PRAGMA key = '%1';\nATTACH DATABASE '%2' AS copy KEY '%1';\n"
                               "SELECT sqlcipher_export('copy');\nDETACH DATABASE copy;\n")
                    .arg(QLatin1String(kPassPhrase), target)
                    .toUtf8());
    // The shell reads its commands up to the end of input; without closing the channel it would
    // wait for more and the call below would run into its timeout.
    shell.closeWriteChannel();
    if (!shell.waitForFinished(120000) || shell.exitCode() != 0)
        return -1;
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    registerSqliteCipherDriver();
    QTemporaryDir dir;
    QTextStream out(stdout);
    const QString shipped = dir.filePath(QStringLiteral("shipped.db"));
    const QString answered = dir.filePath(QStringLiteral("answered.db"));
    const QString record = dir.filePath(QStringLiteral("record/ZELK.db"));
    // QFile::copy does not create folders, so the record's folder has to exist before the first
    // run.
    QDir().mkpath(dir.filePath(QStringLiteral("record")));
    if (!buildDatabase(shipped, false) || !buildDatabase(answered, true))
        return 1;
    out << "record database: " << QFile(answered).size() / 1024 << " KiB, " << kPapers << " papers, "
        << kOwnWords << " own words\n";

    // Text that is no number reads as 0 and is raised to 1, so at least one run is made and the
    // medians have a value to work on.
    const int runs = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 5;
    std::vector<double> migrations;
    std::vector<double> exports;
    for (int i = 0; i < runs; ++i) {
        // Each run migrates a new copy of the answered database, so no run sees the result of the
        // one before. The old file has to go first because QFile::copy does not overwrite. Both
        // steps stay outside the timing.
        QFile::remove(record);
        QFile::copy(answered, record);
        RecordMigration migration(record, shipped, QLatin1String(kPassPhrase));
        QElapsedTimer timer;
        timer.start();
        if (!migration.run()) {
            out << "migration failed: " << migration.errorString() << "\n";
            return 1;
        }
        migrations.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Reads the answered database itself, not the record just migrated, so both figures start
        // from the same content.
        const double exported = exportOnce(answered, dir.filePath(QStringLiteral("export.db")));
        if (exported < 0) {
            out << "the sqlcipher shell's export failed\n";
            return 1;
        }
        exports.push_back(exported);
    }
    const BenchFigures m = benchFiguresOf(migrations);
    const BenchFigures e = benchFiguresOf(exports);
    out << QStringLiteral("migration   ms: min %1 median %2 max %3\n")
               .arg(m.min, 0, 'f', 1)
               .arg(m.median, 0, 'f', 1)
               .arg(m.max, 0, 'f', 1);
    out << QStringLiteral("shell export ms: min %1 median %2 max %3\n")
               .arg(e.min, 0, 'f', 1)
               .arg(e.median, 0, 'f', 1)
               .arg(e.max, 0, 'f', 1);
    // Medians of 300 ms and 150 ms, say, would print 2.00, within the goal.
    out << QStringLiteral("ratio migration/export (medians): %1 (goal <= 3)\n")
               .arg(m.median / e.median, 0, 'f', 2);
    return 0;
}
