#include "ui/ownwindowsontop.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

class OverOwnWindows : public QObject
{
public:
    explicit OverOwnWindows(QWidget *dialog)
        : QObject(dialog)
        , dialog(dialog)
    {
        // Opened as the candidate works in the program, as a rule. Set
        // before the window is made: once it is, Qt makes it anew at its
        // next show for a change of this flag.
        dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
        dialog->installEventFilter(this);
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) { follow(state, true); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A box that opens by itself while the candidate is in another
        // program goes under it as soon as it is on show.
        if (watched == dialog && event->type() == QEvent::Show)
            QTimer::singleShot(0, this, [this] { follow(QGuiApplication::applicationState(), false); });
        return false;
    }

private:
    // `comingBack`: the candidate came back to the program, whose windows
    // the window system may have raised over the dialog.
    void follow(Qt::ApplicationState state, bool comingBack)
    {
        QWindow *window = dialog ? dialog->windowHandle() : nullptr;
        if (!window || !dialog->isVisible())
            return;
        const bool on = inUse(state);
        // On the window alone: the widget's own flags would hide and show
        // it again, which ends a modal run. A window on show only has the
        // window manager told.
        Qt::WindowFlags flags = window->flags();
        const bool changed = flags.testFlag(Qt::WindowStaysOnTopHint) != on;
        if (changed)
            window->setFlags(flags.setFlag(Qt::WindowStaysOnTopHint, on));
        if (on && (changed || comingBack))
            window->raise();
    }

    static bool inUse(Qt::ApplicationState state) { return state == Qt::ApplicationActive; }

    QPointer<QWidget> dialog;
};

} // namespace

void keepOverOwnWindows(QWidget *dialog)
{
    if (dialog)
        new OverOwnWindows(dialog);
}
