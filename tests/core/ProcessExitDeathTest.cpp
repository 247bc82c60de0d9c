// A case whose code ends the process with exit() ends it cleanly: whatever the test main
// handed to GoogleTest is GoogleTest's to delete at that exit.
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(ProcessExitDeathTest, ACaseEndingTheProcessWithExitEndsItCleanly)
{
    // The child starts the test binary anew, with the test main's own listeners, and
    // leaves through exit(): freeing them must not trip the address sanitizer.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(0), ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

} // namespace
