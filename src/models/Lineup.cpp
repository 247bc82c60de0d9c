/*
 * Reads and writes the lineup of a set and works out who stands in which zone. A zone query runs
 * through fixed stages: onCourt replays the substitutions over the starting six, rotatedZones
 * turns the result, and zonesAt puts the liberos in. zoneOf searches that last stage, while
 * serverAt stops before the liberos. Nothing is cached, so a change to the fields shows at the
 * next call.
 */
#include "models/Lineup.h"

#include "models/Player.h"

#include <algorithm>

namespace {

constexpr size_t kOnCourt = 6;

std::vector<qint64> intList(const Json& array, const char* key)
{
    std::vector<qint64> out;
    out.reserve(array.size());
    for (const auto& item : array) {
        // The unsigned test comes first because the JSON library also calls unsigned numbers
        // integers. A value above the signed 64-bit maximum, such as 9223372036854775808, would
        // turn negative in the cast and is refused. 3.0 is a float and is refused as well.
        if (item.is_number_unsigned()) {
            if (item.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
                throw JsonFormatError(std::string("field '") + key + "' holds an integer out of range");
            out.push_back(qint64(item.get<std::uint64_t>()));
        } else if (item.is_number_integer()) {
            out.push_back(item.get<std::int64_t>());
        } else {
            throw JsonFormatError(std::string("field '") + key + "' is not a list of integers");
        }
    }
    return out;
}

std::vector<qint64> optIntList(const Json& obj, const char* key)
{
    const Json* array = json::optArray(obj, key);
    return array ? intList(*array, key) : std::vector<qint64>{};
}

Json toArray(const std::vector<qint64>& ids)
{
    Json out = Json::array();
    for (qint64 id : ids)
        out.push_back(id);
    return out;
}

bool contains(const std::vector<qint64>& ids, qint64 id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

SubEvent readSub(const Json& obj)
{
    if (!obj.is_object())
        throw JsonFormatError("substitution is not an object");
    SubEvent s;
    s.out = json::requireInt(obj, "out");
    s.in = json::requireInt(obj, "in");
    s.at = json::optInt32(obj, "at").value_or(0);
    return s;
}

LiberoSlot readLibero(const Json& obj)
{
    if (!obj.is_object())
        throw JsonFormatError("libero is not an object");
    LiberoSlot slot;
    slot.id = json::requireInt(obj, "id");
    slot.covers = optIntList(obj, "covers");
    return slot;
}

// Without `liberoId` the two cover keys are ignored. The list key wins over the single one, and
// with neither the covers stay empty, which stands for the middle blockers.
std::vector<LiberoSlot> readLegacyLibero(const Json& obj)
{
    const auto id = json::optInt(obj, "liberoId");
    if (!id)
        return {};
    LiberoSlot slot;
    slot.id = *id;
    if (json::optArray(obj, "liberoFor"))
        slot.covers = optIntList(obj, "liberoFor");
    else if (const auto single = json::optInt(obj, "liberoForId"))
        slot.covers = {*single};
    return {slot};
}

} // namespace

Lineup Lineup::fromJson(const Json& obj)
{
    if (!obj.is_object())
        throw JsonFormatError("lineup is not an object");
    Lineup l;
    l.setId = json::requireInt32(obj, "setId");
    l.start = intList(json::requireArray(obj, "start"), "start");
    // Substitutions swap ids in place, so the count checked here still holds in onCourt and
    // rotatedZones.
    if (l.start.size() != kOnCourt)
        throw JsonFormatError("field 'start' does not hold six player ids");
    if (const Json* subs = json::optArray(obj, "subs")) {
        for (size_t i = 0; i < subs->size(); ++i)
            l.subs.push_back(json::within("subs[" + std::to_string(i) + "]", [&] { return readSub((*subs)[i]); }));
    }
    l.firstServe = json::optBool(obj, "firstServe", true);
    l.manualRotation = json::optInt32(obj, "manualRotation").value_or(0);
    if (const Json* liberos = json::optArray(obj, "liberos")) {
        for (size_t i = 0; i < liberos->size(); ++i)
            l.liberos.push_back(
                json::within("liberos[" + std::to_string(i) + "]", [&] { return readLibero((*liberos)[i]); }));
    } else {
        l.liberos = readLegacyLibero(obj);
    }
    l.setterId = json::optInt(obj, "setterId");
    return l;
}

Json Lineup::toJson() const
{
    Json out = Json::object();
    out["setId"] = setId;
    out["start"] = toArray(start);
    if (!subs.empty()) {
        Json list = Json::array();
        for (const auto& s : subs) {
            Json sub = Json::object();
            sub["out"] = s.out;
            sub["in"] = s.in;
            sub["at"] = s.at;
            list.push_back(std::move(sub));
        }
        out["subs"] = std::move(list);
    }
    out["firstServe"] = firstServe;
    if (manualRotation != 0)
        out["manualRotation"] = manualRotation;
    if (!liberos.empty()) {
        Json list = Json::array();
        for (const auto& slot : liberos) {
            Json libero = Json::object();
            libero["id"] = slot.id;
            libero["covers"] = toArray(slot.covers);
            list.push_back(std::move(libero));
        }
        out["liberos"] = std::move(list);
    }
    if (setterId)
        out["setterId"] = *setterId;
    return out;
}

std::vector<qint64> Lineup::onCourt() const
{
    std::vector<qint64> six = start;
    // The order of the list counts, not `at`. With 3 on court, 3 to 7 and then 7 to 3 brings 3
    // back; in the reverse order the first entry is skipped and 7 ends on court.
    for (const auto& sub : subs) {
        auto it = std::find(six.begin(), six.end(), sub.out);
        if (it != six.end())
            *it = sub.in;
    }
    return six;
}

std::vector<qint64> Lineup::rotatedZones(qint64 rotation) const
{
    const std::vector<qint64> six = onCourt();
    if (six.size() != kOnCourt)
        return {};
    // The remainder of a negative number is negative in C++, so 6 is added before the second
    // modulo: -1 gives -1, then 5, then 5.
    const qint64 r = ((rotation % 6) + 6) % 6;
    std::vector<qint64> zones(kOnCourt);
    // With r = 1 and the six 10, 11, 12, 13, 14, 15 the zones become 11, 12, 13, 14, 15, 10.
    for (size_t k = 0; k < kOnCourt; ++k)
        zones[k] = six[size_t((r + qint64(k)) % 6)];
    return zones;
}

// Liberos that name the player in their covers, directly or through a substitution, go first in
// list order. The middle blocker rule applies when none of them matches.
std::optional<qint64> Lineup::liberoFor(qint64 playerId, const QSet<qint64>& middleIds) const
{
    for (const auto& slot : liberos) {
        if (slot.id == playerId)
            continue;
        // A covered player's substitute is covered too, and the covered player
        // stays covered if they come back.
        std::vector<qint64> covered = slot.covers;
        // One pass is enough because the substitutions are in playing order and the list grows on
        // the way: covers {3} with 3 to 7 and 7 to 9 becomes {3, 7, 9}.
        for (const auto& sub : subs)
            if (contains(covered, sub.out))
                covered.push_back(sub.in);
        if (contains(covered, playerId))
            return slot.id;
    }
    if (middleIds.contains(playerId)) {
        auto slot = std::find_if(liberos.begin(), liberos.end(), [](const LiberoSlot& s) { return s.covers.empty(); });
        if (slot != liberos.end() && slot->id != playerId)
            return slot->id;
    }
    return std::nullopt;
}

std::vector<qint64> Lineup::zonesAt(qint64 rotation, const QSet<qint64>& middleIds, bool weServe) const
{
    std::vector<qint64> zones = rotatedZones(rotation);
    if (zones.empty() || liberos.empty())
        return zones;
    // A libero never takes the server's place.
    static constexpr int kServing[] = {5, 6};
    static constexpr int kReceiving[] = {1, 5, 6};
    const auto examined = weServe ? std::vector<int>(std::begin(kServing), std::end(kServing))
                                  : std::vector<int>(std::begin(kReceiving), std::end(kReceiving));
    std::vector<qint64> placed;
    for (int zone : examined) {
        // This is a reference into `zones`, so the assignment below changes the result in place.
        qint64& slot = zones[size_t(zone - 1)];
        const auto libero = liberoFor(slot, middleIds);
        // The lower zone wins: if one libero covers the players in zones 5 and 6, it takes zone 5
        // and the player in zone 6 stays.
        if (libero && !contains(placed, *libero)) {
            slot = *libero;
            placed.push_back(*libero);
        }
    }
    return zones;
}

int Lineup::zoneOf(qint64 playerId, qint64 rotation, const QSet<qint64>& middleIds, bool weServe) const
{
    const std::vector<qint64> zones = zonesAt(rotation, middleIds, weServe);
    auto it = std::find(zones.begin(), zones.end(), playerId);
    return it == zones.end() ? 0 : int(it - zones.begin()) + 1;
}

std::optional<qint64> Lineup::serverAt(qint64 rotation) const
{
    const std::vector<qint64> zones = rotatedZones(rotation);
    if (zones.empty())
        return std::nullopt;
    return zones.front();
}

bool Lineup::substitute(qint64 out, qint64 in, int at)
{
    // The test uses the present six, so a starter who has already left cannot go out again before
    // coming back.
    if (!contains(onCourt(), out))
        return false;
    subs.push_back(SubEvent{out, in, at});
    return true;
}

// The result follows the substitutions but not the rotation, so it has to be fetched again after a
// substitution.
QSet<qint64> Lineup::middleIds(const std::vector<Player>& players) const
{
    QSet<qint64> out;
    const std::vector<qint64> six = onCourt();
    for (const auto& player : players)
        if (player.isMiddle() && contains(six, player.id))
            out.insert(player.id);
    return out;
}
