/*
 * Merges the application's state and one window's visibility into a single paused flag. Each of
 * the two handlers stores its own half and calls update(), which signals only when the combined
 * value differs from the last one announced. Quitting is final: no signal follows detached().
 */
#include "platform/AppLifecycle.h"

#include <QCoreApplication>
#include <QGuiApplication>

AppLifecycle::AppLifecycle(QObject* parent) : QObject(parent)
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, &AppLifecycle::applicationStateChanged);
        connect(app, &QCoreApplication::aboutToQuit, this, &AppLifecycle::aboutToQuit);
    }
}

void AppLifecycle::watchWindow(QWindow* window)
{
    // Otherwise the previous window would go on changing windowHidden_. A window destroyed
    // meanwhile reads as null through the QPointer.
    if (window_)
        disconnect(window_, nullptr, this, nullptr);
    window_ = window;
    if (window_)
        connect(window_, &QWindow::visibilityChanged, this, &AppLifecycle::windowVisibilityChanged);
}

void AppLifecycle::applicationStateChanged(Qt::ApplicationState state)
{
    appHidden_ = state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended;
    update();
}

void AppLifecycle::windowVisibilityChanged(QWindow::Visibility visibility)
{
    windowHidden_ = visibility == QWindow::Minimized || visibility == QWindow::Hidden;
    update();
}

void AppLifecycle::aboutToQuit()
{
    if (detached_)
        return;
    detached_ = true;
    Q_EMIT detached();
}

void AppLifecycle::update()
{
    if (detached_)
        return;
    // Minimising the window and then hiding the application emits paused() once; resumed() waits
    // until both flags are false.
    const bool nowPaused = appHidden_ || windowHidden_;
    if (nowPaused == paused_)
        return;
    paused_ = nowPaused;
    if (paused_)
        Q_EMIT paused();
    else
        Q_EMIT resumed();
}
