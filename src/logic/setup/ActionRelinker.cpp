/*
 * Hands recorded actions from the stored roster to the edited one. Two indexes into the new
 * roster, by id and by number, lead each stored player to its taker; the roster is then changed in
 * place, and whatever finds no room is counted in the result, with the stored player's label.
 */
#include "logic/setup/ActionRelinker.h"

#include <QHash>
#include <memory>
#include <optional>

QString ActionRelinker::labelOf(const Player& player)
{
    return u'#' + QString::number(player.number) + u' ' + player.name;
}

RelinkResult ActionRelinker::relink(const std::vector<Player>& storedRoster, std::vector<Player>& roster)
{
    QHash<qint64, size_t> byId;
    QHash<int, size_t> byNumber;
    for (size_t i = 0; i < roster.size(); ++i) {
        // With duplicate ids or numbers, the first player in the roster is the one found.
        if (!byId.contains(roster[i].id))
            byId.insert(roster[i].id, i);
        if (!byNumber.contains(roster[i].number))
            byNumber.insert(roster[i].number, i);
    }

    RelinkResult result;
    for (const Player& stored : storedRoster) {
        if (stored.actions.empty() && stored.unreadActions.empty())
            continue;

        std::optional<size_t> target;
        if (const auto it = byId.constFind(stored.id); it != byId.cend())
            target = *it;
        else if (const auto nt = byNumber.constFind(stored.number); nt != byNumber.cend())
            target = *nt;

        int dropped = 0;
        if (!target) {
            dropped = int(stored.actions.size() + stored.unreadActions.size());
        } else {
            Player& taker = roster[*target];
            // New players never take a stored player's id, so the same id means the
            // player stayed in the roster with its own actions.
            if (taker.id == stored.id)
                continue;
            // The two lists are judged apart: a taker with actions but no unread ones, offered 4
            // actions and 1 unread, takes the 1, and 4 are counted as lost.
            if (taker.unreadActions.empty())
                taker.unreadActions = stored.unreadActions;
            else
                dropped += int(stored.unreadActions.size());
            if (taker.actions.empty()) {
                for (const ActionPtr& action : stored.actions) {
                    // Copied so that the new playerId does not show in the stored roster's action.
                    auto copy = std::make_shared<VolleyballAction>(*action);
                    copy->playerId = taker.id;
                    taker.actions.push_back(std::move(copy));
                }
            } else {
                dropped += int(stored.actions.size());
            }
        }
        if (dropped > 0) {
            result.lostActions += dropped;
            result.lostLabels.append(labelOf(stored));
        }
    }
    return result;
}
