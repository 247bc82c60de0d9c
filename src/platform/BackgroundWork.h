#pragma once

#include <cstddef>

class QThreadPool;

// How the application's work behind the window is set up: it gives way to the window's
// thread when the processor is short, and the memory it frees goes back to the system.
namespace BackgroundWork {

// How far below the window a background thread runs: a nice value on Linux. Sharing a
// core with the window's thread, a thread of nice 5 gets a third of what the window
// gets, and every core the window leaves idle; lower still, the work itself (the
// reminders armed again, an import's outcome) took half as long again on a machine
// busy with other programs.
inline constexpr int kBelowWindow = 5;

// Blocks of this size and more are taken from the system and given back as soon as
// they are freed. Left to itself the allocator raises this bound to the largest block
// freed so far (tens of megabytes: the text of a great calendar), and from then on
// keeps such blocks in the freeing thread's own pool, where a block freed by one
// worker is not there for the next: with six workers a club calendar's import held
// twice the memory it uses.
inline constexpr std::size_t kGivenBackBytes = std::size_t(4) << 20;

// Once at start-up, before any work is queued: the allocator's bound above, and the
// application's own thread pool started below the window.
void setUp();

// The pool the application's work behind the window runs on, as many threads as cores,
// each below the window. Not Qt's global pool: the toolkit paints large areas and
// converts images in parts on that one while the window's thread waits for them, so its
// threads must run as high as the window and must never be taken by a long task (a
// reminder reschedule holding both threads of a two-core machine held every such paint
// until it ended).
QThreadPool& pool();

// Lowers the calling thread below the window; threads it starts afterwards start as
// low. A thread lower already stays so.
void lowerThisThread();

// Lowers every thread `pool` runs its tasks on, for the pool's whole life: its threads
// are started now, each lowers itself once, and they are kept rather than ended when
// idle (a thread started again later by the window's thread would run as high as the
// window).
void lowerPool(QThreadPool& pool);

// The calling thread's nice value; 0 where the system has none.
int niceOfThisThread();

} // namespace BackgroundWork
