/*
 * Builds and extends match rosters, giving new players ids outside a reserved set. Both loaders
 * reduce their source to candidates and share one routine that drops repeated numbers, sorts and
 * assigns ids, while a typed player passes its own checks first. The caller supplies the time and
 * the reserved ids, so no state is kept between calls.
 */
#include "logic/setup/SetupRoster.h"

#include <algorithm>
#include <limits>

namespace {

// Numbered players in load order, the first of each number kept, then sorted.
struct Candidate {
    QString name;
    int number = 0;
    QStringList roles;
};

RosterLoad buildLoad(const std::vector<Candidate>& candidates, qint64 nowMicros, const QSet<qint64>& reservedIds)
{
    RosterLoad load;
    QSet<int> seen;
    std::vector<Candidate> kept;
    for (const Candidate& c : candidates) {
        if (seen.contains(c.number)) {
            ++load.skipped;
            continue;
        }
        seen.insert(c.number);
        kept.push_back(c);
    }
    // Sorting comes before the ids are assigned, so the wanted ids rise with the shirt number.
    std::stable_sort(
        kept.begin(), kept.end(), [](const Candidate& a, const Candidate& b) { return a.number < b.number; });

    QSet<qint64> taken = reservedIds;
    for (size_t i = 0; i < kept.size(); ++i) {
        const qint64 id = SetupRoster::freeId(nowMicros + qint64(i), taken);
        // Recording each id matters because a collision shifts the later ones: at time 100 with
        // 100 reserved, the first player gets 101, and the second, wanting 101, gets 102.
        taken.insert(id);
        load.players.emplace_back(id, kept[i].name, kept[i].number, kept[i].roles);
    }
    return load;
}

} // namespace

qint64 SetupRoster::freeId(qint64 wanted, const QSet<qint64>& taken)
{
    qint64 id = wanted;
    // At the largest value the search wraps to 1, since adding one there would overflow a signed
    // integer.
    while (taken.contains(id))
        id = id == std::numeric_limits<qint64>::max() ? 1 : id + 1;
    return id;
}

AddPlayerResult SetupRoster::addPlayer(std::vector<Player>& roster, const QString& name, const QString& numberText,
    qint64 nowMicros, const QSet<qint64>& reservedIds)
{
    const QString trimmedName = name.trimmed();
    const QString trimmedNumber = numberText.trimmed();
    if (trimmedName.isEmpty() || trimmedNumber.isEmpty())
        return { AddPlayerResult::Outcome::missingData };

    bool ok = false;
    const int number = trimmedNumber.toInt(&ok, 10);
    if (!ok)
        return { AddPlayerResult::Outcome::notANumber };
    // Compares parsed values, so a typed "07" clashes with an existing 7.
    for (const Player& p : roster) {
        if (p.number == number)
            return { AddPlayerResult::Outcome::numberTaken, number };
    }

    // The roster alone is not enough here: a stored player already removed from it still holds an
    // id that must not be reused.
    QSet<qint64> taken = reservedIds;
    taken.unite(idsOf(roster));
    const qint64 id = freeId(nowMicros, taken);
    roster.emplace_back(id, trimmedName, number);
    sortByNumber(roster);
    // The sort may have moved the new player, so it is found again by its unique id: adding 7 to 4
    // and 9 gives index 1.
    const auto it = std::find_if(roster.begin(), roster.end(), [id](const Player& p) { return p.id == id; });
    return { AddPlayerResult::Outcome::added, number, int(it - roster.begin()) };
}

RosterLoad SetupRoster::fromMatchPlayers(
    const std::vector<Player>& players, qint64 nowMicros, const QSet<qint64>& reservedIds)
{
    std::vector<Candidate> candidates;
    candidates.reserve(players.size());
    for (const Player& p : players)
        candidates.push_back({ p.name, p.number, p.roles });
    return buildLoad(candidates, nowMicros, reservedIds);
}

RosterLoad SetupRoster::fromTeam(const TeamProfile& team, qint64 nowMicros, const QSet<qint64>& reservedIds)
{
    std::vector<Candidate> candidates;
    candidates.reserve(size_t(team.players.size()));
    for (const TeamPlayer& p : team.players)
        candidates.push_back({ p.fullName(), p.number, p.roles });
    return buildLoad(candidates, nowMicros, reservedIds);
}

void SetupRoster::sortByNumber(std::vector<Player>& roster)
{
    std::stable_sort(
        roster.begin(), roster.end(), [](const Player& a, const Player& b) { return a.number < b.number; });
}

QSet<qint64> SetupRoster::idsOf(const std::vector<Player>& players)
{
    QSet<qint64> ids;
    for (const Player& p : players)
        ids.insert(p.id);
    return ids;
}
