#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>
#include <vector>

// An opaque picture already compressed the way a PDF stores it, so a document
// full of large pictures does not squeeze all their pixels through one thread
// when it is written: the rows are compressed in slices on every core (each
// slice a run of deflate blocks, joined into one stream), lossless, each row
// stored as its difference to the row above so flat areas shrink to almost
// nothing.
struct PdfPicture {
    int width = 0;
    int height = 0;
    QByteArray data; // a zlib stream of the rows, each led by its predictor byte

    bool isNull() const { return width <= 0 || height <= 0 || data.isEmpty(); }

    // The picture's colours over white where it has transparency. A null picture
    // for a null image.
    static PdfPicture encode(const QImage& image);
    // The pixels back, as a reader of the PDF would decode them (for checks).
    static QImage decode(const PdfPicture& picture);
};

// Puts compressed pictures into a finished PDF in place of small stand-in
// images drawn while the pages were made, by an update appended to the file
// (the PDF way of changing objects without rewriting what comes before).
namespace pdfpictures {

struct Placement {
    QByteArray marker; // the stand-in's pixels, RGB bytes, as drawn
    PdfPicture picture;
};

// The stand-in pixels for the n-th picture of a document: a short row of
// coloured pixels no other image is likely to have.
QImage standIn(int index, quint64 salt);
QByteArray standInBytes(const QImage& standIn);

// The document with every stand-in replaced; nothing when the file is not laid
// out as expected or a stand-in cannot be found.
std::optional<QByteArray> replace(const QByteArray& pdf, const std::vector<Placement>& placements, QString* error);

} // namespace pdfpictures
