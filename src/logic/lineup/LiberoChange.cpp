/*
 * Works out who can be libero and whom the libero may replace, and writes the choice into the
 * lineup. The returned pointers refer to players inside the match, so they hold only while its
 * player list is unchanged.
 */
#include "logic/lineup/LiberoChange.h"

#include "models/Match.h"

#include <algorithm>

std::vector<const Player*> LiberoChange::candidates(const Match& match, const Lineup& lineup)
{
    const std::vector<qint64> six = lineup.onCourt();
    std::vector<const Player*> out;
    for (const Player& player : match.players)
        if (std::find(six.begin(), six.end(), player.id) == six.end())
            out.push_back(&player);
    sortCandidates(out);
    return out;
}

void LiberoChange::sortCandidates(std::vector<const Player*>& players)
{
    // Role decides before number: libero 12 comes before libero 15, and both before a non-libero
    // with number 3.
    std::stable_sort(players.begin(), players.end(), [](const Player* a, const Player* b) {
        if (a->isLibero() != b->isLibero())
            return a->isLibero();
        return a->number < b->number;
    });
}

std::vector<const Player*> LiberoChange::coverChoices(const Match& match, const Lineup& lineup)
{
    std::vector<const Player*> out;
    for (qint64 id : lineup.onCourt())
        if (const Player* player = match.playerById(id))
            out.push_back(player);
    return out;
}

std::vector<qint64> LiberoChange::initialCovers(const Lineup& lineup)
{
    return lineup.liberos.empty() ? std::vector<qint64> {} : lineup.liberos.front().covers;
}

void LiberoChange::apply(Lineup& lineup, qint64 liberoId, std::vector<qint64> covers)
{
    // The old slots go as a whole, so covers to be kept must be passed in again.
    lineup.liberos = { LiberoSlot { liberoId, std::move(covers) } };
}

void LiberoChange::remove(Lineup& lineup)
{
    lineup.liberos.clear();
}
