#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

// The application's lifecycle as the main flow reacts to it. A desktop has no
// "background": a hidden or suspended application, or a minimised main window,
// counts as paused; coming back from that is resumed; quitting is detached.
// Losing the focus alone (another window in front) changes nothing.
class AppLifecycle : public QObject {
    Q_OBJECT
public:
    explicit AppLifecycle(QObject* parent = nullptr);

    // Also follows the visibility of this window (minimised = paused).
    void watchWindow(QWindow* window);
    bool isPaused() const { return paused_; }

    // Entry points of the platform's notifications; public so tests can drive them.
    void applicationStateChanged(Qt::ApplicationState state);
    void windowVisibilityChanged(QWindow::Visibility visibility);
    void aboutToQuit();

Q_SIGNALS:
    void paused();
    void resumed();
    void detached();

private:
    void update();

    QPointer<QWindow> window_;
    bool appHidden_ = false;
    bool windowHidden_ = false;
    bool paused_ = false;
    bool detached_ = false;
};
