/*
 * Drives an X display the way a user would and reads back what it shows. open() connects to the
 * server that DISPLAY names, or starts an Xvfb of its own, and hands out an object only once the
 * test extension answers. Keys, buttons and pointer moves go through that extension; pixels come
 * from the root window through grab(), on which waitChanged() and Watch build their timing. The
 * calls share one connection, and those that send input end in XSync, so the server has processed
 * it when they return.
 */
#include "XScreen.h"

#include "BenchSupport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <dlfcn.h>
#include <unistd.h>

// Xlib's macros (None, Bool, Status...) clash with Qt's names: this file is kept out of
// the unity groups and includes it last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// The test extension's two calls, looked up at run time: its library is part of every
// X desktop, its development files are not.
using QueryExtension = int (*)(Display*, int*, int*, int*, int*);
using FakeKeyEvent = int (*)(Display*, unsigned int, int, unsigned long);
using FakeButtonEvent = int (*)(Display*, unsigned int, int, unsigned long);
using FakeMotionEvent = int (*)(Display*, int, int, int, unsigned long);

constexpr unsigned long kShiftLeftKeysym = 0xffe1;

// A window that went away between two rounds is no reason to end the run.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

} // namespace

// Members start null, so an open() that gives up halfway can destroy this at any stage.
struct XScreen::Native {
    Display* display = nullptr;
    void* testLibrary = nullptr;
    FakeKeyEvent fakeKey = nullptr;
    FakeButtonEvent fakeButton = nullptr;
    FakeMotionEvent fakeMotion = nullptr;
    int minKeycode = 0;
    int keysymsPerKeycode = 0;
    std::vector<unsigned long> keymap;

    // The display closes first: the extension's library may have hooked into that closing, and its
    // code must still be loaded then.
    ~Native()
    {
        if (display)
            XCloseDisplay(display);
        if (testLibrary)
            dlclose(testLibrary);
    }

    // The key that types `keysym` and whether it needs Shift; 0 when the keyboard has none.
    std::pair<unsigned int, bool> keyOf(unsigned long keysym) const
    {
        // The keymap holds keysymsPerKeycode entries for each keycode, the plain one first and the
        // shifted one second. With 7 entries a key and a lowest keycode of 8, a match at i = 210
        // gives 8 + 210 / 7 = 38. Characters found only in later columns count as missing.
        for (size_t i = 0; keysymsPerKeycode > 0 && i + 1 < keymap.size(); i += size_t(keysymsPerKeycode)) {
            if (keymap[i] == keysym)
                return {unsigned(minKeycode + int(i) / keysymsPerKeycode), false};
            if (keysymsPerKeycode > 1 && keymap[i + 1] == keysym)
                return {unsigned(minKeycode + int(i) / keysymsPerKeycode), true};
        }
        return {0, false};
    }
};

std::unique_ptr<XScreen> XScreen::open(QString* why)
{
    const auto fail = [why](const QString& reason) -> std::unique_ptr<XScreen> {
        if (why)
            *why = reason;
        return nullptr;
    };
    // Each failure below returns null and destroys this object, which also closes the connection
    // and ends an Xvfb already handed to it.
    std::unique_ptr<XScreen> screen(new XScreen);
    screen->x_ = std::make_unique<Native>();
    Native& x = *screen->x_;
    // Xlib's default handler ends the process on a protocol error. This one holds for the whole
    // process, and a refused XGetImage then simply returns null.
    XSetErrorHandler(ignoreErrors);
    const QByteArray given = qgetenv("DISPLAY");
    if (!given.isEmpty()) {
        screen->display_ = QString::fromLocal8Bit(given);
        x.display = XOpenDisplay(given.constData());
        if (!x.display)
            return fail(QStringLiteral("the X server at DISPLAY cannot be reached"));
    } else {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return fail(QStringLiteral("no DISPLAY and no Xvfb to start"));
        // A display number nobody holds, from the process id on, so that parallel runs differ.
        for (int n = 100 + int(getpid() % 400), tries = 0; tries < 20 && !x.display; ++n, ++tries) {
            // A number in use shows by its lock file or its socket. Skipping it still spends one
            // of the 20 tries: process id 1234 tries 134 to 153.
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n))
                || QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
                continue;
            auto server = std::make_unique<QProcess>();
            server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            server->setStandardOutputFile(QProcess::nullDevice());
            const QString name = QStringLiteral(":%1").arg(n);
            server->start(xvfb, {name, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1380x720x24"),
                                 QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            if (!server->waitForStarted(5000))
                continue;
            // A started process does not accept connections yet, so the connection is retried
            // every 20 ms.
            const QDeadlineTimer deadline(10000);
            while (!x.display && !deadline.hasExpired() && server->state() == QProcess::Running) {
                x.display = XOpenDisplay(name.toLocal8Bit().constData());
                if (!x.display)
                    QThread::msleep(20);
            }
            if (x.display) {
                // Only a server started here is kept, so the destructor leaves one named by
                // DISPLAY running.
                screen->server_ = std::move(server);
                screen->display_ = name;
            } else {
                server->kill();
                server->waitForFinished(2000);
            }
        }
        if (!x.display)
            return fail(QStringLiteral("no DISPLAY, and no Xvfb could be started"));
    }
    x.testLibrary = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    auto query = x.testLibrary ? reinterpret_cast<QueryExtension>(dlsym(x.testLibrary, "XTestQueryExtension")) : nullptr;
    x.fakeKey = x.testLibrary ? reinterpret_cast<FakeKeyEvent>(dlsym(x.testLibrary, "XTestFakeKeyEvent")) : nullptr;
    x.fakeButton
        = x.testLibrary ? reinterpret_cast<FakeButtonEvent>(dlsym(x.testLibrary, "XTestFakeButtonEvent")) : nullptr;
    x.fakeMotion
        = x.testLibrary ? reinterpret_cast<FakeMotionEvent>(dlsym(x.testLibrary, "XTestFakeMotionEvent")) : nullptr;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // The symbols being there says nothing about the server, so it is asked too, last, once the
    // pointers are known to be set.
    if (!query || !x.fakeKey || !x.fakeButton || !x.fakeMotion || !query(x.display, &eventBase, &errorBase, &major, &minor))
        return fail(QStringLiteral("the X server or this machine lacks the test extension (libXtst)"));
    int maxKeycode = 0;
    XDisplayKeycodes(x.display, &x.minKeycode, &maxKeycode);
    KeySym* keysyms = XGetKeyboardMapping(x.display, KeyCode(x.minKeycode), maxKeycode - x.minKeycode + 1,
                                          &x.keysymsPerKeycode);
    if (keysyms) {
        // Copied because Xlib's array must be freed. Keycodes 8 to 255 with 7 entries each make
        // 1736.
        x.keymap.assign(keysyms, keysyms + size_t((maxKeycode - x.minKeycode + 1) * x.keysymsPerKeycode));
        XFree(keysyms);
    }
    return screen;
}

XScreen::~XScreen()
{
    // The connection closes before its server is stopped.
    x_.reset();
    if (server_) {
        server_->terminate();
        if (!server_->waitForFinished(3000)) {
            server_->kill();
            server_->waitForFinished(2000);
        }
    }
}

void XScreen::focus(quint64 window)
{
    XRaiseWindow(x_->display, Window(window));
    XSetInputFocus(x_->display, Window(window), RevertToParent, CurrentTime);
    XSync(x_->display, False);
}

// Reads the root window, so windows lying over the area are included as seen. An area reaching off
// the screen is refused and gives an empty array.
QByteArray XScreen::grab(const QRect& rect)
{
    XImage* image = XGetImage(x_->display, DefaultRootWindow(x_->display), rect.x(), rect.y(), unsigned(rect.width()),
                              unsigned(rect.height()), AllPlanes, ZPixmap);
    if (!image)
        return {};
    // A deep copy, so the image can go: 1024×700 at four bytes a pixel is 2,867,200 bytes.
    QByteArray pixels(image->data, qsizetype(image->bytes_per_line) * image->height);
    XDestroyImage(image);
    return pixels;
}

bool XScreen::press(QChar text)
{
    // For Latin-1 characters the keysym equals the character's code.
    const auto [key, shift] = x_->keyOf(text.unicode());
    if (key == 0)
        return false;
    // Shift goes down before the key and stays down until release() is called with the same
    // character.
    if (shift)
        x_->fakeKey(x_->display, unsigned(XKeysymToKeycode(x_->display, kShiftLeftKeysym)), True, 0);
    x_->fakeKey(x_->display, key, True, 0);
    XSync(x_->display, False);
    return true;
}

void XScreen::release(QChar text)
{
    const auto [key, shift] = x_->keyOf(text.unicode());
    if (key == 0)
        return;
    // The reverse of press(): the key comes up while Shift is still held.
    x_->fakeKey(x_->display, key, False, 0);
    if (shift)
        x_->fakeKey(x_->display, unsigned(XKeysymToKeycode(x_->display, kShiftLeftKeysym)), False, 0);
    XSync(x_->display, False);
}

void XScreen::movePointer(const QPoint& at)
{
    x_->fakeMotion(x_->display, DefaultScreen(x_->display), at.x(), at.y(), 0);
    XSync(x_->display, False);
}

bool XScreen::pressButton(const QPoint& at)
{
    movePointer(at);
    x_->fakeButton(x_->display, 1, True, 0);
    XSync(x_->display, False);
    return true;
}

void XScreen::releaseButton()
{
    x_->fakeButton(x_->display, 1, False, 0);
    XSync(x_->display, False);
}

QSize XScreen::size() const
{
    const int screen = DefaultScreen(x_->display);
    return QSize(DisplayWidth(x_->display, screen), DisplayHeight(x_->display, screen));
}

// Returns the time at which a differing read was complete, or -1 on timeout. A failed read is no
// change; an empty `before` makes the first good read count as one.
qint64 XScreen::waitChanged(const QRect& rect, const QByteArray& before, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        const QByteArray now = grab(rect);
        if (!now.isEmpty() && now != before)
            return monotonicNs();
        // A reader that never pauses would hold the server (it serves its clients in
        // turns) and delay the very pixels it waits for.
        usleep(250);
    }
    return -1;
}

// Clipped to the screen, since grab() fails for an area reaching beyond it. last_ is read through
// rect_, so rect_ must be declared before it.
XScreen::Watch::Watch(XScreen& screen, const QRect& rect)
    : screen_(screen)
    , rect_(rect.intersected(QRect(QPoint(0, 0), screen.size())))
    , last_(screen.grab(rect_))
{
}

bool XScreen::Watch::sample()
{
    const QByteArray now = screen_.grab(rect_);
    if (now.isEmpty())
        return false;
    // Compared with the previous read, not the first, so lastChange_ ends at the latest change.
    // Changes between two samples count as one, dated when the read finished.
    if (now != last_) {
        lastChange_ = monotonicNs();
        last_ = now;
    }
    return true;
}

// Samples for the full time, even when the screen is already still.
void XScreen::Watch::settle(int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        sample();
        usleep(500);
    }
}
