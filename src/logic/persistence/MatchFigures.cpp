#include "logic/persistence/MatchFigures.h"

#include "core/Json.h"
#include "logic/rules/MatchRules.h"
#include "models/Match.h"
#include "models/MatchJsonReader.h"
#include "models/MatchScore.h"
#include "models/MatchTextWriter.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <iterator>
#include <set>

namespace {

bool isInt(const Json& value) { return value.is_number_integer(); }

int intOf(const Json& value) { return int(value.get<qint64>()); }

bool readTally(const Json& value, PlayerFigures::Tally& out)
{
    if (!value.is_array() || value.size() != out.size())
        return false;
    for (size_t i = 0; i < out.size(); ++i) {
        if (!isInt(value[i]))
            return false;
        out[i] = intOf(value[i]);
    }
    return true;
}

// A name as the JSON dump writes it: plain printable ASCII stands as it is between
// quotes; anything else is left to the dump, which knows its escapes.
std::string plainName(const QString& name)
{
    const std::string utf8 = name.toStdString();
    const bool plain = std::all_of(utf8.begin(), utf8.end(),
        [](char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; });
    return plain ? '"' + utf8 + '"' : json::fromQString(name).dump();
}

bool sameActions(const std::vector<ActionPtr>& a, const std::vector<ActionPtr>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
        [](const ActionPtr& x, const ActionPtr& y) { return *x == *y; });
}

} // namespace

bool PlayerFigures::operator==(const PlayerFigures& o) const
{
    return id == o.id && name == o.name && number == o.number && actions == o.actions && points == o.points
           && errors == o.errors && counts == o.counts && zoneAttacks == o.zoneAttacks
           && setsOnCourt == o.setsOnCourt && ralliesOnCourt == o.ralliesOnCourt
           && sameActions(trajectoryActions, o.trajectoryActions);
}

namespace {

// What one action adds to its player's counts (its shot aside).
void tally(PlayerFigures& p, const VolleyballAction& a)
{
    ++p.actions;
    ++p.counts[size_t(skillIndex(a.skill))][size_t(evaluationIndex(a.evaluation))];
    if (a.skill == Skill::attack && a.zone && *a.zone >= 1 && *a.zone <= 6)
        ++p.zoneAttacks[*a.zone][size_t(evaluationIndex(a.evaluation))];
    if (a.evaluation == Evaluation::perfect && a.skill != Skill::reception)
        ++p.points;
    if (a.evaluation == Evaluation::error)
        ++p.errors;
}

// Rallies on court of every player, set by set: one lineup per set counts (a second
// one for the same set would count its rallies twice).
void addTimeOnCourt(std::vector<PlayerFigures>& players, const std::vector<Lineup>& lineups,
    const std::function<RalliesOnCourt(const Lineup&)>& ralliesOf)
{
    std::vector<RalliesOnCourt> sets;
    std::set<int> seenSets;
    for (const Lineup& lineup : lineups)
        if (seenSets.insert(lineup.setId).second)
            sets.push_back(ralliesOf(lineup));
    for (PlayerFigures& p : players) {
        for (const RalliesOnCourt& rallies : sets) {
            const auto it = rallies.find(p.id);
            if (it != rallies.end() && it->second >= 1) {
                p.ralliesOnCourt += it->second;
                ++p.setsOnCourt;
            }
        }
    }
}

// Counts a match's players as its text is read: the figures without the match.
class FiguresVisitor : public MatchJsonReader::PlayerVisitor {
public:
    void action(const VolleyballAction& a) override
    {
        tally(current_, a);
        if (a.trajectory)
            current_.trajectoryActions.push_back(std::make_shared<VolleyballAction>(a));
        if (outcomeOf(a.skill, a.evaluation) != PointOutcome::none)
            ++rallies_[a.setId];
    }

    void player(qint64 id, const QString& name, int number) override
    {
        current_.id = id;
        current_.name = name;
        current_.number = number;
        // Every action takes its player's id, as the match reader gives it.
        for (const ActionPtr& shot : current_.trajectoryActions)
            shot->playerId = id;
        figures.players.push_back(std::move(current_));
        current_ = PlayerFigures();
    }

    // The rallies of each set, once the point events are known.
    void finish(const Match& head)
    {
        for (const GenericEvent& event : head.genericEvents)
            ++rallies_[event.setId];
        addTimeOnCourt(figures.players, head.lineups, [this](const Lineup& lineup) {
            const auto it = rallies_.find(lineup.setId);
            return ralliesOnCourt(lineup, it == rallies_.end() ? 0 : it->second);
        });
    }

    MatchFigures figures;

private:
    PlayerFigures current_;
    std::map<int, size_t> rallies_;  // by set
};

} // namespace

MatchFigures MatchFigures::of(const Match& match)
{
    MatchFigures figures;
    figures.players.reserve(match.players.size());
    for (const Player& player : match.players) {
        PlayerFigures p;
        p.id = player.id;
        p.name = player.name;
        p.number = player.number;
        for (const ActionPtr& action : player.actions) {
            tally(p, *action);
            if (action->trajectory)
                p.trajectoryActions.push_back(action);
        }
        figures.players.push_back(std::move(p));
    }
    addTimeOnCourt(figures.players, match.lineups,
        [&match](const Lineup& lineup) { return ralliesOnCourtInSet(match, lineup.setId); });
    return figures;
}

std::optional<MatchFigures> MatchFigures::ofText(const QByteArray& utf8)
{
    // Our own plain text is counted as it is read: a season of long matches is mostly
    // actions, and building each of them only to count it took most of the time.
    FiguresVisitor visitor;
    if (const std::optional<Match> head = MatchJsonReader::readVisiting(utf8, visitor)) {
        visitor.finish(*head);
        return std::move(visitor.figures);
    }
    try {
        return of(Match::fromJsonText(utf8));
    } catch (const std::exception&) {
        return std::nullopt;  // the pages count it from its text, which says why
    }
}

QByteArray MatchFigures::encode() const
{
    // The compact text of [[id, name, number, actions, points, errors, counts, zones,
    // setsOnCourt, ralliesOnCourt], ...], written straight out: building the tree first
    // took as long as counting a long match.
    std::string out = "[";
    const auto number = [&out](qint64 value) {
        char digits[24];
        const auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
        out.append(digits, end);
    };
    const auto tally = [&](const PlayerFigures::Tally& counts) {
        out += '[';
        for (size_t i = 0; i < counts.size(); ++i) {
            if (i > 0)
                out += ',';
            number(counts[i]);
        }
        out += ']';
    };
    for (const PlayerFigures& p : players) {
        if (out.size() > 1)
            out += ',';
        out += '[';
        number(p.id);
        out += ',';
        out += plainName(p.name);
        for (const int value : {p.number, p.actions, p.points, p.errors}) {
            out += ',';
            number(value);
        }
        out += ",[";
        for (size_t s = 0; s < p.counts.size(); ++s) {
            if (s > 0)
                out += ',';
            tally(p.counts[s]);
        }
        out += "],[";
        bool firstZone = true;
        for (const auto& [zone, counts] : p.zoneAttacks) {
            if (!firstZone)
                out += ',';
            firstZone = false;
            out += '[';
            number(zone);
            out += ',';
            tally(counts);
            out += ']';
        }
        out += "],";
        number(p.setsOnCourt);
        out += ',';
        number(p.ralliesOnCourt);
        out += ']';
    }
    out += ']';
    return QByteArray::fromStdString(out);
}

std::optional<MatchFigures> MatchFigures::decode(std::string_view text)
{
    const Json all = Json::parse(text.begin(), text.end(), nullptr, false);
    if (!all.is_array())
        return std::nullopt;
    MatchFigures figures;
    for (const Json& row : all) {
        if (!row.is_array() || row.size() != 10 || !isInt(row[0]) || !row[1].is_string() || !isInt(row[2])
            || !isInt(row[3]) || !isInt(row[4]) || !isInt(row[5]) || !row[6].is_array() || row[6].size() != 4
            || !row[7].is_array() || !isInt(row[8]) || !isInt(row[9]))
            return std::nullopt;
        PlayerFigures p;
        p.id = row[0].get<qint64>();
        p.name = json::toQString(row[1]);
        p.number = intOf(row[2]);
        p.actions = intOf(row[3]);
        p.points = intOf(row[4]);
        p.errors = intOf(row[5]);
        for (size_t s = 0; s < p.counts.size(); ++s)
            if (!readTally(row[6][s], p.counts[s]))
                return std::nullopt;
        for (const Json& zone : row[7]) {
            if (!zone.is_array() || zone.size() != 2 || !isInt(zone[0])
                || !readTally(zone[1], p.zoneAttacks[intOf(zone[0])]))
                return std::nullopt;
        }
        p.setsOnCourt = intOf(row[8]);
        p.ralliesOnCourt = intOf(row[9]);
        figures.players.push_back(std::move(p));
    }
    return figures;
}

QByteArray MatchFigures::encodeShots(const MatchTextCache* texts) const
{
    // Only the players who have shots, by their place in the roster: the compact
    // text of [[place, [shot, ...]], ...], each shot as its action's toJson.
    std::string out = "[";
    bool firstPlayer = true;
    for (size_t i = 0; i < players.size(); ++i) {
        if (players[i].trajectoryActions.empty())
            continue;
        if (!firstPlayer)
            out += ',';
        firstPlayer = false;
        out += '[';
        out += std::to_string(i);
        out += ",[";
        bool firstShot = true;
        for (const ActionPtr& action : players[i].trajectoryActions) {
            if (!firstShot)
                out += ',';
            firstShot = false;
            const std::optional<std::string_view> kept = texts ? texts->textOf(*action) : std::nullopt;
            if (kept)
                out += *kept;
            else
                out += MatchTextWriter::actionText(*action);
        }
        out += "]]";
    }
    out += ']';
    return QByteArray::fromStdString(out);
}

bool MatchFigures::readShots(std::string_view text)
{
    const Json all = Json::parse(text.begin(), text.end(), nullptr, false);
    if (!all.is_array())
        return false;
    try {
        for (const Json& entry : all) {
            if (!entry.is_array() || entry.size() != 2 || !entry[0].is_number_unsigned() || !entry[1].is_array()
                || entry[0].get<size_t>() >= players.size())
                return false;
            std::vector<ActionPtr>& shots = players[entry[0].get<size_t>()].trajectoryActions;
            shots.clear();
            for (const Json& shot : entry[1])
                shots.push_back(std::make_shared<VolleyballAction>(VolleyballAction::fromJson(shot)));
        }
    } catch (const std::exception&) {
        return false;  // an action that does not read: the match itself decides
    }
    return true;
}
