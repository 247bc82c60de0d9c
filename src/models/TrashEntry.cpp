/*
 * Describes trashed items and converts their index entries to and from JSON. Kinds travel as
 * names, and one function spells them for both directions. Reading is strict about the id, kind
 * and deletion time, which an entry cannot do without, and forgiving about the counts and the
 * synced flag. The expiry time is computed from the deletion time and not stored.
 */
#include "models/TrashEntry.h"

namespace {

// Must list each TrashKind: trashKindFromName searches this table, so a kind left out could be
// written but would be refused when read back.
constexpr TrashKind kKinds[]
    = { TrashKind::match, TrashKind::event, TrashKind::sheet, TrashKind::catalog, TrashKind::team };

// Milliseconds beyond which a deletion time cannot be turned into microseconds
// safely (far past the year 9999).
constexpr qint64 kMaxMillis = 253402300800000LL;

int count(const Json& obj, const char* key)
{
    const auto value = json::optInt32(obj, key);
    // A missing, zero or negative count all read as 0, which matches toJson leaving out counts
    // that are not positive.
    return value && *value > 0 ? *value : 0;
}

bool exactlyTrue(const Json& obj, const char* key)
{
    // Anything but a real true reads as false: 1 and the text "true" do not count, and neither
    // throws.
    const auto it = obj.find(key);
    return it != obj.end() && it->is_boolean() && it->get<bool>();
}

} // namespace

QString trashKindName(TrashKind kind)
{
    switch (kind) {
    case TrashKind::match:
        return QStringLiteral("match");
    case TrashKind::event:
        return QStringLiteral("event");
    case TrashKind::sheet:
        return QStringLiteral("sheet");
    case TrashKind::catalog:
        return QStringLiteral("catalog");
    case TrashKind::team:
        return QStringLiteral("team");
    }
    // Reached only by a value outside the enum, since the switch covers each kind.
    return QStringLiteral("match");
}

std::optional<TrashKind> trashKindFromName(const QString& name)
{
    for (TrashKind kind : kKinds) {
        if (trashKindName(kind) == name)
            return kind;
    }
    return std::nullopt;
}

TrashEntry TrashEntry::fromJson(const Json& obj)
{
    if (!obj.is_object())
        throw JsonFormatError("a trash entry is not an object");
    TrashEntry e;
    e.id = json::requireString(obj, "id");
    const QString kindName = json::requireString(obj, "kind");
    const auto kind = trashKindFromName(kindName);
    if (!kind)
        throw JsonFormatError("unknown trash kind '" + kindName.toStdString() + "'");
    e.kind = *kind;
    e.title = json::optString(obj, "title").value_or(QString());
    const qint64 deletedMillis = json::requireInt(obj, "deletedAt");
    // Has to stand before the multiplication by 1000 below: an arbitrary 64-bit value could
    // overflow there, while the limit itself gives about 2.5e17, well inside the range of qint64.
    if (deletedMillis < -kMaxMillis || deletedMillis > kMaxMillis)
        throw JsonFormatError("field 'deletedAt' is out of range");
    e.deletedAt = DateTime::fromMicrosSinceEpoch(deletedMillis * 1000, true);
    if (const auto itemDate = json::optString(obj, "itemDate"))
        e.itemDate = DateTime::parse(*itemDate);
    e.matches = count(obj, "matches");
    e.events = count(obj, "events");
    e.sheets = count(obj, "sheets");
    e.synced = exactlyTrue(obj, "synced");
    return e;
}

Json TrashEntry::toJson() const
{
    Json o = Json::object();
    o["id"] = json::fromQString(id);
    o["kind"] = json::fromQString(trashKindName(kind));
    o["title"] = json::fromQString(title);
    o["deletedAt"] = deletedAt.toMillisSinceEpoch();
    // A date that is present but null is left out, like an absent one.
    if (itemDate && !itemDate->isNull())
        o["itemDate"] = json::fromQString(itemDate->toIso());
    if (matches > 0)
        o["matches"] = matches;
    if (events > 0)
        o["events"] = events;
    if (sheets > 0)
        o["sheets"] = sheets;
    if (synced)
        o["synced"] = true;
    return o;
}

TrashEntry TrashEntry::copyWith(bool markedSynced) const
{
    TrashEntry e = *this;
    e.synced = markedSynced;
    return e;
}

DateTime TrashEntry::expiresAt(int days) const
{
    // The cast comes first so the whole product is computed in 64 bits: 30 days are
    // 2,592,000,000,000 microseconds, far too many for a 32-bit int.
    return deletedAt.addMicros(qint64(days) * 24 * 3600 * 1000000LL);
}
