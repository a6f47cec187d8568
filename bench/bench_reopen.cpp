// Reopen cost of the shared connection: every screen change closes, removes,
// re-adds and opens "QBond" and then runs a query. Compares an encrypted
// database with the same on a plain one and prints the ratio (goal: <= 3).
//
// Usage: bench_reopen [iterations | --quick]

#include "bench/benchmode.h"
#include "platform/sqlitecipherdriver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <cstdio>

namespace {

const char kConn[] = "QBond";

bool makeDatabase(const QString &path, const QString &pass)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("SQLITECIPHER"), kConn);
        db.setDatabaseName(path);
        db.setPassword(pass);
        db.setConnectOptions(QStringLiteral("SQLITECIPHER_CREATE"));
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(
                QStringLiteral("CREATE TABLE TestContext (TestId INTEGER, Q_number INTEGER, Note TEXT)"));
            ok = ok && db.transaction();
            ok = ok && q.prepare(QStringLiteral("INSERT INTO TestContext VALUES (?, ?, ?)"));
            for (int i = 0; ok && i < 2000; ++i) {
                q.addBindValue(i / 80);
                q.addBindValue(i % 80);
                q.addBindValue(QStringLiteral("笔记 %1").arg(i));
                ok = q.exec();
            }
            ok = ok && db.commit();
        }
        if (!ok)
            std::fprintf(stderr, "cannot build %s: %s\n", qPrintable(path),
                         qPrintable(db.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(kConn);
    return ok;
}

// Milliseconds for the given number of close/re-add/open/query rounds, or -1.
double measure(const QString &path, const QString &pass, int iterations)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < iterations; ++i) {
        {
            QSqlDatabase old = QSqlDatabase::database(kConn, false);
            old.close();
        }
        QSqlDatabase::removeDatabase(kConn);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("SQLITECIPHER"), kConn);
        db.setDatabaseName(path);
        db.setPassword(pass);
        if (!db.open()) {
            std::fprintf(stderr, "open failed: %s\n", qPrintable(db.lastError().text()));
            return -1;
        }
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("select count(*) from sqlite_master")) || !q.next()) {
            std::fprintf(stderr, "query failed: %s\n", qPrintable(q.lastError().text()));
            return -1;
        }
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    {
        QSqlDatabase old = QSqlDatabase::database(kConn, false);
        old.close();
    }
    QSqlDatabase::removeDatabase(kConn);
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    registerSqliteCipherDriver();

    const int iterations = benchRounds(argc, argv, 200);

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString encrypted = dir.filePath(QStringLiteral("encrypted.db"));
    const QString plain = dir.filePath(QStringLiteral("plain.db"));
    // A bench-only pass phrase of the program's usual shape.
    const QString pass = QStringLiteral("246810");
    if (!makeDatabase(encrypted, pass) || !makeDatabase(plain, QString()))
        return 1;

    // One open of each first, so that both start warm (the first encrypted
    // open derives the key once per process by design).
    QElapsedTimer first;
    first.start();
    if (measure(encrypted, pass, 1) < 0 || measure(plain, QString(), 1) < 0)
        return 1;
    const double firstMs = first.nsecsElapsed() / 1e6;

    // Alternate short blocks of both, so that a change in machine load
    // between the two halves does not skew the ratio.
    const int blocks = qMin(10, iterations);
    double encryptedMs = 0;
    double plainMs = 0;
    int done = 0;
    for (int b = 0; b < blocks; ++b) {
        const int n = iterations * (b + 1) / blocks - done;
        done += n;
        const double e = measure(encrypted, pass, n);
        const double p = measure(plain, QString(), n);
        if (e < 0 || p < 0)
            return 1;
        encryptedMs += e;
        plainMs += p;
    }

    std::printf("reopen + one query, %d iterations\n", iterations);
    std::printf("  first open of both files: %8.3f ms\n", firstMs);
    std::printf("  encrypted: %8.3f ms total, %7.3f ms per reopen\n", encryptedMs, encryptedMs / iterations);
    std::printf("  plain:     %8.3f ms total, %7.3f ms per reopen\n", plainMs, plainMs / iterations);
    std::printf("  ratio encrypted/plain: %.2f (goal <= 3)\n", encryptedMs / plainMs);
    return 0;
}
