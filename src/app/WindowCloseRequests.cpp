/*
 * Turns the window manager's WM_DELETE_WINDOW message into a deferred call of a callback while a
 * modal window is open. The constructor looks up two atoms and installs the filter only when both
 * exist. Each native event then runs through a chain of tests, and one that fails a test goes on
 * to the toolkit unchanged.
 */
#include "app/WindowCloseRequests.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#ifdef VK_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <xcb/xcb.h>
#endif

namespace {

#ifdef VK_HAVE_XCB
quint32 internedAtom(xcb_connection_t* connection, const QByteArray& name)
{
    // The 1 asks for an existing atom only, so a name the server does not know comes back as 0,
    // the same as a failed request.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, quint16(name.size()), name.constData()), nullptr);
    const quint32 atom = reply ? reply->atom : 0;
    std::free(reply);
    return atom;
}
#endif

} // namespace

WindowCloseRequests::WindowCloseRequests(QWidget* window, std::function<void()> onClose, QObject* parent)
    : QObject(parent), window_(window), onClose_(std::move(onClose))
{
#ifdef VK_HAVE_XCB
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    // On a platform other than X11 both atoms stay 0 and no filter is installed.
    if (!connection)
        return;
    protocolsAtom_ = internedAtom(connection, QByteArrayLiteral("WM_PROTOCOLS"));
    deleteAtom_ = internedAtom(connection, QByteArrayLiteral("WM_DELETE_WINDOW"));
    if (protocolsAtom_ && deleteAtom_)
        QCoreApplication::instance()->installNativeEventFilter(this);
#endif
}

WindowCloseRequests::~WindowCloseRequests()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool WindowCloseRequests::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
#ifdef VK_HAVE_XCB
    if (eventType != "xcb_generic_event_t" || !window_ || !deleteAtom_)
        return false;
    const auto* generic = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client, which is how window managers send this
    // one: 0xa1 & 0x7f gives 33, a client message.
    if ((generic->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(generic);
    if (client->format != 32 || client->type != protocolsAtom_ || client->data.data32[0] != deleteAtom_)
        return false;
    const QWindow* handle = window_->windowHandle();
    if (!handle || client->window != xcb_window_t(handle->winId()))
        return false;
    // Without a dialog over the window its own close event does the work.
    if (!QGuiApplication::modalWindow())
        return false;
    // Out of the native event's delivery: answering the dialogs opens and closes windows.
    QTimer::singleShot(0, this, [this] {
        // This object is the timer's context, so deleting it first cancels the call.
        if (onClose_)
            onClose_();
    });
    return true;
#else
    Q_UNUSED(eventType);
    Q_UNUSED(message);
    return false;
#endif
}
