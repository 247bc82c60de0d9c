/*
 * Parses a typed count, applies it to one player of a match in memory, then saves that match. The
 * read-only test has to come before the change, and a failed save does not undo it.
 */
#include "logic/stats/ManualCountEdit.h"

#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "models/Match.h"

std::optional<int> ManualCountEdit::parseCount(const QString& typed)
{
    // Limiting the length first keeps the value at 999 or less, so the sum below cannot overflow.
    if (typed.isEmpty() || typed.size() > kMaxDigits)
        return std::nullopt;
    int value = 0;
    for (QChar c : typed) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

bool ManualCountEdit::applyTo(Match& match, int count) const
{
    if (count < 0 || count > kMaxCount)
        return false;
    Player* player = match.playerById(playerId);
    if (!player)
        return false;
    player->setManualCount(skill, rating, count, setNumber);
    // The match keeps its own list of actions, which would no longer agree with the player's
    // without this rebuild.
    match.syncAllActionsFromPlayers();
    return true;
}

ManualCountEdit::Outcome ManualCountEdit::commit(Match& match, int count) const
{
    if (ReadOnlyMode::active())
        return Outcome::refused;
    if (!applyTo(match, count))
        return Outcome::invalid;
    switch (DatabaseManager::saveMatch(match)) {
    case WriteResult::saved:
        return Outcome::saved;
    case WriteResult::refused:
    case WriteResult::failed:
        return Outcome::saveFailed;
    }
    return Outcome::saveFailed;
}
