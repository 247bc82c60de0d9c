#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

// A keyboard as the X window system drives the application: every key carries its
// native code and the server's time, goes to the window that has the focus at that
// moment (a question that has just opened, the page once it closed), and a window
// under a modal dialog gets only the toolkit's shortcut check of a press, never the
// press itself. A held key repeats as X repeats it: a release and a press at one
// instant, which the toolkit marks as a repeat only some of the time.
namespace windowkeys {

class Keyboard {
public:
    // A key pressed and let go. `window`: a widget of the window the key goes to,
    // when it is not the one with the focus (the page under a question that has not
    // taken the focus yet).
    void tap(Qt::Key key, const QString& text = QString(), QWidget* window = nullptr)
    {
        press(key, text, window);
        release(key, text, window, false);
    }
    // Each character of `text` as a tap; '\r' is Enter, '\x1b' Esc, '\b' Backspace.
    void type(const QString& text, QWidget* window = nullptr)
    {
        for (QChar c : text) {
            if (c == u'\r')
                tap(Qt::Key_Return, QStringLiteral("\r"), window);
            else if (c == u'\x1b')
                tap(Qt::Key_Escape, QStringLiteral("\x1b"), window);
            else if (c == u'\b')
                tap(Qt::Key_Backspace, QStringLiteral("\b"), window);
            else
                tap(keyOf(c), QString(c), window);
            QCoreApplication::processEvents();
        }
    }

    void press(Qt::Key key, const QString& text = QString(), QWidget* window = nullptr)
    {
        send(QEvent::KeyPress, key, text, false, tick(), window);
    }
    void release(Qt::Key key, const QString& text = QString(), QWidget* window = nullptr, bool repeat = false)
    {
        send(QEvent::KeyRelease, key, text, repeat, tick(), window);
    }
    // One repeat of a held key: its release and its press at the same instant,
    // marked as a repeat or not.
    void repeat(Qt::Key key, const QString& text, bool marked, QWidget* window = nullptr)
    {
        const quint64 now = tick();
        send(QEvent::KeyRelease, key, text, marked, now, window);
        send(QEvent::KeyPress, key, text, marked, now, window);
    }
    // Holds the key down for `repeats` repeats (every other one unmarked), letting
    // events run between them as the window would, then lets it go.
    void hold(Qt::Key key, const QString& text, int repeats)
    {
        press(key, text);
        for (int i = 0; i < repeats; ++i) {
            QTest::qWait(5);
            repeat(key, text, i % 2 == 1);
        }
        release(key, text);
        QCoreApplication::processEvents();
    }

    // The native code X gives the key (a keycode of a US layout; only equality counts).
    static quint32 scanCodeOf(Qt::Key key)
    {
        switch (key) {
        case Qt::Key_Return:
            return 36;
        case Qt::Key_Escape:
            return 9;
        case Qt::Key_Backspace:
            return 22;
        default:
            return 100 + quint32(key & 0xFF);
        }
    }

private:
    static Qt::Key keyOf(QChar c)
    {
        const QChar upper = c.toUpper();
        if ((upper >= u'A' && upper <= u'Z') || c.isDigit())
            return Qt::Key(upper.unicode());
        return Qt::Key(c.unicode());
    }

    // The server's clock in milliseconds, the same for the whole process: no key of a
    // later case can fall on the instant of an earlier one.
    static quint64 tick()
    {
        static quint64 now = 5'000'000;
        now += 7;
        return now;
    }

    static void send(QEvent::Type type, Qt::Key key, const QString& text, bool repeat, quint64 time, QWidget* window)
    {
        QWidget* focused = QApplication::focusWidget();
        QWidget* top = window ? window->window() : focused ? focused->window() : QApplication::activeWindow();
        // An open menu takes every key, wherever the focus was.
        if (QWidget* popup = QApplication::activePopupWidget())
            top = popup;
        if (!top)
            return;
        QWidget* target = top->focusWidget() ? top->focusWidget() : top;
        const quint32 scan = scanCodeOf(key);
        if (type == QEvent::KeyPress) {
            QKeyEvent check(QEvent::ShortcutOverride, key, Qt::NoModifier, scan, 0, 0, text, repeat);
            check.setTimestamp(time);
            QApplication::sendEvent(target, &check);
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->window() != top)
            return;
        QKeyEvent event(type, key, Qt::NoModifier, scan, 0, 0, text, repeat);
        event.setTimestamp(time);
        QApplication::sendEvent(target, &event);
    }
};

}  // namespace windowkeys
