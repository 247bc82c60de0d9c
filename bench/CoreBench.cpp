/*
 * Times parsing a date and time from ISO text, writing one back as text, and formatting a double.
 */
#include "core/DateTime.h"
#include "core/Numbers.h"

#include <benchmark/benchmark.h>

static void BM_ParseIso(benchmark::State& state)
{
    const QString text = QStringLiteral("2025-11-14T20:31:05.123456");
    for (auto _ : state)
        benchmark::DoNotOptimize(DateTime::parse(text));
}
BENCHMARK(BM_ParseIso);

static void BM_WriteIso(benchmark::State& state)
{
    const auto dt = DateTime::fromParts(2025, 11, 14, 20, 31, 5, 123456);
    for (auto _ : state)
        benchmark::DoNotOptimize(dt.toIso());
}
BENCHMARK(BM_WriteIso);

static void BM_FormatFixed(benchmark::State& state)
{
    double v = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(numbers::formatFixed(v, 1));
        // Moves on by 0.37 so that successive iterations format different values: 0, 0.37, 0.74.
        v += 0.37;
    }
}
BENCHMARK(BM_FormatFixed);
