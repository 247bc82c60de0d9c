#pragma once

#include "support/CaseProgress.h"

#include <QtGlobal>
#include <algorithm>
#include <random>

// Moments to kill a child process that runs an all-or-nothing write, drawn between
// its start and a little past the time one whole run took. A run measured once is
// only a guess on a loaded machine: the next runs may take twice as long, and then
// every kill lands before the commit (or, on a machine that got quieter, after it).
// So while the kills keep landing on one side, the range widens or narrows, until
// both sides have been hit and at least the asked number of kills ran.
class KillMoments {
public:
    KillMoments(qint64 fullRunUs, unsigned seed, int runs)
        : upperUs_(std::max<qint64>(kFloorUs, fullRunUs + fullRunUs / 10)), random_(seed), runs_(runs)
    {
    }

    // Whether to kill once more: the asked number first, then on until both sides
    // were hit (at most four times as many).
    bool more() const { return done_ < runs_ || (!bothSides() && done_ < 4 * runs_); }

    qint64 next() { return std::uniform_int_distribution<qint64>(0, upperUs_)(random_); }

    // Where the last kill landed: before the commit (the old data) or after it.
    void landed(bool afterCommit)
    {
        // On a loaded machine the rounds together may take longer than one case may;
        // each round is still held to it.
        vktest::caseMadeProgress();
        ++done_;
        (afterCommit ? after_ : before_) += 1;
        const bool sameSide = streak_ > 0 && afterCommit == lastAfter_;
        streak_ = sameSide ? streak_ + 1 : 1;
        lastAfter_ = afterCommit;
        if (streak_ >= kStreak && !bothSides()) {
            upperUs_ = afterCommit ? std::max<qint64>(kFloorUs, upperUs_ / 2) : upperUs_ * 2;
            streak_ = 0;
        }
    }

    bool bothSides() const { return before_ > 0 && after_ > 0; }
    int done() const { return done_; }

private:
    static constexpr int kStreak = 6;
    static constexpr qint64 kFloorUs = 1000;
    qint64 upperUs_;
    std::mt19937 random_;
    int runs_;
    int done_ = 0;
    int before_ = 0;
    int after_ = 0;
    int streak_ = 0;
    bool lastAfter_ = false;
};
