// Whole process from start to the first full paint of the home screen (the
// window and every visible child painted and flushed), against the bare
// program zelk-bare-dialog beside this one: its own executable, linking
// QtWidgets only, that shows one empty maximised QDialog. The home child
// runs the program's own start (runProgram, as `main` does). Children are
// started alternately, each as its own process, on the platform in
// QT_QPA_PLATFORM (offscreen when unset; run under xvfb-run with
// QT_QPA_PLATFORM=xcb for an X server); the medians and their ratio are
// printed (goal: at most 1.5). A third child, the bare dialog run by this
// binary, tells how much of the difference is loading the program's
// libraries rather than its own start.
//
// Usage: bench_home [rounds | --quick]

#include "bench/benchkit.h"
#include "bench/fullpaint.h"

#include "app/programstart.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

int runHome(int &argc, char **argv)
{
    static FullPaint watcher;
    return runProgram(argc, argv, [] { watcher.install(qApp); });
}

// Milliseconds from start to the child's "painted", or -1.
double timeChild(const QString &program, const QStringList &arguments, const QProcessEnvironment &env,
                 const QString &workDir)
{
    QProcess child;
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(workDir);
    QElapsedTimer timer;
    timer.start();
    child.start(program, arguments);
    if (!child.waitForFinished(30000))
        return -1;
    const double ms = timer.nsecsElapsed() / 1e6;
    return child.readAllStandardOutput().contains("painted") ? ms : -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--home") == 0)
        return runHome(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--bare-here") == 0)
        return runBareDialog(argc, argv);

    const int rounds = benchRounds(argc, argv, 15);
    QCoreApplication app(argc, argv);
    // The children never see the user's settings, records, runtime folder or
    // network: no service address is set, so the check request fails at once.
    QTemporaryDir dir;
    const QString runtime = dir.path() + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString platform = qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
                                 ? QStringLiteral("offscreen")
                                 : qEnvironmentVariable("QT_QPA_PLATFORM");
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("APPDATA"), dir.path() + QStringLiteral("/appdata"));
    for (const char *name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY"})
        env.remove(QString::fromLatin1(name));

    const QString self = QCoreApplication::applicationFilePath();
    const QString bareProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/zelk-bare-dialog");
    if (!QFileInfo(bareProgram).isExecutable()) {
        std::fprintf(stderr, "the bare program %s is missing\n", qPrintable(bareProgram));
        return 1;
    }
    std::vector<double> home, bare, bareHere;
    for (int i = 0; i < rounds; ++i) {
        const double b = timeChild(bareProgram, {}, env, dir.path());
        const double h = timeChild(self, {QStringLiteral("--home")}, env, dir.path());
        const double l = timeChild(self, {QStringLiteral("--bare-here")}, env, dir.path());
        if (b < 0 || h < 0 || l < 0) {
            std::fprintf(stderr, "a child did not paint\n");
            return 1;
        }
        bare.push_back(b);
        home.push_back(h);
        bareHere.push_back(l);
    }
    const BenchFigures h = benchFiguresOf(home), b = benchFiguresOf(bare), l = benchFiguresOf(bareHere);
    // Each round starts the children one after the other: the median of
    // the per-round ratios is the least disturbed by a machine whose load
    // drifts during the run.
    std::vector<double> ratios;
    for (size_t i = 0; i < home.size(); ++i)
        ratios.push_back(home[i] / bare[i]);
    const BenchFigures r = benchFiguresOf(ratios);
    std::printf("start to first full paint (%s), median of %d: home screen %.1f ms (min %.1f, max %.1f), "
                "bare program %.1f ms (min %.1f, max %.1f), ratio %.2f (goal <= 1.5)\n",
                qPrintable(platform), rounds, h.median, h.min, h.max, b.median, b.min, b.max,
                b.median > 0 ? h.median / b.median : 0.0);
    std::printf("per-round ratio: median %.2f (min %.2f, max %.2f) (goal <= 1.5)\n", r.median, r.min, r.max);
    std::printf("the bare dialog run by this binary (the program's libraries loaded, none of its start): "
                "%.1f ms (min %.1f, max %.1f), %.2f of the bare program\n",
                l.median, l.min, l.max, b.median > 0 ? l.median / b.median : 0.0);
    return 0;
}
