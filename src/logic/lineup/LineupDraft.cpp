/*
 * Keeps the draft as six optional zones beside a libero list, one list of covers, a setter and the
 * serving side. A tap frees or selects a zone, assign fills the active one, and the active zone
 * then becomes the lowest empty one, so repeated assigns walk through the gaps. The covers and the
 * setter are adjusted when a zone is emptied. build copies the state out and answers nothing until
 * the six zones are filled.
 */
#include "logic/lineup/LineupDraft.h"

#include "logic/lineup/LiberoChange.h"
#include "models/Player.h"

#include <algorithm>

LineupDraft::LineupDraft(const Lineup* existing)
{
    if (existing) {
        // Both bounds are needed: a shorter start leaves the remaining zones empty, and ids past
        // the sixth are ignored.
        for (size_t i = 0; i < zones_.size() && i < existing->start.size(); ++i)
            zones_[i] = existing->start[i];
        for (const LiberoSlot& slot : existing->liberos)
            liberoIds_.push_back(slot.id);
        // The draft has a single covers list, and build pairs it with the first libero, so covers
        // of later slots are not taken over.
        if (!existing->liberos.empty())
            covers_ = existing->liberos.front().covers;
        setterId_ = existing->setterId;
        weServe_ = existing->firstServe;
    }
    activeZone_ = firstEmptyZone();
}

std::optional<qint64> LineupDraft::zone(int zone) const
{
    if (zone < 1 || zone > kZones)
        return std::nullopt;
    return zones_[size_t(zone - 1)];
}

int LineupDraft::firstEmptyZone() const
{
    for (int z = 1; z <= kZones; ++z)
        if (!zones_[size_t(z - 1)])
            return z;
    return 0;
}

int LineupDraft::emptyZones() const
{
    return int(std::count(zones_.begin(), zones_.end(), std::nullopt));
}

std::vector<qint64> LineupDraft::filledZoneIds() const
{
    std::vector<qint64> ids;
    for (const auto& id : zones_)
        if (id)
            ids.push_back(*id);
    return ids;
}

bool LineupDraft::inZone(qint64 playerId) const
{
    return std::find(zones_.begin(), zones_.end(), std::optional<qint64>(playerId)) != zones_.end();
}

void LineupDraft::tapZone(int zone)
{
    if (zone < 1 || zone > kZones)
        return;
    auto& slot = zones_[size_t(zone - 1)];
    if (slot) {
        // The id is copied before the reset because the setter check below still needs it. The
        // covers are pruned after the reset, since pruning asks which players are still in a zone.
        const qint64 removed = *slot;
        slot.reset();
        pruneStaleCovers();
        if (setterId_ == removed)
            setterId_.reset();
    }
    // This zone waits even when a lower one is empty: with zone 2 empty, tapping a filled zone 4
    // sends the next player to 4, and assign then moves on to 2.
    activeZone_ = zone;
}

bool LineupDraft::assign(qint64 playerId)
{
    const int target = activeZone_ != 0 ? activeZone_ : firstEmptyZone();
    if (target == 0)
        return false;
    zones_[size_t(target - 1)] = playerId;
    activeZone_ = firstEmptyZone();
    return true;
}

void LineupDraft::pruneStaleCovers()
{
    covers_.erase(
        std::remove_if(covers_.begin(), covers_.end(), [this](qint64 id) { return !inZone(id); }), covers_.end());
}

std::vector<const Player*> LineupDraft::available(const std::vector<Player>& players) const
{
    std::vector<const Player*> out;
    for (const Player& player : players) {
        const bool libero = std::find(liberoIds_.begin(), liberoIds_.end(), player.id) != liberoIds_.end();
        if (!inZone(player.id) && !libero)
            out.push_back(&player);
    }
    return out;
}

std::vector<const Player*> LineupDraft::liberoCandidates(
    const std::vector<Player>& players, std::optional<int> replaceIndex) const
{
    std::vector<const Player*> out;
    for (const Player& player : players) {
        if (inZone(player.id))
            continue;
        const bool libero = std::find(liberoIds_.begin(), liberoIds_.end(), player.id) != liberoIds_.end();
        if (libero && !replaceIndex)
            continue;
        out.push_back(&player);
    }
    LiberoChange::sortCandidates(out);
    return out;
}

int LineupDraft::placeLibero(qint64 playerId, std::optional<int> replaceIndex)
{
    // An index outside the list is treated like no index, so the libero is appended.
    if (replaceIndex && *replaceIndex >= 0 && *replaceIndex < int(liberoIds_.size())) {
        liberoIds_[size_t(*replaceIndex)] = playerId;
        return *replaceIndex;
    }
    liberoIds_.push_back(playerId);
    return int(liberoIds_.size()) - 1;
}

void LineupDraft::removeFirstLibero()
{
    if (!liberoIds_.empty())
        liberoIds_.erase(liberoIds_.begin());
    covers_.clear();
}

std::optional<Lineup> LineupDraft::build(int setNumber) const
{
    if (!complete())
        return std::nullopt;
    Lineup lineup;
    lineup.setId = setNumber;
    // complete() has just shown that each zone holds an id, which is what allows the unchecked
    // dereference.
    for (const auto& id : zones_)
        lineup.start.push_back(*id);
    lineup.firstServe = weServe_;
    if (!liberoIds_.empty())
        lineup.liberos = { LiberoSlot { liberoIds_.front(), covers_ } };
    lineup.setterId = setterId_;
    return lineup;
}
