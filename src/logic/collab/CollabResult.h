#pragma once

#include <QString>
#include <functional>
#include <utility>
#include <variant>

// The answer of a chat or proposal operation: a value, or the one message, already
// in the interface language, that the screen shows for the failure.
template <typename T>
class CollabResult {
public:
    CollabResult(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    static CollabResult failure(QString message) { return CollabResult(std::in_place_index<1>, std::move(message)); }

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const { return std::get<0>(state_); }
    T& value() { return std::get<0>(state_); }
    const QString& message() const { return std::get<1>(state_); }

private:
    template <std::size_t I, typename V>
    CollabResult(std::in_place_index_t<I> index, V&& v) : state_(index, std::forward<V>(v)) {}

    std::variant<T, QString> state_;
};

struct CollabDone {};

template <typename T>
using CollabCallback = std::function<void(CollabResult<T>)>;
