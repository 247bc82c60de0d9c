#pragma once

#include "platform/cloud/CloudError.h"

#include <functional>
#include <utility>
#include <variant>

// The answer of a cloud service operation: its value, or the service's own error
// (a text for the screens). Services answer through callbacks on the user-interface
// thread, so the error travels as a value instead of being thrown.
template <typename T, typename E>
class ServiceResult {
public:
    ServiceResult(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    ServiceResult(E error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const { return std::get<0>(state_); }
    T& value() { return std::get<0>(state_); }
    const E& error() const { return std::get<1>(state_); }

private:
    std::variant<T, E> state_;
};
