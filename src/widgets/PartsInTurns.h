#pragma once

#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <initializer_list>
#include <vector>

class QTimer;
class QWidget;

// A page built a part per turn of the event loop: the first part runs at once, each
// of the others in a later turn, so the window answers between them. The next part
// is a timer, behind the timers already due (an animation's frame, the input a
// window waits for): the event loop hands out all posted events before any timer,
// so parts posted as events kept those waiting two parts long. A part whose
// widget must be on the screen before the rest is made (the figures) names it, and
// the next part waits for its paint. A widget added to a page already on the screen
// is only shown in a later turn: a part shows what it adds.
//
// Starting again, or cancel(), gives up the parts not yet run; so does the end of
// the page that holds this (as a member).
class PartsInTurns : public QObject {
public:
    using Part = std::function<void()>;

    PartsInTurns();

    void start(std::vector<Part> parts);
    void cancel();
    // Called by the running part: the next part waits until `shown` has been painted.
    // A paint the window asked for before this part ran can come first and leave
    // `shown` out (it is only marked for painting once its show is delivered), so
    // the next part waits for the paint itself. It does not wait for a widget that is
    // hidden or gone: no paint of it would come.
    void nextAfterPaintOf(QWidget* shown);
    // Parts are still to run (or one is running).
    bool running() const { return running_ || !parts_.empty(); }

    // The second half of "make in one part, show in the next": styles each widget an
    // earlier part made and kept hidden, and shows it. Styling is what a first show
    // costs most on a long section, so a part that makes one section and shows the one
    // before never pays for both on the same section. Null entries (a section the data
    // left out) are passed over.
    static void showPolished(std::initializer_list<QWidget*> made);

protected:
    void customEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void runNext();
    void postNext();
    void stopWaiting();
    bool unseen() const;

    QTimer* next_ = nullptr;  // runs the next part
    std::deque<Part> parts_;
    int run_ = 0;
    bool running_ = false;
    QPointer<QWidget> awaited_;  // the widget whose paint the next part waits for
    QPointer<QWidget> window_;   // its window: after each sync, is the widget still shown?
    bool waiting_ = false;
    bool painted_ = false;  // painted while the part that asked was still running
};
