/*
 * Keeps the registry as one JSON object under a single preference key. Each call parses the stored
 * text afresh, so add and remove read the whole object, change one entry and write everything
 * back. Entries stay raw JSON and are decoded only when looked up or listed, which lets one that
 * does not decode survive a rewrite. Text that is not a JSON object travels inside the Registry to
 * the write, which copies it aside before replacing it.
 */
#include "logic/persistence/GuestTeamsService.h"

#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/UnreadableKeeper.h"
#include "platform/PreferenceStore.h"

#include <QDebug>

namespace {

const QString kKey = QStringLiteral("guest_teams_v1");

struct Registry {
    Json entries = Json::object(); // the stored object, readable and unreadable entries alike
    bool readable = true;
    std::optional<QString> unreadableText;
};

std::optional<GuestTeam> readEntry(const Json& value)
{
    try {
        return GuestTeam::fromJson(value);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

Registry readRegistry()
{
    Registry r;
    const auto text = UnreadableKeeper::storedText(Preferences::store(), kKey);
    // Absent or blank text counts as a readable, empty registry, so it makes no team read-only.
    if (!text || text->trimmed().isEmpty())
        return r;
    const auto parsed = json::parse(*text);
    if (!parsed || !parsed->is_object()) {
        r.readable = false;
        r.unreadableText = *text;
        return r;
    }
    r.entries = *parsed;
    return r;
}

WriteResult writeRegistry(const Registry& r)
{
    PreferenceStore& prefs = Preferences::store();
    // The copy must succeed before the key is overwritten; otherwise the unreadable text stays
    // stored and the change is not made.
    if (r.unreadableText && !UnreadableKeeper::keepAside(prefs, kKey, *r.unreadableText)) {
        qWarning().noquote() << "Squadre ospiti: copia del registro illeggibile non riuscita";
        return WriteResult::failed;
    }
    return writeResultOf(prefs.setString(kKey, json::dump(r.entries)));
}

} // namespace

QSet<QString> GuestTeamsService::ids()
{
    QSet<QString> out;
    const Registry r = readRegistry();
    for (auto it = r.entries.begin(); it != r.entries.end(); ++it) {
        const auto guest = readEntry(it.value());
        // An entry that does not decode has no teamId to offer, so its key stands in.
        out.insert(guest ? guest->teamId : QString::fromStdString(it.key()));
    }
    return out;
}

QSet<QString> GuestTeamsService::readOnlyIds()
{
    QSet<QString> out;
    const Registry r = readRegistry();
    for (auto it = r.entries.begin(); it != r.entries.end(); ++it) {
        const auto guest = readEntry(it.value());
        if (!guest)
            out.insert(QString::fromStdString(it.key()));
        else if (guest->isReadOnly())
            out.insert(guest->teamId);
    }
    return out;
}

std::optional<GuestTeam> GuestTeamsService::get(const QString& teamId)
{
    const Registry r = readRegistry();
    const auto it = r.entries.find(teamId.toStdString());
    if (it == r.entries.end())
        return std::nullopt;
    return readEntry(*it);
}

QList<GuestTeam> GuestTeamsService::all()
{
    QList<GuestTeam> out;
    const Registry r = readRegistry();
    for (const Json& value : r.entries) {
        if (auto guest = readEntry(value))
            out.append(*guest);
    }
    return out;
}

bool GuestTeamsService::isReadOnly(const QString& teamId)
{
    // Unreadable text leaves the entries empty, so readOnlyIds() alone would report every team as
    // writable.
    return !registryReadable() || readOnlyIds().contains(teamId);
}

bool GuestTeamsService::registryReadable()
{
    return readRegistry().readable;
}

WriteResult GuestTeamsService::add(const GuestTeam& guest)
{
    if (guest.teamId.isEmpty())
        return WriteResult::failed;
    Registry r = readRegistry();
    r.entries[guest.teamId.toStdString()] = guest.toJson();
    const WriteResult result = writeRegistry(r);
    ReadOnlyMode::refresh();
    return result;
}

WriteResult GuestTeamsService::remove(const QString& teamId)
{
    Registry r = readRegistry();
    // Erasing an id that is not there changes nothing, but the registry is still written.
    r.entries.erase(teamId.toStdString());
    const WriteResult result = writeRegistry(r);
    ReadOnlyMode::refresh();
    return result;
}

WriteResult GuestTeamsService::setUnreadableAside()
{
    Registry r = readRegistry();
    if (r.readable)
        return WriteResult::refused;
    // unreadableText stays set, which makes writeRegistry copy the old text aside before storing
    // the empty object.
    r.entries = Json::object();
    const WriteResult result = writeRegistry(r);
    ReadOnlyMode::refresh();
    return result;
}
