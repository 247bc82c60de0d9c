#pragma once

namespace vktest {

// A case that repeats a bounded round many times (kills of a child process, each a
// start, a write and a check) tells the case watchdog after each round: the time a
// case may take then holds for each round, and a round that hangs is still named.
void caseMadeProgress();

}  // namespace vktest
