// The window manager's close (its title bar button, Alt+F4) reaching the application
// itself on an X server while the welcome sheet is open over its window: the
// request is the X client message every window manager sends, and the application
// must end. The toolkit alone drops it, as the sheet blocks the window.
#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
// Without this macro, or when the build does not define VK_APP_BINARY, the whole test is left out,
// so a build without the XCB header still compiles.
#define VK_TEST_XCB 1
#endif

using namespace std::chrono_literals;

namespace {

#if defined(VK_TEST_XCB) && defined(VK_APP_BINARY)

// A virtual X server of the test's own, on a display nobody holds.
class VirtualScreen {
public:
    // Tries up to twenty display numbers, beginning between 500 and 899 by process id (pid 1234
    // gives 534), so test processes running side by side seldom meet on one. On true, connection_
    // is live and server_ owns the process. On false, connection_ is null, and the methods that
    // query the server must not be called, as they use it unchecked.
    bool start()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return false;
        for (int n = 500 + int(getpid() % 400), tries = 0; tries < 20; ++n, ++tries) {
            // A lock file or a socket marks the display as taken. A skipped number still counts as
            // one of the twenty tries.
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) || QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
                continue;
            auto server = std::make_unique<QProcess>();
            server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            server->setStandardOutputFile(QProcess::nullDevice());
            name_ = QStringLiteral(":%1").arg(n);
            server->start(xvfb, {name_, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1024x700x24"),
                                 QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            if (!server->waitForStarted(5000))
                continue;
            // A started process does not listen at once, so the connection is retried every 20 ms.
            // The loop also ends when the server exits, for example because another process took
            // the number first, instead of waiting out the ten seconds.
            const QDeadlineTimer deadline(10000);
            while (!deadline.hasExpired() && server->state() == QProcess::Running) {
                connection_ = xcb_connect(name_.toLocal8Bit().constData(), nullptr);
                // xcb_connect returns an object even when it fails, so failure shows only through
                // this check, and the failed object must still be released with xcb_disconnect.
                if (!xcb_connection_has_error(connection_))
                    break;
                xcb_disconnect(connection_);
                connection_ = nullptr;
                QThread::msleep(20);
            }
            if (connection_) {
                server_ = std::move(server);
                return true;
            }
            // Reached when the server exited or never accepted a connection in time. It is ended
            // here before the next number is tried.
            server->kill();
            server->waitForFinished(2000);
        }
        return false;
    }
    // The client side closes first. The server then gets three seconds to end by itself, which
    // lets it remove its lock file and socket, and is killed only if it does not.
    ~VirtualScreen()
    {
        if (connection_)
            xcb_disconnect(connection_);
        if (server_) {
            server_->terminate();
            if (!server_->waitForFinished(3000)) {
                server_->kill();
                server_->waitForFinished(3000);
            }
        }
    }

    QString name() const { return name_; }

    xcb_atom_t atom(const char* name) const
    {
        // The 0 means "not only if it exists": the server creates the atom when no client has
        // named it yet, so XCB_ATOM_NONE comes back only when the request fails. Replies are
        // allocated with malloc and belong to the caller, hence std::free.
        xcb_intern_atom_reply_t* reply
            = xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, quint16(strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
        std::free(reply);
        return atom;
    }

    // The mapped top-level windows titled `title`: the main window (no owner) and
    // how many dialogs are shown over it.
    struct Windows {
        xcb_window_t main = XCB_WINDOW_NONE;
        int dialogs = 0;
    };
    // Looks only at the direct children of the root. That is enough because no window manager runs
    // on this server to wrap top-level windows in frames of its own. The title is compared for
    // windows without an owner only; each mapped window with an owner counts as a dialog, whatever
    // its title.
    Windows windowsTitled(const QByteArray& title) const
    {
        Windows found;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root), nullptr);
        if (!tree)
            return found;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            const xcb_window_t window = children[i];
            xcb_get_window_attributes_reply_t* attributes
                = xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr);
            // A window may vanish between the tree query and this one. Its reply is then null and
            // it counts as not mapped.
            const bool mapped = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            if (!mapped)
                continue;
            const bool owned = !property(window, XCB_ATOM_WM_TRANSIENT_FOR).isEmpty();
            if (owned)
                ++found.dialogs;
            else if (property(window, XCB_ATOM_WM_NAME) == title)
                found.main = window;
        }
        std::free(tree);
        return found;
    }

    // What a window manager sends when the user closes the window.
    bool sendCloseRequest(xcb_window_t window) const
    {
        // The message has the form the X conventions give for closing: type WM_PROTOCOLS, 32-bit
        // data, the protocol's atom first and a timestamp second. With an empty event mask the
        // server delivers it to the client that created the window, whatever events that client
        // selected.
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        // Checked: it returns once the server has handed the message on.
        xcb_generic_error_t* error = xcb_request_check(
            connection_,
            xcb_send_event_checked(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event)));
        const bool sent = error == nullptr;
        std::free(error);
        return sent;
    }

private:
    // Reads at most 256 four-byte units, that is 1024 bytes. A missing property, an empty one and
    // a failed request all give an empty array, which windowsTitled takes as "no owner" or "no
    // title".
    QByteArray property(xcb_window_t window, xcb_atom_t name) const
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
        QByteArray value;
        if (reply && xcb_get_property_value_length(reply) > 0)
            value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
        std::free(reply);
        return value;
    }

    std::unique_ptr<QProcess> server_;
    xcb_connection_t* connection_ = nullptr;
    QString name_;
};

TEST(WindowManagerCloseTest, TheWindowManagersCloseEndsTheApplicationOverTheWelcomeSheet)
{
    VirtualScreen screen;
    if (!screen.start())
        GTEST_SKIP() << "no X server could be started";
    // Declared after the screen and before the process, so on an early return the process is
    // destroyed first, then its home directory, and the display last.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Each of these directories lies in the temporary home, so the application finds no earlier
    // settings, which makes this a first start, and the user's own files stay untouched.
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("share")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), screen.name());
    // This address names no usable bus, so the application cannot reach the session bus of the
    // desktop the test runs on.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    QProcess app;
    app.setProcessEnvironment(env);
    // Error output joins standard output, so the readAll() in the failure messages below shows
    // both.
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(QStringLiteral(VK_APP_BINARY), {});
    ASSERT_TRUE(app.waitForStarted(10000));

    // A first start: the welcome sheet opens over the window.
    VirtualScreen::Windows shown;
    // The lambda overwrites `shown` at each poll, so after success it holds the window seen
    // together with its dialog, and the close request goes to that one.
    const bool sheetOpen = uitest::waitUntil(
        [&] {
            shown = screen.windowsTitled(QByteArrayLiteral("Volley KELM"));
            return shown.main != XCB_WINDOW_NONE && shown.dialogs > 0;
        },
        60s);
    ASSERT_TRUE(sheetOpen) << app.readAll().toStdString();

    ASSERT_TRUE(screen.sendCloseRequest(shown.main));
    const bool ended = app.waitForFinished(20000);
    EXPECT_TRUE(ended) << "the application is still running";
    // A killed process has no meaningful exit status, so the test stops here instead of adding
    // misleading failures.
    if (!ended) {
        app.kill();
        app.waitForFinished(10000);
        return;
    }
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0) << app.readAll().toStdString();
}

#endif

} // namespace
