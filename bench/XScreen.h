#pragma once

#include <QByteArray>
#include <QProcess>
#include <QRect>
#include <QString>
#include <memory>

// A second client of an X server, as a user's eyes and fingers: it types keys through
// the server's test extension (the path a real keyboard's keys take to the focused
// window) and reads back what the server shows. Without DISPLAY it starts a virtual
// server (Xvfb) of its own for as long as it lives.
class XScreen {
public:
    // Null, with the reason in `why`, when no server can be reached or it lacks the
    // test extension: the caller skips.
    static std::unique_ptr<XScreen> open(QString* why);
    ~XScreen();
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;

    // What a client puts into DISPLAY to reach the same server.
    QString displayName() const { return display_; }

    // Raises the window and gives it the keyboard (there may be no window manager).
    void focus(quint64 window);
    // The pixels the server shows in `rect` (root coordinates); empty when unreadable.
    QByteArray grab(const QRect& rect);
    // Presses, or lets go, the key that types `text` (one character), with Shift held
    // before it when the keyboard needs it; returns once the server has them.
    bool press(QChar text);
    void release(QChar text);
    void type(QChar text) { if (press(text)) release(text); }
    // Polls the pixels of `rect` until they differ from `before`; the steady clock's
    // nanoseconds (monotonicNs) when they did, -1 after `timeoutMs`.
    qint64 waitChanged(const QRect& rect, const QByteArray& before, int timeoutMs);

private:
    struct Native;
    XScreen() = default;
    std::unique_ptr<Native> x_;
    std::unique_ptr<QProcess> server_;
    QString display_;
};
