#pragma once

#include <QHash>
#include <QObject>

class QKeyEvent;

// Tells a fresh key press from the repeat of a key held down.
//
// The window system marks most repeats, not all of them: X sends each repeat as a
// release and a press at the same instant, and the toolkit marks the pair only when
// the press is already waiting as it reads the release. Often it is not, and then
// the repeat arrives as a plain press, at whichever window has the focus by then
// (a question that opened under the held key, a page that came back after one).
// A press at the very instant of its key's last release is such a repeat: no hand
// presses a key again within the millisecond it let go of it.
//
// Questions, leaving a page and the controls of a live match act on fresh presses
// only, so a key held for a moment answers nothing it was not pressed for.
class HeldKeys : public QObject {
public:
    // Starts watching the application's key releases (once; later calls do nothing).
    // The sooner it watches, the fewer repeats can pass for a press.
    static void watch();
    // Whether the press was made anew, not repeated by a key held down.
    static bool isFreshPress(const QKeyEvent& press);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit HeldKeys(QObject* parent);
    static HeldKeys* instance();

    // The window system's time of each key's last release, by the key's native code.
    QHash<quint32, quint64> lastRelease_;
};
