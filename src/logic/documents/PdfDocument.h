#pragma once

#include "logic/documents/PdfPicture.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

// A PDF file built page by page on a cairo PDF surface, in PDF points (1/72 inch)
// with the origin at the top left of each page. Text goes through pango, which
// finds a font with the glyphs a text needs (Japanese, Polish, Turkish) and embeds
// the subsets used, so every language prints as it shows on screen.
//
// Usage: beginPage for each page, draw on it, then finish for the bytes.
class PdfDocument {
public:
    struct Info {
        QString title;
        QString author;
    };

    struct TextStyle {
        QString family = QStringLiteral("Liberation Sans");
        qreal size = 10; // points
        bool bold = false;
        bool italic = false;
        QColor color = Qt::black;
        Qt::Alignment alignment = Qt::AlignLeft;
        qreal letterSpacing = 0; // points added after each character
        bool singleLine = false; // no wrapping: a text wider than the box ends in "…"
    };

    static QSizeF a4() { return QSizeF(595.2756, 841.8898); }

    explicit PdfDocument(Info info);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // Closes the current page, if any, and starts one of the size (points). False
    // when the size is not positive or the document failed or is finished.
    bool beginPage(const QSizeF& size);
    int pageCount() const { return pageCount_; }
    QSizeF pageSize() const { return pageSize_; }

    // The image scaled into the rectangle, ignoring its own proportions.
    void drawImage(const QImage& image, const QRectF& target);
    // The same for a picture compressed ahead (on other threads): the document
    // only places it, and its pixels go into the file when it is finished.
    void drawPicture(const PdfPicture& picture, const QRectF& target);
    void fillRect(const QRectF& rect, const QColor& color);
    // The text wrapped to the box's width from its top; returns the height used.
    qreal drawText(const QString& text, const QRectF& box, const TextStyle& style);
    // The height the text takes when wrapped to the width.
    qreal textHeight(const QString& text, qreal width, const TextStyle& style) const;
    // The width of the text on one line, unwrapped.
    qreal textWidth(const QString& text, const TextStyle& style) const;

    // A rectangle with rounded corners (radius 0: square), filled and/or framed; a
    // transparent colour or a width of 0 leaves that part out.
    void drawBox(const QRectF& rect, qreal radius, const QColor& fill, const QColor& border = Qt::transparent,
        qreal borderWidth = 0);
    void drawLine(const QPointF& from, const QPointF& to, const QColor& color, qreal width);

    // Until the matching popClip, only what falls inside `clip` is drawn, and
    // everything drawn is moved by `offset` (both in page coordinates). Pairs nest.
    void pushClip(const QRectF& clip, const QPointF& offset = {});
    void popClip();

    // Ends the document. The bytes, or nothing (with the reason in `error`) when it
    // has no page or cairo failed; the document cannot be drawn on afterwards.
    std::optional<QByteArray> finish(QString* error = nullptr);

private:
    struct Cairo;
    bool usable() const;
    QSizeF measure(const QString& text, qreal width, const TextStyle& style) const;

    Info info_;
    std::unique_ptr<Cairo> cairo_;
    mutable std::unique_ptr<Cairo> scratch_; // measures before the first page
    int clipDepth_ = 0;
    QByteArray bytes_;
    std::vector<pdfpictures::Placement> pictures_;
    quint64 pictureSalt_ = 0;
    QSizeF pageSize_;
    int pageCount_ = 0;
    bool finished_ = false;
};
