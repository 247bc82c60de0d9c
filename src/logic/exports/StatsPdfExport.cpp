#include "logic/exports/StatsPdfExport.h"

#include "l10n/AppLocalizations.h"
#include "logic/documents/PdfDocument.h"
#include "logic/exports/ExportPicture.h"
#include "logic/exports/StatsImageLayout.h"

#include <future>
#include <memory>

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
    // Each picture is painted on a worker while this thread hands the one before to
    // the document, which writes out the page before that meanwhile (QPainter on a
    // QImage needs no GUI thread). One capture at a time, in order.
    std::vector<std::unique_ptr<StatsImageLayout>> layouts;
    const auto paintAhead = [&](size_t i) {
        layouts.push_back(std::make_unique<StatsImageLayout>(source, StatsImageLayout::Scope { list[i], true }, texts, texts));
        const ExportPicture* picture = layouts.back().get();
        return std::async(std::launch::async, [&capture, picture] { return capture(*picture); });
    };
    std::future<QImage> next = paintAhead(0);
    for (size_t i = 0; i < list.size(); ++i) {
        const QImage image = next.get();
        if (i + 1 < list.size())
            next = paintAhead(i + 1);
        const StatsImageLayout& layout = *layouts[i];
        const QSizeF page = pageSizeFor(layout.size());
        if (!image.isNull() && !page.isEmpty() && document.beginPage(page)) {
            // The texts under the opaque picture: the document can be searched and
            // its names copied, and what one sees is the picture alone.
            const qreal scale = page.width() / layout.size().width();
            PdfDocument::TextStyle style;
            for (const ExportPicture::TextRun& run : layout.textRuns()) {
                style.size = run.pixelSize * scale;
                const QRectF box(run.rect.topLeft() * scale, run.rect.size() * scale);
                document.drawText(run.text, box, style);
            }
            document.drawImage(image, QRectF(QPointF(0, 0), page));
        }
        if (progress)
            progress(int(i) + 1, int(list.size()));
    }
    Result result;
    result.pages = document.pageCount();
    result.bytes = document.finish(&result.error);
    return result;
}
