/*
 * Turns one player of a match into JSON and back, copies players, and derives counts and ratios by
 * walking the player's action list. Nothing is cached, so each figure reflects the list as it
 * stands at the call. The filters of skill, rating and set meet in count, total and getActions,
 * and the points and ratios are built on those counts. setManualCount works the other way: it adds
 * or removes actions until the count matches a wanted figure.
 */
#include "models/Player.h"

#include "core/Clock.h"

#include <algorithm>

namespace {

// No set id lets every action through, which is how the default argument of the statistics covers
// the whole match.
bool inSet(const VolleyballAction& a, std::optional<int> setId) { return !setId || a.setId == *setId; }

} // namespace

Player::Player(qint64 id, QString name, int number, QStringList roles)
    : id(id), name(std::move(name)), number(number), roles(std::move(roles))
{
}

Player::Player(const Player& other)
    : id(other.id), name(other.name), number(other.number), roles(other.roles), unreadActions(other.unreadActions)
{
    actions.reserve(other.actions.size());
    // Each action is dereferenced to clone it, so this relies on the list holding no null.
    for (const auto& action : other.actions)
        actions.push_back(std::make_shared<VolleyballAction>(*action));
}

Player& Player::operator=(const Player& other)
{
    // Without this test, a self-assignment would replace the actions by clones and cut the sharing
    // with the match's list. The clone is built before the move, so if copying throws, this player
    // is still unchanged.
    if (this != &other) {
        Player copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Player Player::fromJson(const Json& obj)
{
    if (!obj.is_object())
        throw JsonFormatError("player is not an object");
    Player p;
    const Json& stored = json::requireArray(obj, "actions");
    p.actions.reserve(stored.size());
    for (size_t i = 0; i < stored.size(); ++i) {
        json::within("actions[" + std::to_string(i) + "]", [&] {
            const Json& element = stored[i];
            if (!element.is_object())
                throw JsonFormatError("action is not an object");
            // An empty result keeps the raw element, while an exception leaves the loop and fails
            // the whole player. Raw elements lose their place among the others: a stored list of
            // A, raw, B is written back as A, B, raw.
            if (auto action = VolleyballAction::tryFromJson(element))
                p.actions.push_back(std::make_shared<VolleyballAction>(std::move(*action)));
            else
                p.unreadActions.push_back(element);
        });
    }
    p.id = json::requireInt(obj, "id");
    p.name = json::requireString(obj, "name");
    p.number = json::requireInt32(obj, "number");
    p.roles = json::optStringList(obj, "roles");
    return p;
}

Json Player::toJson() const
{
    Json out = Json::object();
    out["id"] = id;
    out["name"] = name.toStdString();
    out["number"] = number;
    Json list = Json::array();
    for (const auto& action : actions)
        list.push_back(action->toJson());
    for (const auto& raw : unreadActions)
        list.push_back(raw);
    out["actions"] = std::move(list);
    if (!roles.isEmpty()) {
        Json r = Json::array();
        for (const auto& role : roles)
            r.push_back(role.toStdString());
        out["roles"] = std::move(r);
    }
    return out;
}

// The pointers returned are the player's own, so a change made through them shows in the player
// too.
std::vector<ActionPtr> Player::getActions(Skill skill, std::optional<int> setId) const
{
    std::vector<ActionPtr> out;
    for (const auto& a : actions)
        if (a->skill == skill && inSet(*a, setId))
            out.push_back(a);
    return out;
}

int Player::count(Skill skill, Evaluation evaluation, std::optional<int> setId) const
{
    return int(std::count_if(actions.begin(), actions.end(), [&](const ActionPtr& a) {
        return a->skill == skill && a->evaluation == evaluation && inSet(*a, setId);
    }));
}

int Player::total(Skill skill, std::optional<int> setId) const
{
    return int(std::count_if(actions.begin(), actions.end(),
                             [&](const ActionPtr& a) { return a->skill == skill && inSet(*a, setId); }));
}

int Player::points(std::optional<int> setId) const
{
    // The three counts are of different skills, so no action is counted twice.
    return count(Skill::serve, Evaluation::perfect, setId) + count(Skill::attack, Evaluation::perfect, setId)
        + count(Skill::block, Evaluation::perfect, setId);
}

int Player::errors(std::optional<int> setId) const
{
    return int(std::count_if(actions.begin(), actions.end(), [&](const ActionPtr& a) {
        return a->evaluation == Evaluation::error && inSet(*a, setId);
    }));
}

double Player::efficacy(Skill skill, std::optional<int> setId) const
{
    const int all = total(skill, setId);
    // Avoids dividing zero by zero. With 10 attacks, 4 perfect and 2 plus, the result is 6 / 10 =
    // 0.6; the cast to double comes before the division, which would otherwise truncate to 0.
    if (all == 0)
        return 0.0;
    return double(count(skill, Evaluation::perfect, setId) + count(skill, Evaluation::plus, setId)) / all;
}

double Player::efficiency(Skill skill, std::optional<int> setId) const
{
    const int all = total(skill, setId);
    if (all == 0)
        return 0.0;
    // Errors weigh against perfect ones: 4 perfect and 5 errors in 10 give -0.1.
    return double(count(skill, Evaluation::perfect, setId) - count(skill, Evaluation::error, setId)) / all;
}

// The match is exact and case-sensitive, so "libero" does not count.
bool Player::isLibero() const { return roles.contains(QStringLiteral("Libero")); }

bool Player::isMiddle() const { return roles.contains(QStringLiteral("Centrale")); }

void Player::setManualCount(Skill skill, Evaluation evaluation, int count, int setNumber)
{
    const size_t wanted = size_t(std::max(count, 0));
    std::vector<ActionPtr> found;
    for (const auto& a : actions)
        if (a->skill == skill && a->evaluation == evaluation && a->setId == setNumber)
            found.push_back(a);
    // Oldest first, so the tail holds the newest. The sort is stable: among equal timestamps the
    // action later in the list is dropped first.
    std::stable_sort(found.begin(), found.end(),
                     [](const ActionPtr& x, const ActionPtr& y) { return x->timestamp < y->timestamp; });

    if (found.size() > wanted) {
        // With 5 found and 3 wanted, indices 3 and 4 go. Each is looked up by address because
        // earlier erasures shift positions; `found` shares ownership, so the address stays valid
        // meanwhile.
        for (size_t i = wanted; i < found.size(); ++i) {
            const VolleyballAction* doomed = found[i].get();
            auto it = std::find_if(actions.begin(), actions.end(),
                                   [doomed](const ActionPtr& a) { return a.get() == doomed; });
            if (it != actions.end())
                actions.erase(it);
        }
        return;
    }
    // With 3 found and 5 wanted, two are appended; when the numbers already agree, nothing
    // happens.
    for (size_t i = found.size(); i < wanted; ++i) {
        auto action = std::make_shared<VolleyballAction>();
        action->skill = skill;
        action->evaluation = evaluation;
        action->setId = setNumber;
        action->playerId = id;
        action->timestamp = Clock::now();
        actions.push_back(std::move(action));
    }
}
