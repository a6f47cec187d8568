// Cost of the mock-test runner's question work in a bank of 1 paper and in
// one of 100 papers (synthetic, encrypted): opening the runner on a question
// (load and render) and the Next hand-over (store the answer, confirm, load
// and render the next question). Prints the 100/1 ratios (goal: <= 1.2).
//
// Usage: bench_runner [rounds | --quick]

#include "bench/benchmode.h"

#include "app/appconfig.h"
#include "app/examsession.h"
#include "app/recordschema.h"
#include "app/recorddatabase.h"
#include "app/uistate.h"
#include "mocktest/test.h"
#include "platform/sqlitecipherdriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const char kBuild[] = "bench-build";
const char kPass[] = "bench-pass";

QString kindOf(int n)
{
    if (n == 1)
        return QStringLiteral("Writing");
    if (n <= 13)
        return QStringLiteral("IR");
    return n <= 44 ? QStringLiteral("Math") : QStringLiteral("Reading");
}

bool buildBank(const QString &path, int papers)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("SQLITECIPHER"), kBuild);
        db.setDatabaseName(path);
        db.setPassword(QString::fromLatin1(kPass));
        db.setConnectOptions(QStringLiteral("SQLITECIPHER_CREATE"));
        QString error;
        ok = db.open() && RecordSchema::create(db, &error) && db.transaction();
        QSqlQuery q(db);
        ok = ok && q.prepare(QStringLiteral("insert into Test (TestId, TestName, TestKind, Score, TestDate, Choice) "
                                            "values (?, ?, '1', '', '', '1')"));
        for (int t = 1; ok && t <= papers; ++t) {
            q.addBindValue(t);
            q.addBindValue(QStringLiteral("Paper %1").arg(t));
            ok = q.exec();
        }
        ok = ok && q.prepare(QStringLiteral("insert into PassageContext (QuestionRefId, RefPassageContext) values (?, ?)"));
        for (int t = 1; ok && t <= papers; ++t) {
            q.addBindValue(t);
            q.addBindValue(QStringLiteral("<p>Passage of paper %1</p>").arg(t));
            ok = q.exec();
        }
        ok = ok && q.prepare(QStringLiteral(
                "insert into TestContext (AnswerId, TestId, Q_number, Question, Answer_A, Answer_B, Answer_C, "
                "Answer_D, Answer_E, Solution, TrueAnswer, QuestionKind, QuestionType, QuestionRefId, "
                "PersonalAnswer, Answered, Collect, Note, Wrong, Time) "
                "values (?, ?, ?, ?, 'a', 'b', 'c', 'd', 'e', '', 'C', ?, ?, ?, '', '', '', '', '', '')"));
        int answerId = 1;
        for (int t = 1; ok && t <= papers; ++t) {
            for (int n = 1; ok && n <= 80; ++n, ++answerId) {
                q.addBindValue(answerId);
                q.addBindValue(t);
                q.addBindValue(n);
                q.addBindValue(QStringLiteral("<p>Question %1 of paper %2</p>").arg(n).arg(t));
                q.addBindValue(kindOf(n));
                q.addBindValue(n <= 13 ? QStringLiteral("IR-RC-02") : QStringLiteral("RC"));
                q.addBindValue(n >= 45 ? t : 0);
                ok = q.exec();
            }
        }
        ok = ok && db.commit();
        if (!ok)
            std::fprintf(stderr, "cannot build %s: %s %s\n", qPrintable(path), qPrintable(db.lastError().text()),
                         qPrintable(error));
        db.close();
    }
    QSqlDatabase::removeDatabase(kBuild);
    return ok;
}

void pointAt(int testId, int position)
{
    ExamSession::testId = testId;
    ExamSession::testName = QStringLiteral("Paper");
    ExamSession::testKind = QStringLiteral("1");
    ExamSession::activeOrder = defaultSectionOrders[0];
    ExamSession::position = position;
    ExamSession::questionNumber = position;
    ExamSession::listOrigin = QStringLiteral("test_List");
    ExamSession::clockSeconds = 3000;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct Samples
{
    std::vector<double> open;  // construct the runner on a question (load and render)
    std::vector<double> next;  // store an answer, confirm Next, load and render the next question
};

// One round: open a runner on question 50 and move on 20 times.
void measureRound(const QString &path, int testId, Samples *samples)
{
    AppConfig::recordDbPath = path;
    AppConfig::dbPassPhrase = QString::fromLatin1(kPass);
    QElapsedTimer clock;
    pointAt(testId, 50);
    // The connection is opened before the clock starts: its cost is the
    // driver's, measured by bench_reopen.
    connectRecordDatabase();
    openRecordDatabase();
    clock.start();
    auto *runner = new test(nullptr);
    samples->open.push_back(clock.nsecsElapsed() / 1e6);
    runner->show();
    for (int step = 0; step < 20; ++step) {
        clock.start();
        runner->findChild<QPushButton *>(QStringLiteral("B"))->click();
        runner->findChild<QPushButton *>(QStringLiteral("nextButton"))->click();
        samples->next.push_back(clock.nsecsElapsed() / 1e6);
    }
    delete runner;
    closeRecordDatabase();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(resources);
    registerSqliteCipherDriver();
    const int rounds = benchRounds(argc, argv, 15);
    UiState::screenWidth = 1366;
    UiState::screenHeight = 768;

    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("one.db"));
    const QString large = dir.filePath(QStringLiteral("hundred.db"));
    if (!buildBank(small, 1) || !buildBank(large, 100))
        return 1;

    // Answers every confirmation at once.
    QTimer confirmer;
    confirmer.setInterval(0);
    QObject::connect(&confirmer, &QTimer::timeout, [] {
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
                if (button->text() == QLatin1String("YES")) {
                    button->click();
                    return;
                }
            }
        }
    });
    confirmer.start();

    // Rounds alternate between the two banks, so a busy machine weighs on
    // both alike.
    Samples warmUp, one, hundred;
    measureRound(small, 1, &warmUp);
    measureRound(large, 57, &warmUp);
    for (int r = 0; r < rounds; ++r) {
        measureRound(small, 1, &one);
        measureRound(large, 57, &hundred);
    }
    const double openOne = median(one.open), openHundred = median(hundred.open);
    const double nextOne = median(one.next), nextHundred = median(hundred.next);
    std::printf("open on a question: 1 paper %.2f ms, 100 papers %.2f ms, ratio %.2f (goal <= 1.2)\n",
                openOne, openHundred, openHundred / openOne);
    std::printf("Next hand-over:     1 paper %.2f ms, 100 papers %.2f ms, ratio %.2f (goal <= 1.2)\n",
                nextOne, nextHundred, nextHundred / nextOne);
    return 0;
}
