#pragma once

#include "logic/exports/StatsExportSource.h"

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class AppLocalizations;
class ExportPicture;

// The statistics PDF: the whole match, then every set with actions, each as the
// image layout with the analysis panel, one page per picture sized to it (1400
// points on the longer side, no margins).
class StatsPdfExport {
public:
    static constexpr qreal kLongSide = 1400;
    // Pictures being painted at the same time (each is up to about 80 MB of pixels).
    static constexpr int kPaintersAtOnce = 2;

    // Renders a picture to pixels; a null image means it could not be captured.
    // Called on worker threads, for at most kPaintersAtOnce pictures at a time,
    // taken in page order.
    using Capture = std::function<QImage(const ExportPicture& picture)>;
    // Told after each scope, so a caller can keep its window alive.
    using Progress = std::function<void(int done, int total)>;

    struct Result {
        std::optional<QByteArray> bytes; // none: the reason is in `error`
        QString error;
        int pages = 0;
    };

    // None for the whole match first, then each set with actions in table order.
    static std::vector<std::optional<int>> scopes(const StatsExportSource& source);
    // The page in points for a picture of that logical size.
    static QSizeF pageSizeFor(const QSizeF& pictureSize);
    // The picture at the export pixel-ratio rule.
    static QImage captureAtExportRatio(const ExportPicture& picture);

    // The document in the language of `texts` (the effective language). A scope
    // that cannot be captured is left out; a document without any page is a
    // failure, never an empty file.
    static Result build(const StatsExportSource& source, const AppLocalizations& texts,
        const Capture& capture = captureAtExportRatio, const Progress& progress = {});
};
