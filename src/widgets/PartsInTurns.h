#pragma once

#include <QObject>

#include <deque>
#include <functional>
#include <vector>

// A page built a part per turn of the event loop: the first part runs at once, each
// of the others in a later turn, so the window answers between them and what the
// first part shows (the figures) is painted before the rest is made. A widget added
// to a page already on the screen is only shown in a later turn: a part shows what
// it adds.
//
// Starting again, or cancel(), gives up the parts not yet run; so does the end of
// the page that holds this (as a member).
class PartsInTurns : public QObject {
public:
    using Part = std::function<void()>;

    PartsInTurns() = default;

    void start(std::vector<Part> parts);
    void cancel();
    // Parts are still to run (or one is running).
    bool running() const { return running_ || !parts_.empty(); }

protected:
    void customEvent(QEvent* event) override;

private:
    void runNext();

    std::deque<Part> parts_;
    int run_ = 0;
    bool running_ = false;
};
