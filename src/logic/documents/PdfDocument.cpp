#include "logic/documents/PdfDocument.h"

#include <QRandomGenerator>

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace {

// Cairo calls this whenever it has output. The closure is the address of bytes_, which must stay
// valid as long as the surface can still write.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<QByteArray*>(closure)->append(reinterpret_cast<const char*>(data), qsizetype(length));
    return CAIRO_STATUS_SUCCESS;
}

// Cairo tells user data apart by the address of the key, so its content does not matter.
const cairo_user_data_key_t kPixelsKey {};

// An image surface over the rows of a shallow copy of `pixels`, which it keeps
// (and so their memory) until cairo lets go of it.
cairo_surface_t* borrowingSurface(const QImage& pixels, cairo_format_t format)
{
    // constBits() keeps the image from detaching, which would copy all pixels. The cast is needed
    // for cairo's signature; the surface is used just as a source to read from.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(const_cast<uchar*>(pixels.constBits()), format,
        pixels.width(), pixels.height(), int(pixels.bytesPerLine()));
    // Shares the pixel memory. While this copy lives, a caller that changes its own image detaches
    // from it and leaves these rows as they are.
    auto* kept = new QImage(pixels);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS
        || cairo_surface_set_user_data(surface, &kPixelsKey, kept, [](void* p) { delete static_cast<QImage*>(p); })
            != CAIRO_STATUS_SUCCESS) {
        // The deleter is not registered on this path, so the copy is freed by hand, after the
        // surface that points into its memory.
        cairo_surface_destroy(surface);
        delete kept;
        return nullptr;
    }
    return surface;
}

// A pattern that hands cairo the surface when it writes the image out. A surface
// pattern would do the same, but cairo then snapshots the source and copies all
// its pixels once the source goes; every copy of this pattern holds a reference
// to the surface instead.
cairo_pattern_t* borrowedImagePattern(cairo_surface_t* surface, bool opaque)
{
    // Takes over the caller's reference to the surface, whether or not the pattern can be made.
    cairo_pattern_t* pattern = cairo_pattern_create_raster_source(surface,
        opaque ? CAIRO_CONTENT_COLOR : CAIRO_CONTENT_COLOR_ALPHA, cairo_image_surface_get_width(surface),
        cairo_image_surface_get_height(surface));
    // The callback that would release the surface is not set yet, so it is released here. The
    // pattern goes back in its error state for the caller to check and destroy.
    if (cairo_pattern_status(pattern) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return pattern;
    }
    // References must balance: each acquire adds one that the release drops, and each copy of the
    // pattern adds one that its own finish callback drops.
    cairo_raster_source_pattern_set_acquire(
        pattern,
        [](cairo_pattern_t*, void* data, cairo_surface_t*, const cairo_rectangle_int_t*) {
            return cairo_surface_reference(static_cast<cairo_surface_t*>(data));
        },
        [](cairo_pattern_t*, void*, cairo_surface_t* acquired) { cairo_surface_destroy(acquired); });
    cairo_raster_source_pattern_set_copy(pattern, [](cairo_pattern_t*, void* data, const cairo_pattern_t*) {
        cairo_surface_reference(static_cast<cairo_surface_t*>(data));
        return CAIRO_STATUS_SUCCESS;
    });
    cairo_raster_source_pattern_set_finish(
        pattern, [](cairo_pattern_t*, void* data) { cairo_surface_destroy(static_cast<cairo_surface_t*>(data)); });
    return pattern;
}

void setColor(cairo_t* cr, const QColor& color)
{
    cairo_set_source_rgba(cr, color.redF(), color.greenF(), color.blueF(), color.alphaF());
}

} // namespace

// Owns a surface and the context that draws on it. Either may be null: finish() clears the context
// after destroying it, so that it is not destroyed twice.
struct PdfDocument::Cairo {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    ~Cairo()
    {
        if (cr)
            cairo_destroy(cr);
        if (surface)
            cairo_surface_destroy(surface);
    }

    // A pango layout of the text with the style, wrapped to the width.
    PangoLayout* layout(const QString& text, qreal width, const TextStyle& style) const
    {
        // The caller owns the returned layout and must release it with g_object_unref.
        PangoLayout* layout = pango_cairo_create_layout(cr);
        PangoFontDescription* font = pango_font_description_new();
        pango_font_description_set_family(font, style.family.toUtf8().constData());
        // Absolute: the size in the surface's units, points, whatever the resolution.
        pango_font_description_set_absolute_size(font, style.size * PANGO_SCALE);
        pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_style(font, style.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        // The layout keeps its own copy of the description, so this one can be freed at once.
        pango_layout_set_font_description(layout, font);
        pango_font_description_free(font);
        // A single line is cut with an ellipsis if a width is given and otherwise runs to its
        // natural length. Wrapped text without a positive width gets -1, pango's value for no
        // wrapping.
        if (style.singleLine) {
            if (width > 0) {
                // Pango counts in 1/1024 of a unit: a width of 100 points becomes 102,400.
                pango_layout_set_width(layout, int(width * PANGO_SCALE));
                pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
            }
        } else {
            pango_layout_set_width(layout, width > 0 ? int(width * PANGO_SCALE) : -1);
            // Breaks between words, and inside a word when it is too wide for a line by itself.
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        }
        if (style.letterSpacing != 0) {
            PangoAttrList* attributes = pango_attr_list_new();
            pango_attr_list_insert(attributes, pango_attr_letter_spacing_new(int(style.letterSpacing * PANGO_SCALE)));
            pango_layout_set_attributes(layout, attributes);
            pango_attr_list_unref(attributes);
        }
        PangoAlignment alignment = PANGO_ALIGN_LEFT;
        // Centring wins if both flags are set; anything that is neither centred nor right goes
        // left.
        if (style.alignment & Qt::AlignHCenter)
            alignment = PANGO_ALIGN_CENTER;
        else if (style.alignment & Qt::AlignRight)
            alignment = PANGO_ALIGN_RIGHT;
        pango_layout_set_alignment(layout, alignment);
        const QByteArray utf8 = text.toUtf8();
        // The length is in bytes, not characters.
        pango_layout_set_text(layout, utf8.constData(), int(utf8.size()));
        return layout;
    }
};

PdfDocument::PdfDocument(Info info)
    : info_(std::move(info))
{
}

PdfDocument::~PdfDocument()
{
    // A surface never finished writes the rest of its document into bytes_ as cairo lets go
    // of it, so it goes first, while bytes_ is still there.
    cairo_.reset();
    scratch_.reset();
}


bool PdfDocument::usable() const
{
    // An error sticks to a cairo context, so one failure turns off all later drawing. That lets
    // the drawing methods return nothing about it and leaves the report to finish().
    return cairo_ && !finished_ && cairo_status(cairo_->cr) == CAIRO_STATUS_SUCCESS;
}

bool PdfDocument::beginPage(const QSizeF& size)
{
    // Written as a negated comparison so that NaN is refused too, which `<= 0` would let through.
    if (finished_ || !(size.width() > 0) || !(size.height() > 0))
        return false;
    if (!cairo_) {
        cairo_ = std::make_unique<Cairo>();
        cairo_->surface = cairo_pdf_surface_create_for_stream(&appendBytes, &bytes_, size.width(), size.height());
        cairo_pdf_surface_set_metadata(cairo_->surface, CAIRO_PDF_METADATA_TITLE, info_.title.toUtf8().constData());
        cairo_pdf_surface_set_metadata(cairo_->surface, CAIRO_PDF_METADATA_AUTHOR, info_.author.toUtf8().constData());
        cairo_->cr = cairo_create(cairo_->surface);
    } else {
        if (!usable())
            return false;
        // Clips left open belong to the page that ends.
        for (; clipDepth_ > 0; --clipDepth_)
            cairo_restore(cairo_->cr);
        cairo_show_page(cairo_->cr);
        // Takes effect for the page that starts now, before anything is drawn on it.
        cairo_pdf_surface_set_size(cairo_->surface, size.width(), size.height());
    }
    // Checks the context just created or the page just begun. The count rises after this, so a
    // count above 0 means that a page was really opened.
    if (!usable())
        return false;
    pageSize_ = size;
    ++pageCount_;
    return true;
}

void PdfDocument::drawImage(const QImage& image, const QRectF& target)
{
    if (!usable() || pageCount_ == 0 || image.isNull() || target.isEmpty())
        return;
    const bool opaque = !image.hasAlphaChannel();
    const cairo_format_t format = opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
    // Both layouts are one native-endian 32-bit word per pixel: cairo reads the
    // rows of the caller's image (or its conversion) where they are, and they stay
    // alive until the page that shows them has been written.
    QImage pixels = image.convertToFormat(opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    // The row length must be the one cairo works out itself: 400 bytes for 100 pixels. An image
    // with other padding is not drawn.
    if (pixels.bytesPerLine() != cairo_format_stride_for_width(format, pixels.width()))
        return;
    cairo_surface_t* source = borrowingSurface(pixels, format);
    if (!source)
        return;
    // The pattern owns the surface from here.
    cairo_pattern_t* pattern = borrowedImagePattern(source, opaque);
    if (cairo_pattern_status(pattern) != CAIRO_STATUS_SUCCESS) {
        cairo_pattern_destroy(pattern);
        return;
    }
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);

    cairo_t* cr = cairo_->cr;
    cairo_save(cr);
    // Maps pixels to the target: 200 pixels on a width of 50 points scale by 0.25, so the
    // rectangle below can be given in pixels. The source is set after the scaling because cairo
    // fixes a pattern to the coordinates in effect at that moment.
    cairo_translate(cr, target.left(), target.top());
    cairo_scale(cr, target.width() / pixels.width(), target.height() / pixels.height());
    cairo_set_source(cr, pattern);
    cairo_rectangle(cr, 0, 0, pixels.width(), pixels.height());
    cairo_fill(cr);
    cairo_restore(cr);
    // Drops this method's reference; the copies that cairo made hold the surface through their
    // own.
    cairo_pattern_destroy(pattern);
}

void PdfDocument::drawPicture(const PdfPicture& picture, const QRectF& target)
{
    if (!usable() || pageCount_ == 0 || picture.isNull() || target.isEmpty())
        return;
    // A few coloured pixels hold the picture's place; cairo writes them as a tiny
    // image, which finish() swaps for the picture.
    if (pictures_.empty())
        pictureSalt_ = QRandomGenerator::global()->generate64();
    const QImage standIn = pdfpictures::standIn(int(pictures_.size()), pictureSalt_);
    drawImage(standIn, target);
    pictures_.push_back({ pdfpictures::standInBytes(standIn), picture });
}

void PdfDocument::fillRect(const QRectF& rect, const QColor& color)
{
    if (!usable() || pageCount_ == 0)
        return;
    cairo_t* cr = cairo_->cr;
    cairo_save(cr);
    setColor(cr, color);
    cairo_rectangle(cr, rect.left(), rect.top(), rect.width(), rect.height());
    cairo_fill(cr);
    cairo_restore(cr);
}

// Uses the box's left, top and width. Its height is not applied: longer text runs on below the
// box, and the returned height tells the caller where it ended.
qreal PdfDocument::drawText(const QString& text, const QRectF& box, const TextStyle& style)
{
    if (!usable() || pageCount_ == 0)
        return 0;
    cairo_t* cr = cairo_->cr;
    PangoLayout* layout = cairo_->layout(text, box.width(), style);
    int width = 0;
    int height = 0;
    pango_layout_get_size(layout, &width, &height);
    cairo_save(cr);
    setColor(cr, style.color);
    cairo_move_to(cr, box.left(), box.top());
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
    return qreal(height) / PANGO_SCALE;
}

QSizeF PdfDocument::measure(const QString& text, qreal width, const TextStyle& style) const
{
    // Measures alike before the first page: a scratch context with the same units.
    if (!(cairo_ && cairo_->cr) && !scratch_) {
        scratch_ = std::make_unique<Cairo>();
        // Nothing is drawn on this single pixel; it is there because a context needs a surface.
        scratch_->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        scratch_->cr = cairo_create(scratch_->surface);
        // As on the PDF surface: glyph advances without hinting.
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_set_font_options(scratch_->cr, options);
        cairo_font_options_destroy(options);
    }
    // The document's own context is preferred while it exists. After finish() the scratch one
    // serves again.
    const Cairo* measure = cairo_ && cairo_->cr ? cairo_.get() : scratch_.get();
    PangoLayout* layout = measure->layout(text, width, style);
    int w = 0;
    int h = 0;
    pango_layout_get_size(layout, &w, &h);
    g_object_unref(layout);
    return QSizeF(qreal(w) / PANGO_SCALE, qreal(h) / PANGO_SCALE);
}

qreal PdfDocument::textHeight(const QString& text, qreal width, const TextStyle& style) const
{
    return measure(text, width, style).height();
}

qreal PdfDocument::textWidth(const QString& text, const TextStyle& style) const
{
    // With singleLine and a negative width the layout gets no width at all, so the text is neither
    // wrapped nor shortened.
    TextStyle unwrapped = style;
    unwrapped.singleLine = true;
    return measure(text, -1, unwrapped).width();
}

namespace {

void roundedPath(cairo_t* cr, const QRectF& rect, qreal radius)
{
    // At most half the shorter side, or opposite corners would overlap: a 100 by 20 box asked for
    // 15 gets 10.
    const qreal r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    if (r <= 0) {
        cairo_rectangle(cr, rect.left(), rect.top(), rect.width(), rect.height());
        return;
    }
    const qreal degrees = M_PI / 180.0;
    // Without a new sub-path, cairo would draw a line from the current point to the first arc.
    cairo_new_sub_path(cr);
    // Angles grow clockwise because y points down, and -90 degrees is the top. Cairo joins each
    // arc to the next with a straight side.
    cairo_arc(cr, rect.right() - r, rect.top() + r, r, -90 * degrees, 0);
    cairo_arc(cr, rect.right() - r, rect.bottom() - r, r, 0, 90 * degrees);
    cairo_arc(cr, rect.left() + r, rect.bottom() - r, r, 90 * degrees, 180 * degrees);
    cairo_arc(cr, rect.left() + r, rect.top() + r, r, 180 * degrees, 270 * degrees);
    cairo_close_path(cr);
}

} // namespace

void PdfDocument::drawBox(const QRectF& rect, qreal radius, const QColor& fill, const QColor& border, qreal borderWidth)
{
    if (!usable() || pageCount_ == 0 || rect.isEmpty())
        return;
    cairo_t* cr = cairo_->cr;
    cairo_save(cr);
    // The fill goes first so that the border is painted over its edge.
    if (fill.alpha() > 0) {
        roundedPath(cr, rect, radius);
        setColor(cr, fill);
        cairo_fill(cr);
    }
    if (border.alpha() > 0 && borderWidth > 0) {
        // The stroke stays inside the rectangle, as a box's frame does.
        const qreal half = borderWidth / 2;
        // A stroke spreads half its width to each side of the path. With a border of 2, a box from
        // 0 to 100 gets a path from 1 to 99, and a radius of 8 becomes 7, so the outer edge still
        // has 8.
        roundedPath(cr, rect.adjusted(half, half, -half, -half), std::max<qreal>(0, radius - half));
        setColor(cr, border);
        cairo_set_line_width(cr, borderWidth);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

void PdfDocument::drawLine(const QPointF& from, const QPointF& to, const QColor& color, qreal width)
{
    if (!usable() || pageCount_ == 0 || width <= 0)
        return;
    cairo_t* cr = cairo_->cr;
    cairo_save(cr);
    setColor(cr, color);
    cairo_set_line_width(cr, width);
    cairo_move_to(cr, from.x(), from.y());
    cairo_line_to(cr, to.x(), to.y());
    cairo_stroke(cr);
    cairo_restore(cr);
}

void PdfDocument::pushClip(const QRectF& clip, const QPointF& offset)
{
    ++clipDepth_;
    if (!usable() || pageCount_ == 0)
        return;
    cairo_t* cr = cairo_->cr;
    // Undone by popClip, or by beginPage when the page ends first.
    cairo_save(cr);
    cairo_rectangle(cr, clip.left(), clip.top(), clip.width(), clip.height());
    cairo_clip(cr);
    // Shifts what is drawn next, not the clip, which is already set. With a clip starting at y 50
    // and an offset of 40, something drawn at y 10 appears at the clip's top edge and anything
    // above it is cut off. Nested offsets add up and nested clips intersect.
    cairo_translate(cr, offset.x(), offset.y());
}

void PdfDocument::popClip()
{
    // Also covers a clip that beginPage has already closed along with its page.
    if (clipDepth_ == 0)
        return;
    --clipDepth_;
    if (!usable() || pageCount_ == 0)
        return;
    cairo_restore(cairo_->cr);
}

std::optional<QByteArray> PdfDocument::finish(QString* error)
{
    const auto fail = [error](const QString& reason) -> std::optional<QByteArray> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    if (finished_)
        return fail(QStringLiteral("the document was already finished"));
    // Set before anything can fail, so a document gets one attempt and a second call is refused.
    finished_ = true;
    if (pageCount_ == 0)
        return fail(QStringLiteral("the document has no pages"));
    // Read now, because the status goes with the context. It takes precedence over the surface's
    // status below, being the earlier error.
    cairo_status_t status = cairo_status(cairo_->cr);
    cairo_destroy(cairo_->cr);
    cairo_->cr = nullptr;
    // Writes the remaining output through appendBytes; bytes_ is not a complete PDF before this.
    cairo_surface_finish(cairo_->surface);
    if (status == CAIRO_STATUS_SUCCESS)
        status = cairo_surface_status(cairo_->surface);
    cairo_.reset();
    if (status != CAIRO_STATUS_SUCCESS)
        return fail(QString::fromUtf8(cairo_status_to_string(status)));
    if (pictures_.empty())
        return std::move(bytes_);
    QString reason;
    std::optional<QByteArray> placed = pdfpictures::replace(bytes_, pictures_, &reason);
    // Cleared whether or not the swap worked, so the document does not hold on to the output and
    // the pictures.
    bytes_.clear();
    pictures_.clear();
    if (!placed)
        return fail(reason);
    return placed;
}
