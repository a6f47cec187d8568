#pragma once

// The end of a start-up run, shared by the start-up benchmark's program
// child and the bare program it is weighed against: the process ends once
// a top-level window and all its visible children have been painted and
// that paint has been flushed. Only QtWidgets, so the bare program links
// nothing else.

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

// The expose or update request that paints is delivered here, so the end is
// taken right after its flush, before any work the program queued for
// after its first paint.
class FullPaint : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (done)
            return false;
        if ((event->type() == QEvent::Expose || event->type() == QEvent::UpdateRequest) && !delivering) {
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

    // Watches every event of the application; a run that paints nothing
    // within 20 s fails.
    void install(QCoreApplication *app)
    {
        app->installEventFilter(this);
        QTimer::singleShot(20000, [] {
            std::fputs("no full paint\n", stderr);
            std::_Exit(1);
        });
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

// The bare start: one empty maximised QDialog, ended at its first full
// paint.
inline int runBareDialog(int &argc, char **argv)
{
    QApplication app(argc, argv);
    FullPaint watcher;
    watcher.install(&app);
    auto *window = new QDialog;
    window->showMaximized();
    return app.exec();
}
