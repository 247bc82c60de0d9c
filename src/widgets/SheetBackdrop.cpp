/*
 * Decides whether windows can be see-through and, if not, paints a picture in place of what would
 * show through. capture() has to run before paint(), which draws whatever copy is held. The forced
 * answer goes before the question to the X11 server.
 */
#include "widgets/SheetBackdrop.h"

#include <QGuiApplication>
#include <QPainter>
#include <QWidget>

#ifdef VK_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <xcb/xcb.h>
#endif

namespace {

std::optional<bool> forced;

#ifdef VK_HAVE_XCB
// A compositing manager owns the selection _NET_WM_CM_S<screen> (the EWMH rule).
bool x11CompositorRunning()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    // When the server cannot be asked, the answer is the same as on other platforms, and no copy
    // is taken.
    if (!connection)
        return true;
    int screen = 0;
    if (const char* display = std::getenv("DISPLAY")) {
        const QByteArray name(display);
        const qsizetype dot = name.lastIndexOf('.');
        // ":0.1" gives screen 1 and ":0" stays at 0. Comparing with the colon keeps a dot in a
        // host name, as in "a.b:0", from counting.
        if (dot > name.lastIndexOf(':'))
            screen = name.mid(dot + 1).toInt();
    }
    const QByteArray atomName = "_NET_WM_CM_S" + QByteArray::number(screen);
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, quint16(atomName.size()), atomName.constData()), nullptr);
    if (!atom)
        return true;
    xcb_get_selection_owner_reply_t* owner
        = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    const bool running = owner && owner->owner != XCB_NONE;
    // The caller owns xcb replies; a null owner is fine for free().
    std::free(owner);
    std::free(atom);
    return running;
}
#endif

} // namespace

bool SheetBackdrop::translucentWindows()
{
    if (forced)
        return *forced;
#ifdef VK_HAVE_XCB
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return x11CompositorRunning();
#endif
    return true;
}

void SheetBackdrop::setTranslucentWindowsForTests(std::optional<bool> translucent)
{
    forced = translucent;
}

void SheetBackdrop::capture(QWidget* host)
{
    // The empty pixmap also drops a copy from an earlier call.
    behind_ = host && !translucentWindows() ? host->grab() : QPixmap();
}

void SheetBackdrop::paint(QPainter& painter, const QRect& rect, const QColor& scrim) const
{
    if (!behind_.isNull())
        painter.drawPixmap(rect, behind_);
    painter.fillRect(rect, scrim);
}
