#pragma once

#include "core/DateTime.h"
#include "core/Json.h"
#include "core/MatchEnums.h"
#include "models/Trajectory.h"

#include <memory>
#include <optional>

// One touch of the ball by a match player.
//
// Identity: a match holds each action once, as a shared ActionPtr that sits both in
// its player's `actions` and in the match's `allActions`. "The same action" always
// means the same object (pointer), never equal fields: removing an action removes
// exactly that object from both lists, and a change made through one list (a new
// rating, a video second) is seen through the other. Copying a Player or a Match
// copies the actions too, so a copy never shares objects with its original.
struct VolleyballAction {
    Skill skill = Skill::serve;
    Evaluation evaluation = Evaluation::perfect;
    DateTime timestamp;              // local time the action was recorded
    qint64 playerId = 0;             // id of the owning player
    int setId = 1;                   // MatchSet::setNumber
    std::optional<int> videoSeconds;
    std::optional<Trajectory> trajectory;   // the shot arrow of a serve or attack
    std::optional<Trajectory> trajectory2;  // the deflection after the block
    bool netTouch = false;
    std::optional<ServeType> serveType;
    std::optional<int> zone;           // court zone 1..6 where the player stood
    std::optional<int> rotationIndex;  // 0..5, recorded only together with zone
    Json extra = Json::object();       // keys this version does not know, in document order

    // The test a player's reader applies to each stored action: nothing when `skill`
    // is not a JSON integer 0..3 or `evaluation` not a JSON integer 0..5 (the
    // object is then kept raw by its player); otherwise the result of fromJson,
    // which throws for any other fault.
    static std::optional<VolleyballAction> tryFromJson(const Json& obj);

    // Throws JsonFormatError when a known key has the wrong type, a required key is
    // missing or the timestamp does not parse. `netTouch` is true only for the JSON
    // value true; a `serveType` that is not exactly one of the four names reads as
    // none. Unknown keys go to `extra`.
    static VolleyballAction fromJson(const Json& obj);

    // The keys of `extra` first, then the known keys; optional ones only when set,
    // `netTouch` only when true. Throws JsonFormatError for a null timestamp or a
    // non-finite trajectory, which could not be read back.
    Json toJson() const;

    bool operator==(const VolleyballAction&) const = default;
};

using ActionPtr = std::shared_ptr<VolleyballAction>;
