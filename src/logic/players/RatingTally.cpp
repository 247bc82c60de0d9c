/*
 * Sums one tally of ratings and derives its ratios, reading and raising single counts through the
 * rating's index. The ratios share one division helper that answers 0 for an empty tally.
 */
#include "logic/players/RatingTally.h"

namespace tally {

int total(const RatingTally& counts)
{
    int n = 0;
    for (int c : counts)
        n += c;
    return n;
}

int of(const RatingTally& counts, Evaluation rating)
{
    return counts[size_t(evaluationIndex(rating))];
}

namespace {
double ratio(int numerator, int denominator)
{
    return denominator > 0 ? double(numerator) / double(denominator) : 0.0;
}
} // namespace

double efficiency(const RatingTally& counts)
{
    // Errors count against the perfect ones, so the range is -1 to 1: 5 perfect and 2 errors in 10
    // actions give 0.3.
    return ratio(of(counts, Evaluation::perfect) - of(counts, Evaluation::error), total(counts));
}

double efficacy(const RatingTally& counts)
{
    return ratio(of(counts, Evaluation::perfect) + of(counts, Evaluation::plus), total(counts));
}

double negativity(const RatingTally& counts)
{
    return ratio(of(counts, Evaluation::slash) + of(counts, Evaluation::minus) + of(counts, Evaluation::error),
        total(counts));
}

void add(RatingTally& counts, Evaluation rating)
{
    ++counts[size_t(evaluationIndex(rating))];
}

} // namespace tally
