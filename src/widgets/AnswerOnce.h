#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <utility>

// The answer a sheet or dialog owes its caller: exactly one call of the caller's
// routine, with a value (the user chose) or nothing (dismissed: Esc, the backdrop,
// the back request, or the window going away with the sheet still open). Later
// answers are dropped, and so is every answer once the caller's `context` is gone,
// so a screen closed under its sheet is never called back.
template <typename T>
class AnswerOnce {
public:
    using Routine = std::function<void(const std::optional<T>&)>;

    AnswerOnce() = default;
    AnswerOnce(const AnswerOnce&) = delete;
    AnswerOnce& operator=(const AnswerOnce&) = delete;

    // Destroyed unanswered: the same as a dismissal.
    ~AnswerOnce() { give(std::nullopt); }

    void bind(QObject* context, Routine routine)
    {
        context_ = context;
        routine_ = std::move(routine);
    }

    bool answered() const { return answered_; }

    // The first call wins. `beforeAnswer` (typically closing the sheet) runs after
    // the answer is settled, so a dismissal it causes is not a second answer, and
    // before the caller hears it, so the caller sees the sheet already gone.
    void give(const std::optional<T>& value, const std::function<void()>& beforeAnswer = {})
    {
        if (answered_)
            return;
        answered_ = true;
        if (beforeAnswer)
            beforeAnswer();
        if (routine_ && context_)
            routine_(value);
    }

private:
    QPointer<QObject> context_;
    Routine routine_;
    bool answered_ = false;
};
