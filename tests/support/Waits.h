#pragma once

#include <chrono>
#include <functional>

namespace uitest {

// Lets events run until `done` holds; false when `timeout` passed first. The result
// must be asserted (ASSERT_TRUE(uitest::waitUntil(...))): a wait that is not looked
// at lets a test pass that should fail.
[[nodiscard]] bool waitUntil(
    const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

} // namespace uitest
