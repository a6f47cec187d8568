// How long a second start takes beside a running instance, from its launch
// to its end: handed over to an instance whose lock file names another
// process or that counts process ids in a namespace of its own, against one
// left as it was (goal: the same, ratio at most 1.5); told that an instance
// without a channel runs (its runtime folder's path too long for a socket,
// or a folder at the channel's path), against the time a start gives a hung
// instance to answer (goal: no longer, ratio at most 1); where a folder can
// be made unwritable here, also an instance whose runtime folder cannot be
// written and holds a stale lock file and socket. Each instance is
// this binary running the program's own start (runProgram, as `main` does)
// on folders of its own; a start that shows a box has it closed at once.
//
// Usage: bench_secondstart [rounds | --quick]

#include "bench/benchkit.h"

#include "app/programstart.h"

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
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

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

int runInstance(int &argc, char **argv, bool hang)
{
    return runProgram(argc, argv, [hang]() {
        if (hang) // once the channel listens
            QTimer::singleShot(0, qApp, []() {
                for (;;)
                    QThread::sleep(1);
            });
    });
}

bool answers(const QString &path)
{
    QLocalSocket probe;
    probe.connectToServer(path);
    const bool connected = probe.waitForConnected(200);
    probe.abort();
    return connected;
}

// A socket file at `path` that nobody listens on, as a program that ended
// leaves it.
bool leaveStaleSocket(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool bound =
        fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound;
}

struct Session
{
    QString runtime;
    QProcessEnvironment env;
    std::unique_ptr<QProcess> instance;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && (std::strcmp(argv[1], "--instance") == 0 || std::strcmp(argv[1], "--hung") == 0))
        return runInstance(argc, argv, std::strcmp(argv[1], "--hung") == 0);
    if (argc > 1 && std::strcmp(argv[1], "--second") == 0) {
        qAddPreRoutine(closeBoxesAtOnce);
        return runProgram(argc, argv);
    }

    const int rounds = benchRounds(argc, argv, 5);
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString self = QCoreApplication::applicationFilePath();
    const QString name = QFileInfo(self).fileName();
    const bool namespaces =
        QProcess::execute(QStringLiteral("unshare"), {"--pid", "--fork", "--kill-child", "true"}) == 0;

    // Each kind of instance on folders of its own: a runtime folder (the
    // channel and the lock) and records.
    std::map<QString, Session> sessions;
    auto startSession = [&](const QString &kind, const QString &runtimeName, const QStringList &wrapper,
                            const char *mode) {
        Session &session = sessions[kind];
        const QString root = dir.path() + QLatin1Char('/') + QString::number(sessions.size());
        session.runtime = root + QLatin1Char('/') + runtimeName;
        QDir().mkpath(session.runtime);
        QFile::setPermissions(session.runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        session.env = QProcessEnvironment::systemEnvironment();
        session.env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        session.env.insert(QStringLiteral("HOME"), root);
        session.env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
        session.env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
        session.env.insert(QStringLiteral("XDG_RUNTIME_DIR"), session.runtime);
        session.env.insert(QStringLiteral("APPDATA"), root + QStringLiteral("/appdata"));
        for (const char *proxy : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY"})
            session.env.remove(QString::fromLatin1(proxy));
        if (kind == QLatin1String("folder at the channel's path"))
            QDir().mkpath(session.runtime + QLatin1Char('/') + name + QStringLiteral("/not-ours"));
        if (kind == QLatin1String("runtime folder unwritable")) {
            QFile lock(session.runtime + QLatin1Char('/') + name + QStringLiteral(".lock"));
            lock.open(QIODevice::WriteOnly);
            lock.write("999999\n");
            lock.close();
            leaveStaleSocket(session.runtime + QLatin1Char('/') + name);
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), session.runtime});
        }
        session.instance = std::make_unique<QProcess>();
        session.instance->setProcessEnvironment(session.env);
        session.instance->setWorkingDirectory(root);
        session.instance->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QStringList arguments{QString::fromLatin1(mode)};
        if (wrapper.isEmpty())
            session.instance->start(self, arguments);
        else
            session.instance->start(wrapper.first(), wrapper.mid(1) + QStringList{self} + arguments);
        session.instance->waitForStarted(10000);
    };
    const QStringList ownNamespace{"unshare", "--pid", "--fork", "--kill-child"};
    startSession(QStringLiteral("untouched"), QStringLiteral("runtime"), {}, "--instance");
    startSession(QStringLiteral("lock file names another process"), QStringLiteral("runtime"), {},
                 "--instance");
    if (namespaces)
        startSession(QStringLiteral("own pid namespace"), QStringLiteral("runtime"), ownNamespace,
                     "--instance");
    startSession(QStringLiteral("runtime path too long"), QStringLiteral("runtime-") + QString(100, 'r'), {},
                 "--instance");
    startSession(QStringLiteral("folder at the channel's path"), QStringLiteral("runtime"), {}, "--instance");
    startSession(QStringLiteral("hung"), QStringLiteral("runtime"), {}, "--hung");
    const QString immutable = dir.path() + QStringLiteral("/probe");
    QDir().mkpath(immutable);
    const bool unwritable =
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), immutable}) == 0;
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), immutable});
    if (unwritable)
        startSession(QStringLiteral("runtime folder unwritable"), QStringLiteral("runtime"), {},
                     "--instance");

    // Ready: listening, or saying in its lock file that it cannot.
    QElapsedTimer waited;
    waited.start();
    for (auto &entry : sessions) {
        const QString channel = entry.second.runtime + QLatin1Char('/') + name;
        for (;;) {
            QFile lock(channel + QStringLiteral(".lock"));
            const bool said = lock.open(QIODevice::ReadOnly) && lock.readAll().contains("unreachable");
            if (answers(channel) || said)
                break;
            if (waited.elapsed() > 60000) {
                std::fprintf(stderr, "the instance \"%s\" never got ready\n", qPrintable(entry.first));
                return 1;
            }
            QThread::msleep(50);
        }
    }
    {
        QFile lock(sessions[QStringLiteral("lock file names another process")].runtime + QLatin1Char('/')
                   + name + QStringLiteral(".lock"));
        if (!lock.open(QIODevice::ReadWrite | QIODevice::Truncate)
            || lock.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n') <= 0) {
            std::fprintf(stderr, "the lock file cannot be rewritten\n");
            return 1;
        }
    }

    std::map<QString, std::vector<double>> times;
    std::map<QString, int> exitCodes;
    for (int i = 0; i < rounds; ++i) {
        for (auto &entry : sessions) {
            QProcess second;
            second.setProcessEnvironment(entry.second.env);
            second.setWorkingDirectory(dir.path());
            second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            QElapsedTimer timer;
            timer.start();
            second.start(self, {QStringLiteral("--second"), QStringLiteral("file.txt")});
            if (!second.waitForFinished(60000)) {
                std::fprintf(stderr, "the start beside \"%s\" did not end\n", qPrintable(entry.first));
                return 1;
            }
            times[entry.first].push_back(timer.nsecsElapsed() / 1e6);
            exitCodes[entry.first] = second.exitCode();
        }
    }
    for (auto &entry : sessions) {
        entry.second.instance->kill();
        entry.second.instance->waitForFinished(10000);
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), entry.second.runtime});
    }

    std::map<QString, BenchFigures> figures;
    for (const auto &entry : times) {
        figures[entry.first] = benchFiguresOf(entry.second);
        const BenchFigures &f = figures[entry.first];
        std::printf("second start beside an instance, %s: %.0f ms (min %.0f, max %.0f), exit %d\n",
                    qPrintable(entry.first), f.median, f.min, f.max, exitCodes[entry.first]);
    }
    const double untouched = figures[QStringLiteral("untouched")].median;
    const double hung = figures[QStringLiteral("hung")].median;
    for (const char *kind : {"lock file names another process", "own pid namespace"}) {
        if (figures.count(QString::fromLatin1(kind)))
            std::printf("%s vs untouched: ratio %.2f (goal <= 1.5)\n", kind,
                        untouched > 0 ? figures[QString::fromLatin1(kind)].median / untouched : 0.0);
    }
    for (const char *kind :
         {"runtime path too long", "folder at the channel's path", "runtime folder unwritable"}) {
        if (figures.count(QString::fromLatin1(kind)))
            std::printf("%s vs hung: ratio %.2f (goal <= 1)\n", kind,
                        hung > 0 ? figures[QString::fromLatin1(kind)].median / hung : 0.0);
    }
    if (!namespaces)
        std::printf("no process-id namespace can be made here: that case is left out\n");
    if (!unwritable)
        std::printf("no folder can be made unwritable here: that case is left out\n");
    return 0;
}
