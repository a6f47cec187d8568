#pragma once

// What the benchmarks share: the program's set-up around the QApplication,
// banks made by the bank builder from the demo sources at any scale, the
// figures of a series, and a hand that answers every YES confirmation.
//
//     int main(int argc, char **argv)
//     {
//         benchUseOffscreen();
//         QApplication app(argc, argv);
//         benchPrepareProgram();
//         QTemporaryDir dir;
//         const QString bank = buildBenchBank(dir.filePath("large"), {100, 0}, kPass);
//         ...
//         const BenchFigures f = benchFiguresOf(samples);
//     }

#include "bench/benchmode.h"

#include "bank/questionbankbuilder.h"
#include "platform/sqlitecipherdriver.h"
#include "store/appconfig.h"
#include "store/recorddatabase.h"
#include "store/recordschema.h"
#include "ui/uistate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

// Before the QApplication: no window on screen unless a platform was asked for.
inline void benchUseOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Leaves out of the output what is no figure: the program's debug lines
// (a book's "success" on every delete) and the offscreen platform's word on
// every window that asks to be raised.
inline void benchQuietChatter()
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg && !message.contains(QLatin1String("does not support raise()")))
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
}

// After it: the program's resources and database driver, and the screen
// size the screens take theirs from.
inline void benchPrepareProgram(int screenHeight = 768)
{
    Q_INIT_RESOURCE(resources);
    registerSqliteCipherDriver();
    UiState::screenWidth = 1366;
    UiState::screenHeight = screenHeight;
}

// Points the program's record database at `path` and opens the shared
// connection, before a clock starts: the connection's own cost is the
// driver's, measured by bench_reopen.
inline void benchOpenRecords(const QString &path, const QString &passPhrase)
{
    AppConfig::recordDbPath = path;
    AppConfig::dbPassPhrase = passPhrase;
    connectRecordDatabase();
    openRecordDatabase();
}

// How large a bench bank is: mock-test papers (0: those of the sources) and
// copies of every practice set (0: each set once).
struct BenchBankSize
{
    int papers = 0;
    int practiceCopies = 0;
};

// Builds a bank into `installDir`; the database's path, empty on failure
// (said on stderr).
inline QString buildBenchBank(const QString &installDir, const BenchBankSize &size, const QString &passPhrase)
{
    QuestionBankBuilder builder;
    if (size.papers > 0)
        builder.setPaperCount(size.papers);
    if (size.practiceCopies > 0)
        builder.setScaleCopies(size.practiceCopies);
    if (!builder.load(QStringLiteral(ZELK_SOURCE_DIR "/data"))
        || !builder.write(installDir, passPhrase, QDate(2030, 1, 5))) {
        std::fprintf(stderr, "cannot build the bank: %s\n", qPrintable(builder.errorString()));
        return QString();
    }
    return QuestionBankBuilder::databasePath(installDir);
}

// Runs `work` on a connection of its own to `path` (the file made when
// `create`), then closes it; false, said on stderr after `what`, when the
// database did not open or `work` failed.
inline bool withBenchConnection(const QString &path, const QString &passPhrase, bool create, const char *what,
                                const std::function<bool(QSqlDatabase &, QSqlQuery &)> &work)
{
    const QString name = QStringLiteral("bench-connection");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("SQLITECIPHER"), name);
        db.setDatabaseName(path);
        db.setPassword(passPhrase);
        if (create)
            db.setConnectOptions(QStringLiteral("SQLITECIPHER_CREATE"));
        QSqlQuery query(db);
        ok = db.open() && work(db, query);
        if (!ok)
            std::fprintf(stderr, "%s: %s %s\n", what, qPrintable(db.lastError().text()),
                         qPrintable(query.lastError().text()));
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Question rows a bench makes carry the texts of the demo bank at their
// real length: this keeps Question, Answer_A to Answer_E and Solution of
// every row of `table` (as the bank builder wrote them from the sources), in
// stored order, in the temporary table bench_texts, whose rowids run 1 to n.
// A row made from number i takes them with
// "join bench_texts t on t.rowid = i % n + 1". Returns n; 0 on failure.
inline int keepBenchQuestionTexts(QSqlQuery &query, const QString &table)
{
    if (!query.exec(QStringLiteral("drop table if exists temp.bench_texts"))
        || !query.exec(QStringLiteral("create temp table bench_texts as select Question, Answer_A, Answer_B, "
                                      "Answer_C, Answer_D, Answer_E, Solution from %1 order by rowid")
                           .arg(table))
        || !query.exec(QStringLiteral("select count(*) from bench_texts")) || !query.next())
        return 0;
    const int count = query.value(0).toInt();
    query.finish();
    return count;
}

// The columns and values of those texts in an insert that joins
// bench_texts as t.
inline QString benchTextColumns()
{
    return QStringLiteral("Question, Answer_A, Answer_B, Answer_C, Answer_D, Answer_E, Solution");
}
inline QString benchTextValues()
{
    return QStringLiteral(
        "t.Question, t.Answer_A, t.Answer_B, t.Answer_C, t.Answer_D, t.Answer_E, t.Solution");
}

// Runs `change` (statements that give a bench bank its answers and marks)
// on its own connection to `path`; false, said on stderr, when it failed.
inline bool changeBenchBank(const QString &path, const QString &passPhrase,
                            const std::function<bool(QSqlQuery &)> &change)
{
    return withBenchConnection(path, passPhrase, false, "bank",
                               [&change](QSqlDatabase &, QSqlQuery &query) { return change(query); });
}

// Creates an empty record database at `path` (every table and index of the
// schema) and runs `fill` on it in one transaction; false, said on stderr,
// when it failed.
inline bool createBenchRecords(const QString &path, const QString &passPhrase,
                               const std::function<bool(QSqlQuery &)> &fill)
{
    return withBenchConnection(path, passPhrase, true, "records",
                               [&fill](QSqlDatabase &db, QSqlQuery &query) {
                                   QString error;
                                   if (!RecordSchema::create(db, &error)) {
                                       std::fprintf(stderr, "schema: %s\n", qPrintable(error));
                                       return false;
                                   }
                                   return db.transaction() && fill(query) && db.commit();
                               });
}

// VmRSS of this process in MB; 0 when it cannot be read.
inline double benchResidentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

struct BenchFigures
{
    double min = 0;
    double median = 0;
    double max = 0;
};

inline BenchFigures benchFiguresOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    if (values.empty())
        return {};
    return {values.front(), values[values.size() / 2], values.back()};
}

inline double benchMedian(const std::vector<double> &values)
{
    return benchFiguresOf(values).median;
}

// Clicks YES in every modal dialog as soon as it shows (the Next
// confirmations), while it lives.
class BenchYesClicker
{
public:
    BenchYesClicker()
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            if (QWidget *dialog = QApplication::activeModalWidget()) {
                for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
                    if (button->text() == QLatin1String("YES")) {
                        button->click();
                        return;
                    }
                }
            }
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};
