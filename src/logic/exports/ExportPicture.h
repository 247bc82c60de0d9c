#pragma once

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QRectF>
#include <QString>
#include <vector>

class QPainter;

// A picture an export draws at its natural size in logical pixels: the statistics
// layout, the roster card, the plan and the training sheet. The preview page shows
// it, the PNG and the PDF pages are rendered from it; nothing draws the screen the
// user sees.
class ExportPicture {
public:
    virtual ~ExportPicture() = default;
    // The laid-out size in logical pixels.
    virtual QSizeF size() const = 0;
    // Draws the picture with its top-left corner at the painter's origin.
    virtual void paint(QPainter& painter) const = 0;

    // The picture's main texts where it draws them (logical pixels), so a document
    // built from the picture can be searched and read aloud.
    struct TextRun {
        QString text;
        QRectF rect;
        qreal pixelSize = 12;
    };
    virtual std::vector<TextRun> textRuns() const { return {}; }
};

// Turns a picture into pixels and PNG bytes.
class ExportRendering {
public:
    static constexpr qreal kLongestSidePixels = 6000;
    static constexpr qreal kMinRatio = 1.5;
    static constexpr qreal kMaxRatio = 3;

    // 6000 / the longest side (3 when that side is not positive), kept within 1.5 ... 3,
    // so a picture stays sharp without growing beyond what memory allows.
    static qreal pixelRatioFor(const QSizeF& size);
    // The picture's pixel size at a ratio (rounded up, so nothing is cut).
    static QSize pixelSize(const QSizeF& size, qreal ratio);
    // The picture on white at the ratio; a null image when the picture is empty or
    // the pixels cannot be allocated.
    static QImage render(const ExportPicture& picture, qreal ratio);
    // PNG bytes of an image; empty when encoding failed.
    static QByteArray encodePng(const QImage& image);
};

// Suggested names of exported files: trimmed, each run of characters outside
// A-Z, a-z and 0-9 made one "_", leading and trailing "_" removed. Besides a clean
// name, this keeps a team's name from carrying path separators into the dialog.
class ExportFileName {
public:
    static QString clean(const QString& text, const QString& fallback = QStringLiteral("VolleyKELM"));
};
