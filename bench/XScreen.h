#pragma once

#include <QByteArray>
#include <QProcess>
#include <QPoint>
#include <QRect>
#include <QSize>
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
    // Moves the pointer to `at` (root coordinates) and presses the first button there;
    // `release` lets it go (a click's action starts then). Both return once the
    // server has them.
    bool pressButton(const QPoint& at);
    void releaseButton();
    // Moves the pointer to `at` without a button held.
    void movePointer(const QPoint& at);
    // The screen's size.
    QSize size() const;
    // Polls the pixels of `rect` until they differ from `before`; the steady clock's
    // nanoseconds (monotonicNs) when they did, -1 after `timeoutMs`.
    qint64 waitChanged(const QRect& rect, const QByteArray& before, int timeoutMs);

    // What a user sees of `rect` settle: read again and again, it notes when the
    // pixels last differed from the reading before (the screen's last change there).
    class Watch {
    public:
        Watch(XScreen& screen, const QRect& rect);
        // One reading; false when the server could not be read.
        bool sample();
        // Readings for `ms` more: whatever was handed to the server before is shown by then.
        void settle(int ms);
        // The steady clock's nanoseconds at the last change seen; -1 before any.
        qint64 lastChangeNs() const { return lastChange_; }

    private:
        XScreen& screen_;
        QRect rect_;
        QByteArray last_;
        qint64 lastChange_ = -1;
    };

private:
    struct Native;
    XScreen() = default;
    std::unique_ptr<Native> x_;
    std::unique_ptr<QProcess> server_;
    QString display_;
};
