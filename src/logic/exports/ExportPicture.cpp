#include "logic/exports/ExportPicture.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>
#include <QSysInfo>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <png.h>
#include <sys/mman.h>

namespace {

// An opaque image of that size whose pixels are asked for in huge pages. An export
// picture at ratio 3 is 40 to 100 MB; touched 4 kB at a time, its first fill costs
// more than drawing it. Null when the pixels cannot be allocated.
QImage opaqueImage(const QSize& pixels)
{
    constexpr qsizetype kHugePage = qsizetype(2) << 20;
    const qsizetype rowBytes = qsizetype(pixels.width()) * 4;
    if (pixels.height() > std::numeric_limits<qsizetype>::max() / 2 / rowBytes)
        return {};
    const qsizetype bytes = rowBytes * pixels.height();
    if (bytes < 2 * kHugePage)
        return QImage(pixels, QImage::Format_RGB32);
    const qsizetype rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* data = nullptr;
    if (posix_memalign(&data, size_t(kHugePage), size_t(rounded)) != 0)
        return {};
#ifdef MADV_HUGEPAGE
    // Only a hint: without huge pages the image is the same, the first touch slower.
    madvise(data, size_t(rounded), MADV_HUGEPAGE);
#endif
    QImage image(static_cast<uchar*>(data), pixels.width(), pixels.height(), rowBytes, QImage::Format_RGB32,
        [](void* pixels) { std::free(pixels); }, data);
    if (image.isNull())
        std::free(data);
    return image;
}

void appendPngBytes(png_structp png, png_bytep data, png_size_t length)
{
    try {
        static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), qsizetype(length));
    } catch (...) {
        png_error(png, "out of memory");
    }
}

// An opaque image as an RGB PNG. Every row goes through one filter ("up"): for
// pictures of flat colour, lines and text it compresses almost as well as trying
// all five on every row, in half the time. Nothing but plain data lives in this frame,
// as libpng reports errors by jumping out of it.
bool writeOpaquePng(const QImage& image, QByteArray* out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, &appendPngBytes, nullptr);
    png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), 8, PNG_COLOR_TYPE_RGB,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0)
        png_set_pHYs(png, info, png_uint_32(image.dotsPerMeterX()), png_uint_32(image.dotsPerMeterY()),
            PNG_RESOLUTION_METER);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    // Rows of 0xffRRGGBB words: B, G, R, unused in memory on little-endian
    // machines, unused, R, G, B on big-endian ones.
    if (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        png_set_bgr(png);
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    } else {
        png_set_filler(png, 0, PNG_FILLER_BEFORE);
    }
    for (int y = 0; y < image.height(); ++y)
        png_write_row(png, image.constScanLine(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

qreal ExportRendering::pixelRatioFor(const QSizeF& size)
{
    const qreal longest = std::max(size.width(), size.height());
    const qreal ratio = longest > 0 ? kLongestSidePixels / longest : kMaxRatio;
    return std::clamp(ratio, kMinRatio, kMaxRatio);
}

QSize ExportRendering::pixelSize(const QSizeF& size, qreal ratio)
{
    return QSize(int(std::ceil(size.width() * ratio - 1e-6)), int(std::ceil(size.height() * ratio - 1e-6)));
}

QImage ExportRendering::render(const ExportPicture& picture, qreal ratio)
{
    const QSize pixels = pixelSize(picture.size(), ratio);
    if (pixels.isEmpty())
        return {};
    // Opaque pixels: the pictures are drawn on white, and RGB PNGs are smaller.
    QImage image = opaqueImage(pixels);
    if (image.isNull())
        return {};
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.scale(ratio, ratio);
    picture.paint(painter);
    painter.end();
    return image;
}

QByteArray ExportRendering::encodePng(const QImage& image)
{
    if (image.isNull())
        return {};
    QByteArray bytes;
    if (image.format() == QImage::Format_RGB32)
        return writeOpaquePng(image, &bytes) ? bytes : QByteArray();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // Pictures are mostly flat colour: light compression is almost as small and
    // several times faster than the default.
    writer.setQuality(80);
    if (!writer.write(image))
        return {};
    return bytes;
}

QString ExportFileName::clean(const QString& text, const QString& fallback)
{
    static const QRegularExpression others(QStringLiteral("[^A-Za-z0-9]+"));
    QString name = text.trimmed();
    name.replace(others, QStringLiteral("_"));
    while (name.startsWith(QLatin1Char('_')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char('_')))
        name.chop(1);
    return name.isEmpty() ? fallback : name;
}
