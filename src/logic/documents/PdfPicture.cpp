/*
 * Compresses large pictures on several threads and splices them into a finished PDF by appending
 * an incremental update. Encoding cuts the rows into slices that are deflated independently, then
 * joins them under one zlib header and one combined checksum; decoding undoes this for comparison.
 * Small marker images hold the pictures' places: replace() looks for their pixels among the file's
 * image objects and appends a new object under the same number for each. A new cross-reference
 * section, in the form the file already uses, then points to those objects, while the earlier
 * bytes stay as they were.
 */
#include "logic/documents/PdfPicture.h"

#include "logic/media/PhotoDownscale.h"

#include <QRegularExpression>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <numeric>
#include <thread>

namespace {

// Raw bytes per slice: big enough that the blocks joining slices cost nothing
// measurable, small enough that a page gives every core dozens of slices.
constexpr qsizetype kSliceBytes = 1 << 20;
constexpr int kLevel = 6;
// The PNG filter number for "up", written at the head of each row and matched by case 2 in
// decode().
constexpr uchar kPredictUp = 2;

// One independently compressed run of rows. The checksum and length describe the bytes before
// compression, because adler32_combine() needs both to join the slices' checksums.
struct Slice {
    QByteArray deflated;
    uLong adler = 1;
    qsizetype rawLength = 0;
    // Stays false unless deflate took the whole input, so an early return already counts as a
    // failure.
    bool ok = false;
};

// Rows [from, to) as PDF stores them after the predictor: each row led by its
// filter byte, then the difference of every RGB byte to the one above.
Slice compressSlice(const QImage& rgb, int from, int to, bool last)
{
    const int width = rgb.width();
    const qsizetype rowBytes = 1 + 3 * qsizetype(width);
    QByteArray raw(rowBytes * (to - from), Qt::Uninitialized);
    for (int y = from; y < to; ++y) {
        auto* out = reinterpret_cast<uchar*>(raw.data()) + rowBytes * (y - from);
        *out++ = kPredictUp;
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        // The row above is read from the image even when it belongs to the previous slice. Slices
        // therefore need nothing from each other and can be compressed in any order.
        const auto* above = y > 0 ? reinterpret_cast<const QRgb*>(rgb.constScanLine(y - 1)) : nullptr;
        for (int x = 0; x < width; ++x) {
            const QRgb p = row[x];
            // The first row has nothing above it and is stored as its difference to zero.
            // Differences wrap modulo 256: 10 below 250 gives -240, stored as 16, and decoding
            // adds 16 + 250 = 266, which wraps back to 10.
            const QRgb q = above ? above[x] : 0;
            *out++ = uchar(qRed(p) - qRed(q));
            *out++ = uchar(qGreen(p) - qGreen(q));
            *out++ = uchar(qBlue(p) - qBlue(q));
        }
    }
    Slice slice;
    slice.rawLength = raw.size();
    slice.adler = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(raw.constData()), uInt(raw.size()));
    // Zeroed fields make zlib use its default allocators.
    z_stream z {};
    // Raw deflate: the zlib header and checksum are written once around all slices.
    if (deflateInit2(&z, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return slice;
    // The bound is meant for a single finishing call; the extra bytes leave room for the empty
    // block that a sync flush adds. The single deflate() call below has no loop to supply more
    // output space.
    slice.deflated.resize(qsizetype(deflateBound(&z, uLong(raw.size()))) + 64);
    z.next_in = reinterpret_cast<Bytef*>(raw.data());
    z.avail_in = uInt(raw.size());
    z.next_out = reinterpret_cast<Bytef*>(slice.deflated.data());
    z.avail_out = uInt(slice.deflated.size());
    // A slice that is not the last ends on a byte boundary with an empty stored
    // block, so the next slice's blocks can follow it directly.
    const int status = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    // Only a finished stream reports Z_STREAM_END. A flushed slice returns Z_OK, so the test that
    // no input is left shows that the whole slice went in.
    slice.ok = last ? status == Z_STREAM_END : (status == Z_OK && z.avail_in == 0);
    slice.deflated.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return slice;
}

// Inflates in one call into a buffer of `expected` bytes, which is also the upper limit: a stream
// that holds more does not reach its end and yields nothing, while a shorter one is trimmed to
// what it produced. `raw` selects deflate data without the zlib header and checksum.
std::optional<QByteArray> inflated(const QByteArray& data, bool raw, qsizetype expected)
{
    z_stream z {};
    if (inflateInit2(&z, raw ? -15 : 15) != Z_OK)
        return std::nullopt;
    QByteArray out(expected, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int status = inflate(&z, Z_FINISH);
    const qsizetype produced = qsizetype(z.total_out);
    inflateEnd(&z);
    if (status != Z_STREAM_END)
        return std::nullopt;
    out.resize(produced);
    return out;
}

// The PNG Paeth predictor: picks whichever of left (a), above (b) and upper left (c) is closest to
// a + b - c, with ties going to a, then b. For 100, 120 and 110 the estimate is 110, so c wins.
// The sums use int because they can leave the byte range.
uchar paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return uchar(a);
    return uchar(pb <= pc ? b : c);
}

} // namespace

// Workers draw slice numbers from a shared atomic counter, so a slow slice does not hold up the
// others, and each result lands in the slot of its own number. Joining by slot restores the row
// order whatever order the slices finished in. One failed slice makes the whole picture null.
PdfPicture PdfPicture::encode(const QImage& image)
{
    if (image.isNull())
        return {};
    // compressSlice() reads the scan lines as QRgb words, so the flattened image must have 32 bits
    // per pixel.
    const QImage rgb = flattenedOnWhite(image);
    const int height = rgb.height();
    const qsizetype rowBytes = 1 + 3 * qsizetype(rgb.width());
    // At least one row per slice, however wide the picture. At 1000 pixels wide a row takes 3001
    // bytes, so a slice holds 1048576 / 3001 = 349 rows; 1000 rows then make three slices of 349,
    // 349 and 302.
    const int rowsPerSlice = int(std::max<qsizetype>(1, kSliceBytes / rowBytes));
    const int slices = (height + rowsPerSlice - 1) / rowsPerSlice;
    // Sized before any thread starts and not resized afterwards, so the threads can write to
    // different elements without a lock.
    std::vector<Slice> done(static_cast<size_t>(slices));
    std::atomic<int> next { 0 };
    const auto work = [&] {
        for (int s = next++; s < slices; s = next++) {
            const int from = s * rowsPerSlice;
            done[size_t(s)] = compressSlice(rgb, from, std::min(height, from + rowsPerSlice), s == slices - 1);
        }
    };
    // hardware_concurrency() may answer 0, which the lower limit turns into one worker. More
    // workers than slices would have nothing to do.
    const int workers = std::clamp(int(std::thread::hardware_concurrency()), 1, slices);
    std::vector<std::thread> helpers;
    // Counting starts at 1 because the calling thread is a worker too.
    for (int i = 1; i < workers; ++i)
        helpers.emplace_back(work);
    work();
    // The helpers use this function's locals by reference, and `done` is complete only once they
    // have all ended.
    for (std::thread& t : helpers)
        t.join();

    PdfPicture picture;
    // Two bytes of zlib header and four of checksum surround the slices.
    qsizetype total = 6;
    for (const Slice& slice : done) {
        if (!slice.ok)
            return {};
        total += slice.deflated.size();
    }
    picture.data.reserve(total);
    picture.data.append(char(0x78));
    picture.data.append(char(0x9C));
    // Starts from the checksum of no data and extends it slice by slice in row order, which gives
    // the checksum of all raw rows without reading them again.
    uLong adler = adler32(0, nullptr, 0);
    for (const Slice& slice : done) {
        picture.data.append(slice.deflated);
        adler = adler32_combine(adler, slice.adler, z_off_t(slice.rawLength));
    }
    // zlib stores its checksum with the highest byte first.
    for (int shift = 24; shift >= 0; shift -= 8)
        picture.data.append(char((adler >> shift) & 0xFF));
    picture.width = rgb.width();
    picture.height = height;
    return picture;
}

// Understands all five PNG row filters, although encode() writes only "up". Yields a null image
// unless the stream inflates to exactly one filter byte plus three colour bytes per pixel for
// every row.
QImage PdfPicture::decode(const PdfPicture& picture)
{
    if (picture.isNull())
        return {};
    const qsizetype rowBytes = 1 + 3 * qsizetype(picture.width);
    const std::optional<QByteArray> raw = inflated(picture.data, false, rowBytes * picture.height);
    if (!raw || raw->size() != rowBytes * picture.height)
        return {};
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    // The zeros stand for the missing row above the first one, matching what compressSlice()
    // subtracts there.
    std::vector<uchar> previous(size_t(rowBytes - 1), 0);
    std::vector<uchar> current(size_t(rowBytes - 1));
    for (int y = 0; y < picture.height; ++y) {
        const auto* in = reinterpret_cast<const uchar*>(raw->constData()) + rowBytes * y;
        const uchar filter = in[0];
        for (qsizetype i = 0; i < rowBytes - 1; ++i) {
            // The same colour channel of the pixel to the left is three bytes back, already
            // decoded in this pass; the first pixel has none and uses 0.
            const int left = i >= 3 ? current[size_t(i - 3)] : 0;
            const int up = previous[size_t(i)];
            const int corner = i >= 3 ? previous[size_t(i - 3)] : 0;
            int predicted = 0;
            switch (filter) {
            case 1: predicted = left; break;
            case 2: predicted = up; break;
            case 3: predicted = (left + up) / 2; break;
            case 4: predicted = paeth(left, up, corner); break;
            // Filter 0 stores the bytes as they are, so nothing is added.
            default: break;
            }
            current[size_t(i)] = uchar(in[1 + i] + predicted);
        }
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < picture.width; ++x)
            out[x] = qRgb(current[size_t(3 * x)], current[size_t(3 * x + 1)], current[size_t(3 * x + 2)]);
        // The row just decoded becomes the one above. The other buffer needs no clearing, since
        // each byte is overwritten before it is read as a left neighbour.
        std::swap(previous, current);
    }
    return image;
}

namespace pdfpictures {

// Only the low 16 bits of the index are kept, high byte first: 258 becomes 1, 2. Markers of one
// salt therefore differ for indexes 0 to 65535.
QImage standIn(int index, quint64 salt)
{
    // Twelve bytes: a fixed coloured start (never grey, so the image stays RGB
    // when written), the index and the document's salt.
    uchar bytes[12] = { 0xC3, 0x1F, uchar(index >> 8), uchar(index & 0xFF) };
    for (int i = 0; i < 8; ++i)
        bytes[4 + i] = uchar(salt >> (8 * i));
    QImage image(4, 1, QImage::Format_RGB32);
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(0));
    for (int x = 0; x < 4; ++x)
        row[x] = qRgb(bytes[3 * x], bytes[3 * x + 1], bytes[3 * x + 2]);
    return image;
}

// Spells out the pixels as R, G, B, the order in which replace() compares them with an image
// object's data. The scan lines are read as QRgb, so the image must have 32 bits per pixel.
QByteArray standInBytes(const QImage& image)
{
    QByteArray out;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            out.append(char(qRed(row[x])));
            out.append(char(qGreen(row[x])));
            out.append(char(qBlue(row[x])));
        }
    }
    return out;
}

namespace {

struct Trailer {
    bool streamForm = false; // the cross-reference table is itself a stream
    // The PDF /Size value, one above the highest object number, and so the next free number for a
    // new object.
    qint64 size = 0;
    // This and the two below keep the source text, such as "5 0 R", to be copied into the new
    // trailer unchanged.
    QByteArray root;
    QByteArray info;
    QByteArray id;
};

// Latin-1 turns each byte into one character and back, so binary data around the match does no
// harm. No match gives an empty array, which the callers' number conversion then reports as a
// failure.
QByteArray captured(const QByteArray& text, const QRegularExpression& pattern, int group = 1)
{
    const QRegularExpressionMatch m = pattern.match(QString::fromLatin1(text));
    return m.hasMatch() ? m.captured(group).toLatin1() : QByteArray();
}

// The dictionary text from the "<<" at `from` to its matching ">>".
QByteArray dictionaryAt(const QByteArray& pdf, qsizetype from)
{
    const qsizetype open = pdf.indexOf("<<", from);
    if (open < 0)
        return {};
    // Nested dictionaries raise the depth, so "<< /A << /B 1 >> >>" ends at the second ">>". Both
    // characters of a pair are skipped together; otherwise ">>>>" would count as three closings.
    // An unclosed dictionary gives an empty result.
    int depth = 0;
    for (qsizetype i = open; i + 1 < pdf.size(); ++i) {
        if (pdf[i] == '<' && pdf[i + 1] == '<') {
            ++depth;
            ++i;
        } else if (pdf[i] == '>' && pdf[i + 1] == '>') {
            if (--depth == 0)
                return pdf.mid(open, i + 2 - open);
            ++i;
        }
    }
    return {};
}

std::optional<Trailer> readTrailer(const QByteArray& pdf, qint64* xrefOffset)
{
    // Each update appends its own startxref, so the last one names the current cross-reference
    // section.
    const qsizetype mark = pdf.lastIndexOf("startxref");
    if (mark < 0)
        return std::nullopt;
    static const QRegularExpression number(QStringLiteral("^startxref\\s+(\\d+)"));
    bool ok = false;
    const qint64 offset = captured(pdf.mid(mark, 40), number).toLongLong(&ok);
    if (!ok || offset <= 0 || offset >= pdf.size())
        return std::nullopt;
    *xrefOffset = offset;
    Trailer trailer;
    QByteArray dict;
    // The offset leads either to a classic table, followed by a "trailer" dictionary, or to a
    // cross-reference stream, whose own dictionary carries the same entries.
    if (pdf.mid(offset, 4) == "xref") {
        const qsizetype word = pdf.indexOf("trailer", offset);
        if (word < 0)
            return std::nullopt;
        dict = dictionaryAt(pdf, word);
    } else {
        dict = dictionaryAt(pdf, offset);
        if (!dict.contains("/XRef"))
            return std::nullopt;
        trailer.streamForm = true;
    }
    static const QRegularExpression size(QStringLiteral("/Size\\s+(\\d+)"));
    static const QRegularExpression root(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)"));
    static const QRegularExpression info(QStringLiteral("/Info\\s+(\\d+\\s+\\d+\\s+R)"));
    static const QRegularExpression id(QStringLiteral("/ID\\s*(\\[[^\\]]*\\])"));
    trailer.size = captured(dict, size).toLongLong(&ok);
    trailer.root = captured(dict, root);
    trailer.info = captured(dict, info);
    trailer.id = captured(dict, id);
    // Size and root are required to write an update; /Info and /ID may be absent and are then left
    // out of the new trailer too.
    if (!ok || trailer.size <= 0 || trailer.root.isEmpty())
        return std::nullopt;
    return trailer;
}

struct ImageObject {
    int number = 0;
    int generation = 0;
    QByteArray dict;
    QByteArray data; // as stored, possibly compressed
};

// The number written directly or through a reference to an object holding it.
std::optional<qsizetype> streamLength(const QByteArray& pdf, const QByteArray& dict)
{
    static const QRegularExpression indirect(QStringLiteral("/Length\\s+(\\d+)\\s+(\\d+)\\s+R"));
    static const QRegularExpression direct(QStringLiteral("/Length\\s+(\\d+)"));
    // The reference form is tried first, because the direct pattern would also match "/Length 12 0
    // R" and take the object number 12 for the length.
    const QRegularExpressionMatch ref = indirect.match(QString::fromLatin1(dict));
    bool ok = false;
    if (!ref.hasMatch()) {
        const qsizetype length = captured(dict, direct).toLongLong(&ok);
        return ok ? std::optional<qsizetype>(length) : std::nullopt;
    }
    // The leading line break keeps a search for "2 0 obj" from stopping inside "12 0 obj".
    const QByteArray header = "\n" + ref.captured(1).toLatin1() + ' ' + ref.captured(2).toLatin1() + " obj";
    const qsizetype at = pdf.indexOf(header);
    if (at < 0)
        return std::nullopt;
    static const QRegularExpression value(QStringLiteral("^\\s*(\\d+)\\s*endobj"));
    const qsizetype length = captured(pdf.mid(at + header.size(), 40), value).toLongLong(&ok);
    return ok ? std::optional<qsizetype>(length) : std::nullopt;
}

// Finds images by searching the file's text for their dictionary entry. Candidates that do not
// parse are skipped silently; replace() fails later if one of its markers was among them.
std::vector<ImageObject> imageObjects(const QByteArray& pdf)
{
    std::vector<ImageObject> found;
    static const QRegularExpression header(QStringLiteral("\\s(\\d+)\\s+(\\d+)\\s+obj\\s*$"));
    for (qsizetype at = pdf.indexOf("/Subtype /Image"); at >= 0; at = pdf.indexOf("/Subtype /Image", at + 1)) {
        const qsizetype open = pdf.lastIndexOf("<<", at);
        if (open < 0)
            continue;
        // The "N G obj" just before the dictionary.
        const qsizetype windowStart = std::max<qsizetype>(0, open - 64);
        const QRegularExpressionMatch m
            = header.match(QString::fromLatin1(pdf.mid(windowStart, open - windowStart)));
        if (!m.hasMatch())
            continue;
        ImageObject object;
        object.number = m.captured(1).toInt();
        object.generation = m.captured(2).toInt();
        object.dict = dictionaryAt(pdf, open);
        if (object.dict.isEmpty())
            continue;
        qsizetype stream = open + object.dict.size();
        while (stream < pdf.size() && (pdf[stream] == ' ' || pdf[stream] == '\r' || pdf[stream] == '\n'))
            ++stream;
        if (pdf.mid(stream, 6) != "stream")
            continue;
        // Only one line end follows the keyword. Skipping more could swallow pixel bytes that
        // happen to equal a line break.
        stream += 6;
        if (pdf.mid(stream, 2) == "\r\n")
            stream += 2;
        else if (pdf.mid(stream, 1) == "\n")
            stream += 1;
        const std::optional<qsizetype> length = streamLength(pdf, object.dict);
        if (!length || stream + *length > pdf.size())
            continue;
        object.data = pdf.mid(stream, *length);
        found.push_back(std::move(object));
    }
    return found;
}

QByteArray pictureObject(const ImageObject& standIn, const PdfPicture& picture)
{
    const QByteArray interpolate = standIn.dict.contains("/Interpolate true") ? " /Interpolate true" : "";
    QByteArray out = QByteArray::number(standIn.number) + ' ' + QByteArray::number(standIn.generation) + " obj\n";
    out += "<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(picture.width) + " /Height "
        + QByteArray::number(picture.height) + " /ColorSpace /DeviceRGB /BitsPerComponent 8" + interpolate
        + " /Filter /FlateDecode /DecodeParms << /Predictor 15 /Colors 3 /BitsPerComponent 8 /Columns "
        + QByteArray::number(picture.width) + " >> /Length " + QByteArray::number(picture.data.size())
        + " >>\nstream\n";
    out += picture.data;
    out += "\nendstream\nendobj\n";
    return out;
}

// The lowest `bytes` bytes of the value, highest first: 1000 in four bytes is 0, 0, 3, 232.
QByteArray bigEndian(quint64 value, int bytes)
{
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xFF));
    return out;
}

} // namespace

std::optional<QByteArray> replace(const QByteArray& pdf, const std::vector<Placement>& placements, QString* error)
{
    const auto fail = [error](const char* reason) -> std::optional<QByteArray> {
        if (error)
            *error = QString::fromLatin1(reason);
        return std::nullopt;
    };
    if (placements.empty())
        return pdf;
    qint64 previousXref = 0;
    const std::optional<Trailer> trailer = readTrailer(pdf, &previousXref);
    if (!trailer)
        return fail("the document's cross-reference section could not be read");

    // Which object stands in for which picture.
    std::vector<std::optional<ImageObject>> matched(placements.size());
    for (ImageObject& object : imageObjects(pdf)) {
        const QByteArray pixels = object.dict.contains("/FlateDecode") ? inflated(object.data, false, 4096).value_or(QByteArray())
                                                                       : object.data;
        for (size_t i = 0; i < placements.size(); ++i) {
            // An object serves one placement, and a placement keeps the first object that matches
            // it.
            if (!matched[i] && pixels == placements[i].marker) {
                matched[i] = std::move(object);
                break;
            }
        }
    }
    // All or nothing: a missing match returns an error before any output is built.
    for (const auto& m : matched) {
        if (!m)
            return fail("a picture's place in the document was not found");
    }

    // The original bytes stay at the front unchanged, which keeps the offsets in the earlier
    // cross-reference section valid.
    QByteArray out = pdf;
    // An estimate that spares repeated copying of a large buffer; 512 bytes per picture allow for
    // the text around its data.
    out.reserve(pdf.size() + std::accumulate(placements.begin(), placements.end(), qsizetype(0),
                                 [](qsizetype sum, const Placement& p) { return sum + p.picture.data.size() + 512; })
        + 4096);
    if (!out.endsWith('\n'))
        out.append('\n');
    std::vector<std::pair<int, qint64>> written; // object number, offset
    for (size_t i = 0; i < placements.size(); ++i) {
        // The offset must be taken before the object is appended, since it marks the object's
        // first byte.
        written.emplace_back(matched[i]->number, out.size());
        out += pictureObject(*matched[i], placements[i].picture);
    }
    // Cross-reference sections list objects by ascending number, while the placements may come in
    // another order.
    std::sort(written.begin(), written.end());

    QByteArray tail = "/Root " + trailer->root;
    if (!trailer->info.isEmpty())
        tail += " /Info " + trailer->info;
    if (!trailer->id.isEmpty())
        tail += " /ID " + trailer->id;
    // Readers look up objects not listed in the new section through this link to the earlier one.
    tail += " /Prev " + QByteArray::number(previousXref);

    const qint64 xref = out.size();
    if (!trailer->streamForm) {
        out += "xref\n";
        for (const auto& [number, offset] : written) {
            // Each object gets a subsection of its own, "number 1", because the numbers need not
            // be consecutive.
            out += QByteArray::number(number) + " 1\n";
            // Entries have a fixed length of 20 bytes: ten digits, a space, five digits, a space,
            // the letter and two line-end characters.
            out += QString::asprintf("%010lld %05d n\r\n", static_cast<long long>(offset), 0).toLatin1();
        }
        out += "trailer\n<< /Size " + QByteArray::number(trailer->size) + ' ' + tail + " >>\n";
    } else {
        // A cross-reference stream of its own, listing the pictures and itself.
        const qint64 self = trailer->size;
        // The stream takes the first free number, so adding it last keeps the list sorted, and
        // /Size grows by one to include it.
        written.emplace_back(int(self), xref);
        QByteArray index;
        QByteArray rows;
        for (const auto& [number, offset] : written) {
            index += QByteArray::number(number) + " 1 ";
            // Seven bytes per row, as /W [1 4 2] declares: entry type 1 for an uncompressed
            // object, its offset, and its generation.
            rows += bigEndian(1, 1) + bigEndian(quint64(offset), 4) + bigEndian(0, 2);
        }
        out += QByteArray::number(self) + " 0 obj\n<< /Type /XRef /Size " + QByteArray::number(self + 1) + ' ' + tail
            + " /Index [" + index.trimmed() + "] /W [1 4 2] /Length " + QByteArray::number(rows.size())
            + " >>\nstream\n" + rows + "\nendstream\nendobj\n";
    }
    // Points to the new section, where a reader starts before following /Prev.
    out += "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

} // namespace pdfpictures
