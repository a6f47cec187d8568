// What the single-instance channel's check costs where its folder is open
// to the candidate's own group, so that the group rule walks the account
// database, at 26 accounts and at 200 000 (files of the benchmark's own,
// mounted at /etc/passwd and /etc/group in a mount namespace of its own).
// Per size, over several runs: a start's first look at the folder (the
// accounts walked once), one of the running instance's checks (the verdict
// known), the idle instance's CPU per minute and its longest event-loop
// stall over 15 s, the longest stall while the account files change every
// 5 s (and the walks each change costs), the same with the files dated an
// hour ahead of the clock (its CPU and walks over 15 s), and a second start's
// hand-over to it then. Goal: the checks, the idle CPU and the hand-over
// the same at both sizes (ratios near 1), no stall longer than at 26
// accounts, one walk per change whatever the files' dates.
//
// Usage: bench_channelaccounts [rounds | --quick]

#include "bench/benchkit.h"

#include "app/programstart.h"
#include "platform/channelfolder.h"
#include "platform/usersowngroup.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const int kIdleSeconds = 15;

// A start's box is closed as soon as it shows.
void closeBoxesAtOnce()
{
    auto *watch = new QTimer(QCoreApplication::instance());
    QObject::connect(watch, &QTimer::timeout, watch, []() {
        if (auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            box->reject();
    });
    watch->start(5);
}

// Once ZELK_BENCH_STALL_FILE is there, the instance writes its longest
// event-loop gap since the file was last emptied into it, every 100 ms
// (before, it wakes only twice a second, so that its idle CPU is its own).
void watchStalls()
{
    const QString file = qEnvironmentVariable("ZELK_BENCH_STALL_FILE");
    if (file.isEmpty())
        return;
    auto *tick = new QTimer(qApp);
    auto *since = new QElapsedTimer;
    auto *written = new QElapsedTimer;
    since->start();
    written->start();
    auto longest = std::make_shared<qint64>(0);
    QObject::connect(tick, &QTimer::timeout, tick, [file, since, written, longest]() {
        *longest = qMax(*longest, since->restart());
        if (written->elapsed() < 100)
            return;
        written->restart();
        QFile out(file);
        if (out.open(QIODevice::ReadWrite)) {
            if (out.size() == 0)
                *longest = 0; // emptied: measured from now on
            out.resize(0);
            out.write(QByteArray::number(*longest) + ' ' + QByteArray::number(UsersOwnGroup::walks()) + '\n');
        }
    });
    auto *start = new QTimer(qApp);
    QObject::connect(start, &QTimer::timeout, start, [file, tick, since, start]() {
        if (!QFile::exists(file))
            return;
        since->restart();
        tick->start(5);
        start->stop();
    });
    start->start(500);
}

bool answers(const QString &path)
{
    QLocalSocket probe;
    probe.connectToServer(path);
    const bool connected = probe.waitForConnected(200);
    probe.abort();
    return connected;
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// Rewrites /etc/passwd in place, dated `modified`: a change the verdict
// must follow.
void touchAccounts(time_t modified)
{
    QFile file(QStringLiteral("/etc/passwd"));
    if (!file.open(QIODevice::ReadWrite))
        return;
    const QByteArray content = file.readAll();
    file.seek(0);
    file.write(content);
    file.close();
    const timespec times[2] = {{modified, 0}, {modified, 0}};
    ::utimensat(AT_FDCWD, "/etc/passwd", times, 0);
}

QByteArray accounts(int count)
{
    QByteArray text = "zelk-self:x:" + QByteArray::number(::geteuid()) + ':' + QByteArray::number(::getegid())
                      + "::/root:/bin/sh\n";
    for (int account = 1; account < count; ++account) {
        const QByteArray id = QByteArray::number(100000 + account);
        text += "user" + id + ":x:" + id + ':' + id + ":User " + id + ",,,:/home/user" + id + ":/bin/bash\n";
    }
    return text;
}

QByteArray groups(int count)
{
    QByteArray text = "zelk-self:x:" + QByteArray::number(::getegid()) + ":\n";
    for (int group = 1; group < qMin(count, 1000); ++group) {
        const QByteArray id = QByteArray::number(100000 + group);
        text += "user" + id + ":x:" + id + ":\n";
    }
    return text;
}

// A private runtime folder in a folder open to the user's group, itself in
// a sticky folder open to it: every look walks the group rule three times.
QString groupFolderChain(const QString &base)
{
    const QString sticky = base + QStringLiteral("/group-sticky");
    const QString shared = sticky + QStringLiteral("/group-shared");
    const QString runtime = shared + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    ::chmod(QFile::encodeName(sticky).constData(), 01770);
    ::chmod(QFile::encodeName(shared).constData(), 0770);
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    return runtime;
}

qint64 cpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.value(11).toLongLong() + fields.value(12).toLongLong();
}

// The instance's longest stall and its walks through the accounts so far,
// once it has written them whole.
QList<QByteArray> readStall(const QString &file)
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        QFile in(file);
        const QByteArray said = in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
        if (said.endsWith('\n'))
            return said.trimmed().split(' ');
        QThread::msleep(20);
    }
    return {};
}

// Inside the namespace: one run's figures, one "<name> <value>" a line.
int measure(bool quick)
{
    QTemporaryDir dir;
    const QString self = QCoreApplication::applicationFilePath();
    const QString name = QFileInfo(self).fileName();
    const QString runtime = groupFolderChain(dir.path() + QStringLiteral("/look"));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));

    QElapsedTimer timer;
    timer.start();
    ChannelFolder folder(name);
    std::printf("look %.3f\n", timer.nsecsElapsed() / 1e6);
    if (!folder.isValid() || folder.isReachedThroughOthersNames()) {
        std::fprintf(stderr, "the group folder is not the user's own here\n");
        return 1;
    }
    const int checks = quick ? 5 : 200;
    timer.restart();
    for (int check = 0; check < checks; ++check) {
        const UsersOwnGroup::NoWaiting screen;
        folder.isAtItsName();
    }
    std::printf("check %.3f\n", timer.nsecsElapsed() / 1e3 / checks);

    // The program itself, idle, with its channel in such a folder.
    const QString root = dir.path() + QStringLiteral("/session");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), root);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    env.insert(QStringLiteral("APPDATA"), root + QStringLiteral("/appdata"));
    const QString programRuntime = groupFolderChain(root);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), programRuntime);
    const QString stallFile = root + QStringLiteral("/stalls");
    env.insert(QStringLiteral("ZELK_BENCH_STALL_FILE"), stallFile);
    for (const char *proxy : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY"})
        env.remove(QString::fromLatin1(proxy));
    QProcess instance;
    instance.setProcessEnvironment(env);
    instance.setWorkingDirectory(root);
    instance.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    instance.start(self, {QStringLiteral("--instance")});
    const QString channel = programRuntime + QLatin1Char('/') + name;
    QElapsedTimer waited;
    waited.start();
    while (!answers(channel)) {
        if (waited.elapsed() > 60000) {
            std::fprintf(stderr, "the instance never listened\n");
            return 1;
        }
        QThread::msleep(50);
    }
    QThread::sleep(2);
    const int idle = quick ? 2 : kIdleSeconds;
    const qint64 before = cpuTicks(instance.processId());
    QThread::sleep(ulong(idle));
    const qint64 after = cpuTicks(instance.processId());
    std::printf("cpu %.3f\n", double(after - before) / double(::sysconf(_SC_CLK_TCK)) * 60.0 / idle);
    writeFile(stallFile, QByteArray());
    QThread::sleep(1);
    const QByteArray walksBefore = readStall(stallFile).value(1);
    writeFile(stallFile, QByteArray());
    // The CPU of the instance watched for stalls (which costs it some),
    // against which the same with the files dated ahead is told.
    const qint64 watchedBefore = cpuTicks(instance.processId());
    QThread::sleep(ulong(idle));
    const qint64 watchedTicks = cpuTicks(instance.processId()) - watchedBefore;
    const QList<QByteArray> idleFigures = readStall(stallFile);
    std::printf("stall %s\n", idleFigures.value(0).constData());
    std::printf("idle-walks %lld\n", idleFigures.value(1).toLongLong() - walksBefore.toLongLong());
    // The account files change now and then: walked again, off the screen.
    writeFile(stallFile, QByteArray());
    const time_t longAgo = ::time(nullptr) - 86400;
    for (int second = 0; second < idle; ++second) {
        if (second % 5 == 0)
            touchAccounts(longAgo + second);
        QThread::sleep(1);
    }
    const QList<QByteArray> changingFigures = readStall(stallFile);
    std::printf("stall-changing %s\n", changingFigures.value(0).constData());
    const int changes = (idle + 4) / 5;
    std::printf("changing-walks %.3f\n",
                double(changingFigures.value(1).toLongLong() - idleFigures.value(1).toLongLong()) / changes);
    // Dated ahead of the clock, as after the clock was set back: one walk
    // for the change, not one at every check.
    writeFile(stallFile, QByteArray());
    touchAccounts(::time(nullptr) + 3600);
    const qint64 aheadBefore = cpuTicks(instance.processId());
    QThread::sleep(ulong(idle));
    const qint64 aheadAfter = cpuTicks(instance.processId());
    std::printf("cpu-ahead %.3f\n", double(aheadAfter - aheadBefore - watchedTicks)
                                        / double(::sysconf(_SC_CLK_TCK)) * 60.0 / idle);
    const QList<QByteArray> aheadFigures = readStall(stallFile);
    std::printf("stall-ahead %s\n", aheadFigures.value(0).constData());
    std::printf("ahead-walks %lld\n",
                aheadFigures.value(1).toLongLong() - changingFigures.value(1).toLongLong());

    const int starts = quick ? 1 : 5;
    for (int start = 0; start < starts; ++start) {
        QProcess second;
        second.setProcessEnvironment(env);
        second.setWorkingDirectory(root);
        second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        timer.restart();
        second.start(self, {QStringLiteral("--second"), QStringLiteral("file.txt")});
        if (!second.waitForFinished(60000) || second.exitCode() != 0) {
            std::fprintf(stderr, "the second start did not hand over\n");
            return 1;
        }
        std::printf("handover %.3f\n", timer.nsecsElapsed() / 1e6);
    }
    instance.kill();
    instance.waitForFinished(10000);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--instance") == 0)
        return runProgram(argc, argv, []() { watchStalls(); });
    if (argc > 1 && std::strcmp(argv[1], "--second") == 0) {
        qAddPreRoutine(closeBoxesAtOnce);
        return runProgram(argc, argv);
    }
    // "--accounts <passwd> <group> <arguments>": this program again with
    // those files as the account database, in a mount namespace of its own.
    if (argc > 3 && std::strcmp(argv[1], "--accounts") == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount(argv[2], "/etc/passwd", nullptr, MS_BIND, nullptr) != 0
            || ::mount(argv[3], "/etc/group", nullptr, MS_BIND, nullptr) != 0)
            return 125;
        argv[3] = argv[0];
        ::execv("/proc/self/exe", argv + 3);
        return 127;
    }
    if (argc > 1 && std::strcmp(argv[1], "--measure") == 0) {
        QCoreApplication app(argc, argv);
        return measure(argc > 2 && std::strcmp(argv[2], "quick") == 0);
    }

    const bool quick = benchQuickMode(argc, argv);
    const int rounds = benchRounds(argc, argv, 3);
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString self = QCoreApplication::applicationFilePath();
    const std::vector<int> sizes{26, quick ? 2000 : 200000};
    // figures[size][name]: one value per run (per start for the hand-over)
    std::map<int, std::map<QString, std::vector<double>>> figures;
    for (const int size : sizes) {
        const QString passwd = dir.path() + QStringLiteral("/passwd-%1").arg(size);
        const QString group = dir.path() + QStringLiteral("/group-%1").arg(size);
        if (!writeFile(passwd, accounts(size)) || !writeFile(group, groups(size))) {
            std::fprintf(stderr, "the account files cannot be written\n");
            return 1;
        }
        for (int round = 0; round < rounds; ++round) {
            // Each run starts from files dated a day ago (the last one left
            // them dated ahead).
            const time_t longAgo = ::time(nullptr) - 86400;
            const timespec times[2] = {{longAgo, 0}, {longAgo, 0}};
            ::utimensat(AT_FDCWD, QFile::encodeName(passwd).constData(), times, 0);
            ::utimensat(AT_FDCWD, QFile::encodeName(group).constData(), times, 0);
            QProcess run;
            run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            run.start(self, {QStringLiteral("--accounts"), passwd, group, QStringLiteral("--measure"),
                             quick ? QStringLiteral("quick") : QStringLiteral("full")});
            if (!run.waitForFinished(600000)) {
                std::fprintf(stderr, "a run did not end\n");
                return 1;
            }
            if (run.exitCode() == 125) {
                std::printf(
                    "no account database of the benchmark's own can be mounted here: nothing measured\n");
                return 0;
            }
            if (run.exitCode() != 0)
                return 1;
            const QList<QByteArray> lines = run.readAllStandardOutput().split('\n');
            for (const QByteArray &line : lines) {
                const QList<QByteArray> parts = line.split(' ');
                if (parts.size() == 2)
                    figures[size][QString::fromLatin1(parts[0])].push_back(parts[1].toDouble());
            }
        }
    }
    const std::vector<std::pair<QString, const char *>> names{
        {QStringLiteral("look"), "a start's first look (ms)"},
        {QStringLiteral("check"), "one check of the instance (us)"},
        {QStringLiteral("cpu"), "idle instance's CPU per minute (s)"},
        {QStringLiteral("stall"), "longest stall of the idle instance (ms)"},
        {QStringLiteral("idle-walks"), "walks through the accounts of the idle instance"},
        {QStringLiteral("stall-changing"), "longest stall, account files changing every 5 s (ms)"},
        {QStringLiteral("changing-walks"), "walks through the accounts per change of the account files"},
        {QStringLiteral("cpu-ahead"),
         "instance's CPU per minute, account files dated an hour ahead, beyond the same with them unchanged (s)"},
        {QStringLiteral("stall-ahead"), "longest stall, account files dated an hour ahead (ms)"},
        {QStringLiteral("ahead-walks"), "walks through the accounts, files dated an hour ahead, one change"},
        {QStringLiteral("handover"), "second start's hand-over (ms)"},
    };
    for (const auto &entry : names) {
        std::printf("%s:\n", entry.second);
        for (const int size : sizes) {
            const BenchFigures f = benchFiguresOf(figures[size][entry.first]);
            std::printf("  %6d accounts: min %.3f, median %.3f, max %.3f\n", size, f.min, f.median, f.max);
        }
        const double small = benchFiguresOf(figures[sizes[0]][entry.first]).median;
        const double large = benchFiguresOf(figures[sizes[1]][entry.first]).median;
        std::printf("  ratio %d/%d: %.2f\n", sizes[1], sizes[0], small > 0 ? large / small : 0.0);
    }
    std::printf("goal: ratios near 1 for the check, the CPU and the hand-over\n");
    return 0;
}
