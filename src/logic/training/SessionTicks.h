#pragma once

#include <functional>

// The once-a-second beat of a guided session. At most one beat runs: starting it again
// begins a new second from now and forgets the previous one.
class SessionTicks {
public:
    virtual ~SessionTicks() = default;
    virtual void start(std::function<void()> onTick) = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
};

// A beat that only moves when told to (tests).
class ManualSessionTicks : public SessionTicks {
public:
    void start(std::function<void()> onTick) override
    {
        onTick_ = std::move(onTick);
        running_ = true;
        ++starts;
    }
    void stop() override { running_ = false; }
    bool isRunning() const override { return running_; }

    // One second has passed; false when no beat is running.
    bool fire()
    {
        if (!running_)
            return false;
        // The beat may be replaced while it runs.
        const std::function<void()> tick = onTick_;
        tick();
        return true;
    }

    int starts = 0;

private:
    std::function<void()> onTick_;
    bool running_ = false;
};
