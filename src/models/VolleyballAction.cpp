/*
 * Converts one recorded action to and from JSON without losing keys it does not know. Reading
 * takes the known keys into typed fields and puts the rest into extra; writing starts from extra
 * and lays the typed fields over it. tryFromJson wraps fromJson for callers that want to pass over
 * actions with an unusable skill or rating.
 */
#include "models/VolleyballAction.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// Must name each key that toJson writes. One missing here would also be kept in extra when read,
// and would be written again after its field had been cleared.
constexpr std::array<std::string_view, 12> kKnownKeys{
    "skill", "evaluation", "timestamp", "playerId", "setId", "videoSeconds",
    "trajectory", "trajectory2", "netTouch", "serveType", "zone", "rotationIndex"};

bool isKnownKey(std::string_view key)
{
    return std::find(kKnownKeys.begin(), kKnownKeys.end(), key) != kKnownKeys.end();
}

// A JSON integer within [0, size): the stored-index test of a skill or rating.
bool isIndexBelow(const Json& obj, const char* key, qint64 size)
{
    auto it = obj.find(key);
    if (it == obj.end())
        return false;
    // The library stores unsigned and signed integers apart, so both are tested; the second branch
    // is where negative values are turned down. A fraction such as 2.0 or a text "2" falls through
    // to false.
    if (it->is_number_unsigned())
        return it->get<std::uint64_t>() < std::uint64_t(size);
    if (it->is_number_integer()) {
        const auto v = it->get<std::int64_t>();
        return v >= 0 && v < size;
    }
    return false;
}

std::optional<Trajectory> optTrajectory(const Json& obj, const char* key)
{
    auto it = obj.find(key);
    // A missing key and a null both mean no path, but any other value must be a complete
    // trajectory or reading throws.
    if (it == obj.end() || it->is_null())
        return std::nullopt;
    return json::within(key, [&] { return Trajectory::fromJson(*it); });
}

} // namespace

std::optional<VolleyballAction> VolleyballAction::tryFromJson(const Json& obj)
{
    // Only the object shape, the skill and the rating lead to an empty result. Past this test,
    // another bad field, such as a missing timestamp, still throws out of fromJson.
    if (!obj.is_object() || !isIndexBelow(obj, "skill", qint64(kAllSkills.size()))
        || !isIndexBelow(obj, "evaluation", qint64(kAllEvaluations.size())))
        return std::nullopt;
    return fromJson(obj);
}

VolleyballAction VolleyballAction::fromJson(const Json& obj)
{
    if (!obj.is_object())
        throw JsonFormatError("action is not an object");
    VolleyballAction a;
    const auto skill = skillFromIndex(json::requireInt(obj, "skill"));
    if (!skill)
        throw JsonFormatError("field 'skill' is not a known skill");
    a.skill = *skill;
    const auto evaluation = evaluationFromIndex(json::requireInt(obj, "evaluation"));
    if (!evaluation)
        throw JsonFormatError("field 'evaluation' is not a known rating");
    a.evaluation = *evaluation;
    a.timestamp = json::requireDateTime(obj, "timestamp");
    a.playerId = json::requireInt(obj, "playerId");
    a.setId = json::requireInt32(obj, "setId");
    a.videoSeconds = json::optInt32(obj, "videoSeconds");
    a.trajectory = optTrajectory(obj, "trajectory");
    a.trajectory2 = optTrajectory(obj, "trajectory2");
    // A value that is not a boolean reads as false instead of throwing; a missing key leaves the
    // member's default.
    if (auto it = obj.find("netTouch"); it != obj.end())
        a.netTouch = it->is_boolean() && it->get<bool>();
    // A serve type that is not text is ignored. Its key counts as known, so the odd value does not
    // reach extra and is gone after the next write.
    if (auto it = obj.find("serveType"); it != obj.end() && it->is_string())
        a.serveType = serveTypeFromName(it->get_ref<const std::string&>());
    a.zone = json::optInt32(obj, "zone");
    a.rotationIndex = json::optInt32(obj, "rotationIndex");
    for (auto it = obj.begin(); it != obj.end(); ++it)
        if (!isKnownKey(it.key()))
            a.extra[it.key()] = it.value();
    return a;
}

Json VolleyballAction::toJson() const
{
    // Beginning with extra lets the typed fields below win if a key is in both. An extra that is
    // not an object is replaced by an empty one, since keys could not be added to it.
    Json out = extra.is_object() ? extra : Json::object();
    // Room for the extra keys plus all twelve known ones, the most this method can write.
    out.get_ref<Json::object_t&>().reserve(out.size() + kKnownKeys.size());
    out["skill"] = skillIndex(skill);
    out["evaluation"] = evaluationIndex(evaluation);
    out["timestamp"] = json::within("timestamp", [&] { return json::fromDateTime(timestamp); });
    out["playerId"] = playerId;
    out["setId"] = setId;
    if (videoSeconds)
        out["videoSeconds"] = *videoSeconds;
    if (trajectory)
        out["trajectory"] = trajectory->toJson();
    if (trajectory2)
        out["trajectory2"] = trajectory2->toJson();
    // Written only when true, so a false value leaves no key.
    if (netTouch)
        out["netTouch"] = true;
    if (serveType)
        out["serveType"] = serveTypeName(*serveType);
    if (zone)
        out["zone"] = *zone;
    if (rotationIndex)
        out["rotationIndex"] = *rotationIndex;
    return out;
}
