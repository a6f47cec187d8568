/*
 * Starts a private X server, and a window manager when asked, as child processes, then acts on
 * that display by running command-line X tools. The constructor tries startServer() and then
 * startOpenbox(); the window manager needs the DISPLAY that the server step sets. The static
 * methods keep no state and reach the display only through that variable, which each tool process
 * inherits. Readiness is found by polling: a tool is run again and again until it succeeds or a
 * deadline passes. Teardown goes the other way round, window manager before server.
 */
#include "virtualdisplay.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Bounds one wait of 20 seconds, not a whole start: starting a program, waiting until it answers
// and each single tool run have their own.
constexpr int startMs = 20000;

// A program that ends with the test process, also with one that aborts
// (a failed check under Qt Test's bound ends it at once): no X server or
// window manager is left behind.
class BoundProcess : public QProcess
{
protected:
    // Runs in the child between fork and exec, and the setting survives the exec. Linux sends the
    // signal when the thread that started the child ends, so that thread has to live as long as
    // the display is needed.
    void setupChildProcess() override { ::prctl(PR_SET_PDEATHSIG, SIGTERM); }
};

// None gives a null string; missingPrograms() therefore asks only for a real manager.
QString programFor(VirtualDisplay::Manager manager)
{
    return manager == VirtualDisplay::Manager::Openbox ? QStringLiteral("openbox") : QString();
}

// True only for a tool that started, ended by itself within the bound and returned 0. A tool that
// could not be started counts as a failure like any other.
bool runTool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    return tool.waitForFinished(startMs) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// Asks politely first and kills after 5 seconds, so a stuck program costs about 10 seconds at
// most. The pointer is null afterwards, which makes a second call, or one for a program never
// started, harmless.
void stop(std::unique_ptr<QProcess> &process)
{
    if (!process)
        return;
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
    process.reset();
}

} // namespace

VirtualDisplay::VirtualDisplay(const QSize &size, Manager manager)
    : savedDisplay(qgetenv("DISPLAY"))
    , hadDisplay(qEnvironmentVariableIsSet("DISPLAY"))
{
    // hadDisplay is kept beside savedDisplay because qgetenv() returns an empty value both for an
    // unset and for an empty variable, and the destructor has to tell them apart.
    const QStringList missing = missingPrograms(manager);
    if (!missing.isEmpty()) {
        m_problem = QStringLiteral("not installed: ") + missing.join(QStringLiteral(", "));
        return;
    }
    // A start that fails is made again on a new display: once, in a run
    // beside a loaded machine's other tests, openbox found none there.
    QStringList problems;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // isRunning() means an empty m_problem, so the text of a failed attempt must not survive
        // into one that succeeds. The texts collected in `problems` come back only when all three
        // attempts failed.
        m_problem.clear();
        if (startServer(size) && (manager == Manager::None || startOpenbox()))
            return;
        problems << m_problem;
        qWarning("VirtualDisplay: %s; trying a new display", qPrintable(m_problem));
        // The window manager is a client of the server and goes first; both pointers must be empty
        // before the next attempt fills them.
        stop(windowManager);
        stop(server);
    }
    m_problem = problems.join(QStringLiteral("; "));
}

VirtualDisplay::~VirtualDisplay()
{
    stop(windowManager);
    stop(server);
    if (hadDisplay)
        qputenv("DISPLAY", savedDisplay);
    else
        qunsetenv("DISPLAY");
}

// Static, so a test can ask before it builds a display. The names come back in the order they are
// looked up on the PATH.
QStringList VirtualDisplay::missingPrograms(Manager manager)
{
    QStringList missing;
    QStringList programs{QStringLiteral("Xvfb"), QStringLiteral("xdotool"), QStringLiteral("xwininfo"),
                         QStringLiteral("xprop")};
    if (manager != Manager::None)
        programs << programFor(manager);
    for (const QString &program : qAsConst(programs)) {
        if (QStandardPaths::findExecutable(program).isEmpty())
            missing << program;
    }
    return missing;
}

bool VirtualDisplay::startServer(const QSize &size)
{
    // The server picks a free display itself and writes its number into
    // the pipe: no guess that another test could take first.
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        m_problem = QStringLiteral("no pipe for the display number");
        return false;
    }
    ::fcntl(pipeEnds[0], F_SETFD, FD_CLOEXEC);
    // Only the read end was marked to close on exec. The write end has to stay open in Xvfb, which
    // is told its descriptor number on the command line.
    server = std::make_unique<BoundProcess>();
    // Merged, so that readAll() in the messages below holds what the server wrote to either
    // stream.
    server->setProcessChannelMode(QProcess::MergedChannels);
    // Without the keyboard's repeat: a test held off the processor between
    // a key's press and its release would type it many times.
    server->start(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QString::number(pipeEnds[1]), QStringLiteral("-r"),
                   QStringLiteral("-screen"), QStringLiteral("0"),
                   QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
                   QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    // After this wait the parent closes its own copy of the write end. While that copy is open, a
    // server that died would give no end of file, and the loop below would wait out its deadline.
    const bool started = server->waitForStarted(startMs);
    ::close(pipeEnds[1]);
    QByteArray number;
    const QDeadlineTimer deadline(startMs);
    // Read byte by byte up to the newline that ends the number: display 99 arrives as "99\n" and
    // becomes the name ":99". A server that never started skips the loop and falls into the
    // failure branch.
    while (started && !number.endsWith('\n') && !deadline.hasExpired()) {
        pollfd readEnd{pipeEnds[0], POLLIN, 0};
        if (::poll(&readEnd, 1, int(deadline.remainingTime())) <= 0)
            break;
        char c = 0;
        if (::read(pipeEnds[0], &c, 1) != 1)
            break;
        number.append(c);
    }
    ::close(pipeEnds[0]);
    // Without the newline the number may be cut short, "9" instead of "99", so it is not used.
    if (!number.endsWith('\n')) {
        server->kill();
        server->waitForFinished(5000);
        m_problem = QStringLiteral("Xvfb did not start: ") + QString::fromLocal8Bit(server->readAll());
        server.reset();
        return false;
    }
    m_name = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    qputenv("DISPLAY", m_name.toLocal8Bit());
    // A number in the pipe does not yet show that clients are served, so a harmless query is
    // repeated until it succeeds. It shares the deadline of the pipe, and a server that has ended
    // stops the wait early. The caller stops the server after a failure.
    while (!runTool({QStringLiteral("getdisplaygeometry")})) {
        if (deadline.hasExpired() || server->state() == QProcess::NotRunning) {
            m_problem = QStringLiteral("Xvfb took no clients: ") + QString::fromLocal8Bit(server->readAll());
            return false;
        }
        QThread::msleep(50);
    }
    return true;
}

bool VirtualDisplay::startOpenbox()
{
    windowManager = std::make_unique<BoundProcess>();
    windowManager->setProcessChannelMode(QProcess::ForwardedChannels);
    // Taken after startServer() has set DISPLAY, so the copy handed to openbox names the new
    // server.
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        variables.insert(QString::fromLatin1(name), managerHome.path());
    windowManager->setProcessEnvironment(variables);
    windowManager->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!windowManager->waitForStarted(startMs)) {
        m_problem = QStringLiteral("openbox did not start");
        return false;
    }
    // Managing once it publishes its desktops on the root window.
    const QDeadlineTimer deadline(startMs);
    while (!runTool({QStringLiteral("get_desktop")})) {
        if (deadline.hasExpired() || windowManager->state() == QProcess::NotRunning) {
            m_problem = QStringLiteral("openbox did not take the display %1").arg(m_name);
            return false;
        }
        QThread::msleep(50);
    }
    return true;
}

bool VirtualDisplay::click(const QPoint &globalPoint, int button)
{
    // xdotool carries out chained commands in order within one process, so the pointer has arrived
    // before the button goes down.
    return runTool({QStringLiteral("mousemove"), QString::number(globalPoint.x()),
                    QString::number(globalPoint.y()), QStringLiteral("click"), QString::number(button)});
}

std::optional<QPoint> VirtualDisplay::windowPlace(unsigned long long windowId)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"),
               {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(windowId)});
    if (!tool.waitForFinished(startMs) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return std::nullopt;
    // WINDOW=..., X=..., Y=..., WIDTH=..., HEIGHT=..., SCREEN=...
    std::optional<int> x;
    // Optionals rather than zeros, because 0 is a real coordinate and must differ from a line that
    // never came.
    std::optional<int> y;
    for (const QByteArray &line : tool.readAllStandardOutput().split('\n')) {
        bool ok = false;
        // Cutting two characters turns "X=120" into "120". "WINDOW=7" becomes "NDOW=7", which is
        // no number, so `ok` rules it out.
        const int value = line.mid(2).toInt(&ok);
        if (ok && line.startsWith("X="))
            x = value;
        else if (ok && line.startsWith("Y="))
            y = value;
    }
    if (!x || !y)
        return std::nullopt;
    return QPoint(*x, *y);
}

bool VirtualDisplay::isOnTopAt(unsigned long long windowId, const QPoint &globalPoint)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(globalPoint.x()),
                                           QString::number(globalPoint.y()),
                                           QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
    if (!tool.waitForFinished(startMs) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return false;
    // X=..., Y=..., SCREEN=..., WINDOW=... (a window manager's frame)
    QByteArray top;
    for (const QByteArray &line : tool.readAllStandardOutput().split('\n')) {
        if (line.startsWith("WINDOW="))
            top = line.mid(7).trimmed();
    }
    if (top.isEmpty())
        return false;
    // Without a window manager the window lies directly on the root and is named itself. With one,
    // the frame is named, and its tree is searched below.
    if (top.toULongLong() == windowId)
        return true;
    QProcess tree;
    tree.start(QStringLiteral("xwininfo"),
               {QStringLiteral("-tree"), QStringLiteral("-id"), QString::fromLatin1(top)});
    if (!tree.waitForFinished(startMs) || tree.exitStatus() != QProcess::NormalExit || tree.exitCode() != 0)
        return false;
    // The trailing space ends the number: window 26 is sought as "0x1a ", which does not match a
    // longer id such as 0x1a0.
    const QByteArray held = "0x" + QByteArray::number(windowId, 16) + ' ';
    return tree.readAllStandardOutput().contains(held);
}

std::optional<unsigned long long> VirtualDisplay::focusedWindow()
{
    QProcess tool;
    // With -f xdotool names the focused window itself instead of climbing to a parent, so the
    // number can be compared with a winId().
    tool.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus"), QStringLiteral("-f")});
    if (!tool.waitForFinished(startMs) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return std::nullopt;
    bool ok = false;
    const unsigned long long window = tool.readAllStandardOutput().trimmed().toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    return window;
}

bool VirtualDisplay::goTo(unsigned long long windowId, bool windowManager)
{
    const QString id = QString::number(windowId);
    const bool asked = windowManager
                           ? runTool({QStringLiteral("windowactivate"), id})
                           : runTool({QStringLiteral("windowraise"), id, QStringLiteral("windowfocus"), id});
    if (!asked)
        return false;
    const QDeadlineTimer deadline(startMs);
    // A successful command only means that the request was sent. An empty answer is unequal to any
    // id, so a reading that failed is simply tried again.
    while (focusedWindow() != windowId) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

namespace {

// The value xprop gives of one property of a window: what follows "= " or
// "# " on its line; empty when the window has no such property.
QByteArray propertyOf(unsigned long long windowId, const char *property)
{
    QProcess tool;
    tool.start(QStringLiteral("xprop"),
               {QStringLiteral("-id"), QString::number(windowId), QString::fromLatin1(property)});
    if (!tool.waitForFinished(startMs) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return QByteArray();
    // "_NET_WM_USER_TIME(CARDINAL) = 0", "..._WINDOW(WINDOW): window id # 0x..."
    const QByteArray line = tool.readAllStandardOutput().trimmed();
    // "..._WINDOW(WINDOW): window id # 0x1a00003" holds no "= ", so the second mark finds
    // "0x1a00003". A line with neither mark gives the empty result.
    for (const char *mark : {"= ", "# "}) {
        const int at = line.lastIndexOf(mark);
        if (at >= 0)
            return line.mid(at + 2).trimmed();
    }
    return QByteArray();
}

} // namespace

std::optional<quint32> VirtualDisplay::userTime(unsigned long long windowId)
{
    unsigned long long holder = windowId;
    const QByteArray named = propertyOf(windowId, "_NET_WM_USER_TIME_WINDOW");
    bool ok = false;
    if (!named.isEmpty()) {
        // Base 16 accepts the 0x prefix: "0x1a00003" gives 27262979. Without a named holder the
        // time is read from the window itself.
        holder = named.toULongLong(&ok, 16);
        if (!ok)
            holder = named.toULongLong(&ok, 0);
        if (!ok)
            return std::nullopt;
    }
    const QByteArray time = propertyOf(holder, "_NET_WM_USER_TIME");
    const quint32 value = time.toUInt(&ok);
    // 0 is a meaningful time here, so a property that is absent or unreadable must not turn into
    // 0.
    if (time.isEmpty() || !ok)
        return std::nullopt;
    return value;
}

bool VirtualDisplay::type(const QString &text)
{
    // The delay is in milliseconds between keys.
    return runTool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

bool VirtualDisplay::pressKey(const QString &keys)
{
    return runTool({QStringLiteral("key"), keys});
}
