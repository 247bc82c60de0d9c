#include "BenchSupport.h"
#include "logic/media/PhotoDownscale.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

// A camera-like JPEG: smooth light with fine grain, which compresses the way photos do.
QByteArray cameraJpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(11);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int grain = int(random.bounded(16u)) - 8;
            const int r = qBound(0, x * 255 / width + grain, 255);
            const int g = qBound(0, y * 255 / height + grain, 255);
            const int b = qBound(0, ((x / 40) ^ (y / 40)) % 2 * 90 + 80 + grain, 255);
            line[x] = qRgb(r, g, b);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 92);
    return bytes;
}

} // namespace

// A phone's 24-megapixel photo reduced to the stored catalog photo, on the calling
// thread (the form runs this in one worker).
static void BM_ShrinkCatalogPhoto24Mp(benchmark::State& state)
{
    const QByteArray picked = cameraJpeg(benchSize(6000, 600), benchSize(4000, 400));
    for (auto _ : state) {
        const std::optional<QByteArray> stored = shrinkPhotoBytes(picked);
        if (!stored) {
            state.SkipWithError("the photo did not decode");
            break;
        }
        benchmark::DoNotOptimize(stored->size());
    }
    state.counters["picked_bytes"] = double(picked.size());
}
BENCHMARK(BM_ShrinkCatalogPhoto24Mp)->Unit(benchmark::kMillisecond)->MinTime(benchMinTime(2.0));
