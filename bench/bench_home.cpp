// Time from process start to the first paint of the home screen (offscreen),
// against a bare program that shows one empty QDialog. The two are started
// alternately as child processes of this program; the median times and
// their ratio are printed (goal: at most 1.5).
//
// Usage: bench_home [rounds]

#include "app/appconfig.h"
#include "app/mainwindow.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

// Outside any namespace: the macro declares the resource initialiser.
static void initResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace {

// Ends the child at the first paint of the watched window.
class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            std::fputs("painted\n", stdout);
            std::fflush(stdout);
            std::_Exit(0); // the time to tear down is not measured
        }
        return false;
    }
};

int runChild(int argc, char **argv, bool home)
{
    initResources();
    QApplication app(argc, argv);
    FirstPaint watcher;
    if (home) {
        AppConfig::appDir = QString::fromLocal8Bit(qgetenv("ZELK_BENCH_APPDIR"));
        auto *window = new MainWindow(nullptr);
        window->installEventFilter(&watcher);
        window->show();
    } else {
        auto *window = new QDialog;
        window->installEventFilter(&watcher);
        window->showMaximized();
    }
    return app.exec();
}

// Milliseconds from start to the child's "painted", or -1.
double timeChild(const QString &program, const QString &mode, const QProcessEnvironment &env)
{
    QProcess child;
    child.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    child.start(program, {mode});
    if (!child.waitForFinished(30000))
        return -1;
    const double ms = timer.nsecsElapsed() / 1e6;
    return child.readAllStandardOutput().contains("painted") ? ms : -1;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--home") == 0)
        return runChild(argc, argv, true);
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0)
        return runChild(argc, argv, false);

    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    // The children never see the user's settings, records or network: no
    // service address is set, so the check request fails at once.
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("APPDATA"), dir.path() + QStringLiteral("/appdata"));
    env.insert(QStringLiteral("ZELK_BENCH_APPDIR"), dir.path());
    env.remove(QStringLiteral("http_proxy"));
    env.remove(QStringLiteral("HTTP_PROXY"));

    const QString self = QCoreApplication::applicationFilePath();
    std::vector<double> home, bare;
    for (int i = 0; i < rounds; ++i) {
        const double b = timeChild(self, QStringLiteral("--bare"), env);
        const double h = timeChild(self, QStringLiteral("--home"), env);
        if (b < 0 || h < 0) {
            std::fprintf(stderr, "a child did not paint\n");
            return 1;
        }
        bare.push_back(b);
        home.push_back(h);
    }
    const double mh = median(home), mb = median(bare);
    const double fh = *std::min_element(home.begin(), home.end());
    const double fb = *std::min_element(bare.begin(), bare.end());
    std::printf("first paint, median of %d: home screen %.1f ms, empty dialog %.1f ms, ratio %.2f (goal <= 1.5)\n",
                rounds, mh, mb, mb > 0 ? mh / mb : 0.0);
    // The fastest runs show the cost with the least noise from a busy machine.
    std::printf("first paint, fastest: home screen %.1f ms, empty dialog %.1f ms, ratio %.2f\n",
                fh, fb, fb > 0 ? fh / fb : 0.0);
    return 0;
}
