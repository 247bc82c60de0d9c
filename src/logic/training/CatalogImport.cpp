/*
 * Turns a file into a preview of new exercises. parseBytes checks size and encoding, parses under
 * caps and hands the tree to parse, which walks the entries and reads their members through
 * EntryReader. The reader counts into the preview's own `ignored`, so dropped entries and dropped
 * values end up in one figure. Names, trimmed and lower-cased, decide what is a duplicate, both in
 * parse and in stillNew, which repeats the comparison against a later state of the catalog.
 */
#include "logic/training/CatalogImport.h"

#include "core/Clock.h"
#include "core/JsonCaps.h"
#include "models/TrainingFields.h"

#include <QSet>
#include <QStringDecoder>
#include <cmath>

namespace {

// An explicit null counts as absent. The pointer leads into the entry, so it is valid only as long
// as the document is.
const Json* member(const Json& entry, const char* key)
{
    const auto it = entry.find(key);
    if (it == entry.end() || it->is_null())
        return nullptr;
    return &*it;
}

// The readers of one entry's members; each bad value adds one to `ignored`.
class EntryReader {
public:
    // Both references are kept, so the entry and the counter must outlive the reader.
    EntryReader(const Json& entry, int& ignored)
        : entry_(entry)
        , ignored_(ignored)
    {
    }

    // Text over `max` is dropped and counted, not cut short. Length is measured after trimming, in
    // UTF-16 units, and blank text is none without being counted.
    std::optional<QString> text(const char* key, int max)
    {
        const Json* value = member(entry_, key);
        if (!value)
            return std::nullopt;
        if (!value->is_string())
            return bad();
        const QString trimmed = json::toQString(*value).trimmed();
        if (trimmed.isEmpty())
            return std::nullopt;
        if (trimmed.size() > max)
            return bad();
        return trimmed;
    }

    // A string of the fixed phase words; any other type means no category.
    QString category()
    {
        const Json* value = member(entry_, "category");
        if (!value || !value->is_string())
            return {};
        const std::optional<QString> word = TrainingFields::normalizePhase(json::toQString(*value).trimmed());
        if (!word || word->isEmpty())
            return {};
        // Only a non-empty word outside the fixed list is counted; the exercise itself is still
        // taken, without a category.
        if (!TrainingFields::phaseWords().contains(*word)) {
            ++ignored_;
            return {};
        }
        return *word;
    }

    // A value that is not a string is passed over uncounted; a string that cannot be normalized is
    // counted.
    std::optional<QString> videoUrl()
    {
        const Json* value = member(entry_, "videoUrl");
        if (!value || !value->is_string())
            return std::nullopt;
        const QString trimmed = json::toQString(*value).trimmed();
        if (trimmed.isEmpty())
            return std::nullopt;
        const std::optional<QString> link = TrainingFields::normalizeVideoUrl(trimmed);
        if (!link)
            return bad();
        return link;
    }

    // Each unknown id adds one to the count, while an id in `exclude` is left out silently, since
    // it is known and already held by the other list.
    QStringList muscles(const char* key, const QStringList& exclude = {})
    {
        const Json* value = member(entry_, key);
        if (!value)
            return {};
        QStringList kept;
        for (const QString& id : TrainingFields::normalizeMuscles(*value)) {
            if (!TrainingFields::muscleIds().contains(id))
                ++ignored_;
            else if (!exclude.contains(id))
                kept << id;
        }
        return kept;
    }

    std::optional<int> whole(const char* key, int min, int max)
    {
        const std::optional<double> number = numberOf(key);
        if (!number)
            return std::nullopt;
        // A number written as 3.0 passes and 3.5 does not. The range is tested before the
        // conversion, because turning a double that int cannot hold into an int is undefined.
        if (std::isnan(*number) || *number != std::trunc(*number) || *number < min || *number > max)
            return bad();
        return int(*number);
    }

    std::optional<double> decimal(const char* key, double min, double max)
    {
        const std::optional<double> number = numberOf(key);
        if (!number)
            return std::nullopt;
        if (!std::isfinite(*number) || *number < min || *number > max)
            return bad();
        return *number;
    }

private:
    // Any JSON number as a double; a value of another type is counted and dropped.
    // Integers beyond what a double holds exactly are far outside every range here.
    std::optional<double> numberOf(const char* key)
    {
        const Json* value = member(entry_, key);
        if (!value)
            return std::nullopt;
        if (!value->is_number()) {
            ++ignored_;
            return std::nullopt;
        }
        return value->get<double>();
    }

    // Returns nullopt_t, which converts to any optional, so text, link and number readers can all
    // count and give up in one statement.
    std::nullopt_t bad()
    {
        ++ignored_;
        return std::nullopt;
    }

    const Json& entry_;
    int& ignored_;
};

} // namespace

std::optional<CatalogImportPreview> CatalogImport::parseBytes(
    const QByteArray& bytes, const QList<ExerciseCatalogItem>& existing)
{
    // The size is tested before decoding, so an oversized file costs no further memory.
    if (bytes.isEmpty() || bytes.size() > kMaxBytes)
        return std::nullopt;
    // Strict UTF-8: a byte sequence that is not (overlong forms and encoded
    // surrogates included) refuses the file rather than turning into replacement
    // characters. A leading byte-order mark is dropped, as editors write one.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    // The error flag is set by the decoding above, so it can only be asked afterwards.
    if (decoder.hasError())
        return std::nullopt;
    try {
        // "exerciseCatalog" is left to the value cap: it is read only when the file has
        // no "exercises" list, which may come after it.
        const JsonCaps caps { JsonLimits { kMaxBytes, kMaxDepth }, kMaxValues,
            { { "", kMaxEntries, "entries" }, { "exercises", kMaxEntries, "entries" } } };
        // Encoded again from the decoded text, so the parser gets the bytes without the byte-order
        // mark.
        const Json document = json::parseCapped(text.toUtf8(), caps);
        return parse(document, existing);
    } catch (const std::exception&) {
        // Whatever is thrown while parsing or reading the tree refuses the whole file.
        return std::nullopt;
    }
}

std::optional<CatalogImportPreview> CatalogImport::parse(const Json& document, const QList<ExerciseCatalogItem>& existing)
{
    // A bare array is itself the list. In an object, "exerciseCatalog" is tried only when
    // "exercises" is missing or null; an "exercises" of another type refuses the file instead of
    // falling back.
    const Json* entries = &document;
    if (document.is_object()) {
        entries = member(document, "exercises");
        if (!entries)
            entries = member(document, "exerciseCatalog");
    }
    if (!entries || !entries->is_array() || entries->size() > size_t(kMaxEntries))
        return std::nullopt;

    // Starts with the catalog's names and grows with each accepted entry, so it catches repeats
    // within the file too.
    QSet<QString> taken;
    for (const ExerciseCatalogItem& item : existing)
        taken.insert(item.name.trimmed().toLower());
    // One stamp serves the whole file; the position added to it keeps the ids of one import apart.
    const QString stamp = QString::number(Clock::nowMicros());

    CatalogImportPreview preview;
    int position = -1;
    for (const Json& entry : *entries) {
        // Advances for skipped entries as well: the third entry gets an id ending in "_2" even if
        // the first two were dropped.
        ++position;
        if (!entry.is_object()) {
            ++preview.ignored;
            continue;
        }
        const Json* nameValue = member(entry, "name");
        const QString name = nameValue && nameValue->is_string() ? json::toQString(*nameValue).trimmed() : QString();
        if (name.isEmpty() || name.size() > kMaxName) {
            ++preview.ignored;
            continue;
        }
        // Counted before the duplicate test, so `found` equals `duplicates` plus the number of
        // items. With "Plank", "plank " and "Squat" against an empty catalog, found is 3,
        // duplicates 1 and two items remain.
        ++preview.found;
        const QString key = name.toLower();
        if (taken.contains(key)) {
            ++preview.duplicates;
            continue;
        }
        taken.insert(key);

        EntryReader read(entry, preview.ignored);
        ExerciseCatalogItem item;
        item.id = QStringLiteral("imp_") + stamp + QLatin1Char('_') + QString::number(position);
        item.name = name;
        item.category = read.category();
        item.videoUrl = read.videoUrl();
        item.musclesPrimary = read.muscles("musclesPrimary");
        // Needs the primary muscles read first: a muscle named in both lists stays primary only.
        item.musclesSecondary = read.muscles("musclesSecondary", item.musclesPrimary);
        item.description = read.text("description", 5000);
        item.material = read.text("material", 200);
        item.note = read.text("note", 2000);
        item.durationSec = read.whole("durationSec", 1, 86400);
        item.sets = read.whole("sets", 1, 99);
        item.reps = read.whole("reps", 1, 999);
        item.load = read.decimal("load", 0, 500);
        item.rest = read.whole("rest", 0, 3600);
        item.rpe = read.whole("rpe", 1, 10);
        preview.items.append(item);
    }
    // A file with only known names still gives a preview, with no items; none is returned when no
    // entry had a usable name.
    if (preview.found == 0)
        return std::nullopt;
    return preview;
}

QList<ExerciseCatalogItem> CatalogImport::stillNew(
    const QList<ExerciseCatalogItem>& previewed, const QList<ExerciseCatalogItem>& current)
{
    QSet<QString> names;
    QSet<QString> ids;
    for (const ExerciseCatalogItem& item : current) {
        names.insert(item.name.trimmed().toLower());
        ids.insert(item.id);
    }
    QList<ExerciseCatalogItem> kept;
    qint64 stamp = Clock::nowMicros();
    // Copied, because the id may be changed below while the preview stays as it was.
    for (ExerciseCatalogItem item : previewed) {
        const QString name = item.name.trimmed().toLower();
        if (names.contains(name))
            continue;
        names.insert(name);
        // The stamp moves on with each try, so a generated id that is also in use leads to a
        // different one. Ids kept earlier in this loop count as used too.
        while (ids.contains(item.id))
            item.id = QStringLiteral("imp_%1_%2").arg(stamp++).arg(kept.size());
        ids.insert(item.id);
        kept.append(item);
    }
    return kept;
}
