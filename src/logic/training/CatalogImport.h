#pragma once

#include "core/Json.h"
#include "models/ExerciseCatalogItem.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// What an exercise file would add to the catalog: the new exercises and how many
// entries had a name, were already there, or held values that were left out.
struct CatalogImportPreview {
    QList<ExerciseCatalogItem> items;
    int found = 0;
    int duplicates = 0;
    int ignored = 0;

    bool operator==(const CatalogImportPreview&) const = default;
};

// Reads an exercise file written by hand, by another installation or taken from a
// backup. Tolerant inside: a bad value drops that value and a bad entry that entry,
// and both are counted. A file that cannot be used as a whole (empty, over 10 MiB,
// not UTF-8, not JSON or nested too deeply, no list of at most 2,000 entries, no
// entry with a name) gives nothing. It never changes the catalog, and an exercise
// whose name the catalog (or the file, earlier) already has is never taken.
class CatalogImport {
public:
    static constexpr qsizetype kMaxBytes = 10 * 1024 * 1024;
    static constexpr int kMaxEntries = 2000;
    static constexpr int kMaxDepth = 64;
    // Exercises are mostly text: eight bytes a value is far below any real file; the
    // cap bounds the tree's memory for denser text. Both caps are checked while the
    // file is read.
    static constexpr qint64 kMaxValues = kMaxBytes / 8;
    static constexpr int kMaxName = 120;

    static std::optional<CatalogImportPreview> parseBytes(
        const QByteArray& bytes, const QList<ExerciseCatalogItem>& existing);
    static std::optional<CatalogImportPreview> parse(const Json& document, const QList<ExerciseCatalogItem>& existing);

    // The previewed exercises that may still be added to `current`, the catalog as it
    // is when the user confirms (it may have changed while the question was open):
    // those whose name it has meanwhile are left out, and one whose id it already
    // uses gets a fresh one, so a merge by id never replaces an exercise of ours.
    static QList<ExerciseCatalogItem> stillNew(
        const QList<ExerciseCatalogItem>& previewed, const QList<ExerciseCatalogItem>& current);
};
