#pragma once

#include <QPoint>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// An X server of the test process's own (Xvfb), with or without a window
// manager (openbox), and the candidate's real mouse and keyboard on it
// (xdotool, through the X server's test extension): for what only a real
// window system decides, such as which window gets the keys. Start it
// before the application object, which then connects to it:
//
//     VirtualDisplay display(QSize(1024, 768), VirtualDisplay::Manager::Openbox);
//     if (!display.isRunning()) ... display.problem()
//     qputenv("QT_QPA_PLATFORM", "xcb");
//     QApplication app(argc, argv);
//
// DISPLAY names it while it lives; the destructor stops what it started.
class VirtualDisplay
{
public:
    enum class Manager { None, Openbox };

    VirtualDisplay(const QSize &size, Manager manager);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    bool isRunning() const { return m_problem.isEmpty(); }
    // Why it is not running (a program missing, a start that failed).
    QString problem() const { return m_problem; }
    QString name() const { return m_name; } // ":N"

    // The programs `manager` needs that are not installed.
    static QStringList missingPrograms(Manager manager);

    // The real pointer moved to `globalPoint` and a button clicked there
    // (1 the left, 3 the right).
    static bool click(const QPoint &globalPoint, int button = 1);
    // Where the window system holds the window `windowId` (a widget's
    // winId()): its top left corner on the screen, or nothing. Qt's own
    // idea of a frameless window's place can lag behind, or stay at the
    // corner of the frame a window manager put it in.
    static std::optional<QPoint> windowPlace(unsigned long long windowId);
    // Whether the window `windowId` (a widget's winId()) is the one on top
    // at `globalPoint`, by itself or inside the frame a window manager gave
    // it. The pointer moves there.
    static bool isOnTopAt(unsigned long long windowId, const QPoint &globalPoint);
    // The window the X server sends the keys to now (its focus), as
    // xdotool names it; nothing when it cannot tell.
    static std::optional<unsigned long long> focusedWindow();
    // The candidate goes on to the window `windowId` of another program:
    // through the window manager where there is one (as a click on its
    // task bar does), else it is raised and given the keys. Returns once the
    // window system says it holds them. Any thread.
    static bool goTo(unsigned long long windowId, bool windowManager);
    // The time of the user's last action in the window `windowId` that its
    // program tells the window manager (_NET_WM_USER_TIME, on the window
    // its _NET_WM_USER_TIME_WINDOW names where there is one): 0 asks that
    // it be given no keys as it shows. Nothing when it tells none.
    static std::optional<quint32> userTime(unsigned long long windowId);
    // `text` typed key by key on the real keyboard.
    static bool type(const QString &text);
    // One real key combination in xdotool's names ("Return", "alt+F4").
    static bool pressKey(const QString &keys);

private:
    bool startServer(const QSize &size);
    bool startOpenbox();

    QString m_problem;
    QString m_name;
    QByteArray savedDisplay;
    bool hadDisplay = false;
    std::unique_ptr<QProcess> server;
    std::unique_ptr<QProcess> windowManager;
    QTemporaryDir managerHome; // what the window manager may write, never the user's home
};
