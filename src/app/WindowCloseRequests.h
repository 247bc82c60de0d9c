#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

// The window manager's close request (its close button, Alt+F4) for the main window
// while a dialog or sheet is open over it. The toolkit drops such a request, since
// the dialog blocks the window; a user expects the window to close all the same.
// This hands it to `onClose` instead. Without a dialog the toolkit's own close
// event is left to do its work. Only the X11 platform is watched; elsewhere it
// does nothing.
class WindowCloseRequests : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    WindowCloseRequests(QWidget* window, std::function<void()> onClose, QObject* parent);
    ~WindowCloseRequests() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QPointer<QWidget> window_;
    std::function<void()> onClose_;
    quint32 protocolsAtom_ = 0;
    quint32 deleteAtom_ = 0;
};
