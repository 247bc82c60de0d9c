#pragma once

#include <coroutine>
#include <memory>
#include <optional>

// A yes/no answer that arrives later (the user closes a spotlight tour, a sheet, a
// page), awaited by one coroutine. The first delivery wins; the waiting coroutine
// resumes from the event loop, never inside the code that delivered the answer, so
// a button handler can finish before the flow goes on (and perhaps deletes it).
class TourAnswer {
public:
    TourAnswer();

    void deliver(bool value) const;
    bool delivered() const;
    std::optional<bool> value() const;

    // Awaitable: `bool chosen = co_await answer;`
    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> waiter) const;
    bool await_resume() const;

private:
    struct State {
        std::optional<bool> value;
        std::coroutine_handle<> waiter;
    };
    std::shared_ptr<State> state_;
};
