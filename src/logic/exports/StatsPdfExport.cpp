#include "logic/exports/StatsPdfExport.h"

#include "l10n/AppLocalizations.h"
#include "logic/documents/PdfDocument.h"
#include "logic/exports/ExportPicture.h"
#include "logic/exports/StatsImageLayout.h"

#include <atomic>
#include <future>
#include <memory>
#include <thread>

std::vector<std::optional<int>> StatsPdfExport::scopes(const StatsExportSource& source)
{
    std::vector<std::optional<int>> out { std::nullopt };
    for (int set : source.setsWithActions())
        out.emplace_back(set);
    return out;
}

QSizeF StatsPdfExport::pageSizeFor(const QSizeF& pictureSize)
{
    const qreal w = pictureSize.width();
    const qreal h = pictureSize.height();
    if (!(w > 0) || !(h > 0))
        return {};
    if (w >= h)
        return QSizeF(kLongSide, h / w * kLongSide);
    return QSizeF(w / h * kLongSide, kLongSide);
}

QImage StatsPdfExport::captureAtExportRatio(const ExportPicture& picture)
{
    return ExportRendering::render(picture, ExportRendering::pixelRatioFor(picture.size()));
}

StatsPdfExport::Result StatsPdfExport::build(
    const StatsExportSource& source, const AppLocalizations& texts, const Capture& capture, const Progress& progress)
{
    PdfDocument document({ texts.statsPdfDocTitle(), QStringLiteral("Volley KELM") });
    const std::vector<std::optional<int>> list = scopes(source);
    std::vector<std::unique_ptr<StatsImageLayout>> layouts;
    for (const std::optional<int>& scope : list)
        layouts.push_back(std::make_unique<StatsImageLayout>(source, StatsImageLayout::Scope { scope, true }, texts, texts));
    // Two workers paint the pictures, taking them in page order (each holds tens of
    // megabytes of pixels, so no more than two at once); each finished picture is
    // compressed on all cores while the next ones are painted, and this thread
    // places the pages as they come.
    std::vector<std::promise<PdfPicture>> compressed(list.size());
    std::vector<std::future<PdfPicture>> pictures;
    for (std::promise<PdfPicture>& promise : compressed)
        pictures.push_back(promise.get_future());
    std::atomic<size_t> nextPicture { 0 };
    const auto paint = [&] {
        std::vector<std::thread> packers;
        for (size_t i = nextPicture++; i < layouts.size(); i = nextPicture++) {
            QImage image = capture(*layouts[i]);
            packers.emplace_back([&compressed, i, image = std::move(image)]() mutable {
                compressed[i].set_value(PdfPicture::encode(image));
                image = QImage();
            });
        }
        for (std::thread& packer : packers)
            packer.join();
    };
    std::vector<std::thread> painters;
    for (int i = 0; i < kPaintersAtOnce; ++i)
        painters.emplace_back(paint);
    for (size_t i = 0; i < list.size(); ++i) {
        const PdfPicture picture = pictures[i].get();
        const StatsImageLayout& layout = *layouts[i];
        const QSizeF page = pageSizeFor(layout.size());
        if (!picture.isNull() && !page.isEmpty() && document.beginPage(page)) {
            // The texts under the opaque picture: the document can be searched and
            // its names copied, and what one sees is the picture alone.
            const qreal scale = page.width() / layout.size().width();
            PdfDocument::TextStyle style;
            for (const ExportPicture::TextRun& run : layout.textRuns()) {
                style.size = run.pixelSize * scale;
                const QRectF box(run.rect.topLeft() * scale, run.rect.size() * scale);
                document.drawText(run.text, box, style);
            }
            document.drawPicture(picture, QRectF(QPointF(0, 0), page));
        }
        if (progress)
            progress(int(i) + 1, int(list.size()));
    }
    for (std::thread& painter : painters)
        painter.join();
    Result result;
    result.pages = document.pageCount();
    result.bytes = document.finish(&result.error);
    return result;
}
