#pragma once

#include "core/Json.h"
#include "core/MatchEnums.h"
#include "models/VolleyballAction.h"

#include <QStringList>
#include <optional>
#include <vector>

// A player of one match's roster (not the club roster), owning the actions scouted
// for them. The statistics below read only this player's `actions`; raw actions in
// `unreadActions` take no part in them.
//
// `actions` holds shared objects that the match's `allActions` also holds (see
// VolleyballAction.h). Copying a Player clones its actions, so the copy can be
// changed without touching the original.
struct Player {
    qint64 id = 0;        // unique within the match
    QString name;
    int number = 0;       // shirt number
    std::vector<ActionPtr> actions;  // never holds null
    QStringList roles;    // Italian role words: "Banda", "Centrale", "Libero", "Opposto", "Palleggiatore"
    // Stored action objects whose skill or rating could not be read, written back
    // unchanged after the readable actions.
    std::vector<Json> unreadActions;

    Player() = default;
    Player(qint64 id, QString name, int number, QStringList roles = {});
    Player(const Player& other);
    Player& operator=(const Player& other);
    Player(Player&&) noexcept = default;
    Player& operator=(Player&&) noexcept = default;

    // Throws JsonFormatError: `id`, `name`, `number` required, `actions` an array of
    // objects, `roles` an array of strings or null. Actions that fail only the
    // skill/rating test are kept raw; any other bad action fails the read.
    static Player fromJson(const Json& obj);
    // id, name, number, actions (readable ones, then the raw ones), roles when not empty.
    Json toJson() const;

    // This player's actions of a skill (and of a set when given), in list order.
    std::vector<ActionPtr> getActions(Skill skill, std::optional<int> setId = std::nullopt) const;
    int count(Skill skill, Evaluation evaluation, std::optional<int> setId = std::nullopt) const;
    int total(Skill skill, std::optional<int> setId = std::nullopt) const;
    // Aces, attack kills and block points: perfect serves, attacks and blocks.
    int points(std::optional<int> setId = std::nullopt) const;
    // Error ratings over all four skills.
    int errors(std::optional<int> setId = std::nullopt) const;
    // (perfect + plus) / total, a fraction 0..1; 0 without actions of the skill.
    double efficacy(Skill skill, std::optional<int> setId = std::nullopt) const;
    // (perfect - error) / total, a fraction -1..1; 0 without actions of the skill.
    double efficiency(Skill skill, std::optional<int> setId = std::nullopt) const;

    bool isLibero() const;  // roles contain "Libero"
    bool isMiddle() const;  // roles contain "Centrale"

    // Makes the player hold exactly `count` actions of that skill, rating and set:
    // drops the newest ones or appends new actions stamped with the current local
    // time. Only this player's list changes: the caller then runs
    // Match::syncAllActionsFromPlayers. A negative count counts as 0.
    void setManualCount(Skill skill, Evaluation evaluation, int count, int setNumber);
};
