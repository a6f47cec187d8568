// Whole process from start to the first full paint of the home screen (the
// window and every visible child painted and flushed), against a bare Qt
// widgets program (this binary, same flags) that shows one empty maximised
// QDialog. The home child runs the program's own start (runProgram, as
// `main` does). Children are started alternately, each as its own process,
// offscreen; the medians and their ratio are printed (goal: at most 1.5).
//
// Usage: bench_home [rounds | --quick]

#include "bench/benchkit.h"

#include "app/programstart.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Ends the process once a top-level window and all its visible children
// have been painted and that paint has been flushed: the expose or update
// request that paints is delivered here, so the end is taken right after its
// flush, before any work the program queued for after its first paint.
class FullPaint : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (done)
            return false;
        if ((event->type() == QEvent::Expose || event->type() == QEvent::UpdateRequest)
            && !delivering) {
            delivering = true;
            watched->event(event); // paints and flushes
            delivering = false;
            if (done)
                finish();
            return true;
        }
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        painted.insert(widget);
        QWidget *window = widget->window();
        if (!painted.contains(window))
            return false;
        for (QWidget *child : window->findChildren<QWidget *>()) {
            if (child->isVisible() && !child->visibleRegion().isEmpty() && child != widget
                && !painted.contains(child))
                return false;
        }
        done = true;
        if (!delivering) // painted some other way: end once it is flushed
            QTimer::singleShot(0, [] { finish(); });
        return false;
    }

private:
    static void finish()
    {
        std::fputs("painted\n", stdout);
        std::fflush(stdout);
        std::_Exit(0); // the time to tear down is not measured
    }

    QSet<QWidget *> painted;
    bool done = false;
    bool delivering = false;
};

void failAfterTimeout()
{
    QTimer::singleShot(20000, [] {
        std::fputs("no full paint\n", stderr);
        std::_Exit(1);
    });
}

int runHome(int &argc, char **argv)
{
    static FullPaint watcher;
    return runProgram(argc, argv, [] {
        qApp->installEventFilter(&watcher);
        failAfterTimeout();
    });
}

int runBare(int &argc, char **argv)
{
    QApplication app(argc, argv);
    FullPaint watcher;
    app.installEventFilter(&watcher);
    failAfterTimeout();
    auto *window = new QDialog;
    window->showMaximized();
    return app.exec();
}

// Milliseconds from start to the child's "painted", or -1.
double timeChild(const QString &program, const QString &mode, const QProcessEnvironment &env,
                 const QString &workDir)
{
    QProcess child;
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(workDir);
    QElapsedTimer timer;
    timer.start();
    child.start(program, {mode});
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
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0)
        return runBare(argc, argv);

    const int rounds = benchRounds(argc, argv, 15);
    QCoreApplication app(argc, argv);
    // The children never see the user's settings, records, runtime folder or
    // network: no service address is set, so the check request fails at once.
    QTemporaryDir dir;
    const QString runtime = dir.path() + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("APPDATA"), dir.path() + QStringLiteral("/appdata"));
    for (const char *name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY"})
        env.remove(QString::fromLatin1(name));

    const QString self = QCoreApplication::applicationFilePath();
    std::vector<double> home, bare;
    for (int i = 0; i < rounds; ++i) {
        const double b = timeChild(self, QStringLiteral("--bare"), env, dir.path());
        const double h = timeChild(self, QStringLiteral("--home"), env, dir.path());
        if (b < 0 || h < 0) {
            std::fprintf(stderr, "a child did not paint\n");
            return 1;
        }
        bare.push_back(b);
        home.push_back(h);
    }
    const BenchFigures h = benchFiguresOf(home), b = benchFiguresOf(bare);
    // Each round starts both children one after the other: the median of
    // the per-round ratios is the least disturbed by a machine whose load
    // drifts during the run.
    std::vector<double> ratios;
    for (size_t i = 0; i < home.size(); ++i)
        ratios.push_back(home[i] / bare[i]);
    const BenchFigures r = benchFiguresOf(ratios);
    std::printf("start to first full paint, median of %d: home screen %.1f ms (min %.1f, max %.1f), "
                "bare dialog %.1f ms (min %.1f, max %.1f), ratio %.2f (goal <= 1.5)\n",
                rounds, h.median, h.min, h.max, b.median, b.min, b.max, b.median > 0 ? h.median / b.median : 0.0);
    std::printf("per-round ratio: median %.2f (min %.2f, max %.2f) (goal <= 1.5)\n", r.median, r.min, r.max);
    return 0;
}
