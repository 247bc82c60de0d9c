#pragma once

#include "core/DateTime.h"
#include "core/Json.h"
#include "models/GenericEvent.h"
#include "models/Lineup.h"
#include "models/MatchObjectives.h"
#include "models/MatchSet.h"
#include "models/Player.h"
#include "models/VolleyballAction.h"

#include <QString>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

// What an undo removed: nothing, an action or a point event.
using UndoneEvent = std::variant<std::monostate, ActionPtr, GenericEvent>;

// One match of the user's team: the unit of storage and exchange (database row,
// backup entry, match file, trash payload).
//
// Actions: every action is one shared object held by its player's `actions` and by
// `allActions` (see VolleyballAction.h). The operations below keep both lists in
// step; after a player's list was edited directly (Player::setManualCount, roster
// changes) call syncAllActionsFromPlayers. Copying a Match clones every action and
// points the copy's `allActions` at the copy's own objects, so copies are
// independent and each keeps the invariant.
//
// Sides: when `myTeamIsHome` is set, `ourTeamName`/`ourScore` belong to the Home
// side and `opponentName`/`opponentScore` to the Away side; myTeamIsHome == false
// therefore puts the user's team in the "opponent" fields. Without the flag the
// user's team is `ourTeamName`. Use the *FromMySide helpers rather than reading
// the fields when the user's team matters.
struct Match {
    std::optional<qint64> id;        // database row, none until first saved
    std::optional<QString> uid;      // version-4 UUID, filled by the first save
    QString ourTeamName;             // Home side when myTeamIsHome is set
    QString opponentName;            // Away side when myTeamIsHome is set
    DateTime date;                   // local day and start time
    std::vector<Player> players;
    std::vector<MatchSet> sets;
    std::vector<ActionPtr> allActions;  // every player's actions, in time order; never null
    std::vector<GenericEvent> genericEvents;
    std::optional<QString> videoUrl;
    std::optional<QString> teamId;
    std::optional<bool> myTeamIsHome;
    bool isFriendly = false;
    bool trackTrajectories = false;
    bool liveScouting = false;
    std::vector<Lineup> lineups;
    std::optional<MatchObjectives> objectives;
    std::optional<QString> eventId;
    Json extra = Json::object();  // top-level keys this version does not know, in document order

    Match() = default;
    Match(const Match& other);
    Match& operator=(const Match& other);
    Match(Match&&) noexcept = default;
    Match& operator=(Match&&) noexcept = default;

    // Reads a decoded match document. Throws JsonFormatError naming the place of
    // the first fault (for example "players[1]: actions[0]: field 'timestamp' is not
    // a readable date-time"); there is no partial match. Duplicate player ids are
    // renumbered from the current time in microseconds, every action takes its
    // player's id, and `allActions` is rebuilt from the players (the stored array is
    // not read). Uses only the clock besides its argument, so it may run on a worker.
    // Outside documents must be parsed with json::parseLimited first.
    static Match fromJson(const Json& obj);
    // Parses UTF-8 text and reads it like fromJson. Faster than parsing first: the
    // stored `allActions` array, half of a scouted match's text, is checked for
    // syntax but never built. Malformed JSON throws JsonFormatError too. For our own
    // stored rows; text from outside goes through json::parseLimited and fromJson.
    static Match fromJsonText(const QByteArray& utf8);
    // The document in its fixed key order, unknown keys first. Throws
    // JsonFormatError when something could not be read back (a null date or
    // timestamp, a non-finite trajectory or objective) so that nothing unreadable
    // is ever stored.
    Json toJson() const;

    static QString newUid();

    // myTeamIsHome when set; otherwise whether the trimmed, lower-cased team name
    // equals ourTeamName (true) or opponentName (false); nothing for an empty name
    // or no match.
    std::optional<bool> resolveMyTeamIsHome(const QString& teamName) const;

    // The user's side. myTeamIsHome == false swaps the stored pair.
    bool myTeamIsAway() const { return myTeamIsHome == false; }
    QString myTeamNameFromMySide() const { return myTeamIsAway() ? opponentName : ourTeamName; }
    QString theirTeamNameFromMySide() const { return myTeamIsAway() ? ourTeamName : opponentName; }
    // (user's points, opponent's points) of a stored set.
    std::pair<int, int> scoreFromMySide(const MatchSet& set) const;
    // The stored (ourScore, opponentScore) pair for a score counted from the user's side.
    std::pair<int, int> storedScoreFromMySide(int mine, int theirs) const;

    // A fixture made from a calendar event and not played yet: an eventId, no
    // actions, no point events and every set 0-0.
    bool isPlanned() const;
    bool isUpcoming() const;
    bool isUpcoming(const DateTime& now) const;
    bool hasVideo() const;
    // The looser host test of the video screen: the link contains the service's main
    // or short-link host name.
    bool isYouTubeVideo(const QString& mainHost = QStringLiteral("youtube.com"),
                        const QString& shortLinkHost = QStringLiteral("youtu.be")) const;

    const Lineup* lineupOfSet(int setNumber) const;
    Lineup* lineupOfSet(int setNumber);
    const Player* playerById(qint64 playerId) const;
    Player* playerById(qint64 playerId);

    // Appends the action to allActions and to its player's list. Refused (false, no
    // change) when no player has the action's playerId or the pointer is null.
    bool addAction(const ActionPtr& action);
    ActionPtr addAction(VolleyballAction action);  // null when refused
    // Removes exactly this object from allActions and from the first player's list
    // holding it. True when a player held it, else whether allActions held it.
    bool removeAction(const VolleyballAction* action);
    bool removeAction(const ActionPtr& action) { return removeAction(action.get()); }
    // Removes the first point event equal to `event`; false when there is none.
    bool removeGenericEvent(const GenericEvent& event);

    // Undoes the newest recorded thing of the set: the action or point event with
    // the latest timestamp (an action wins a tie with a point event; among equal
    // timestamps of one list the later entry is newer). Exactly the chosen entry is
    // removed, whatever the list order.
    UndoneEvent undoLastEventOfSet(int setNumber);
    // The newest action of the set, removed from allActions and its player.
    ActionPtr undoLastAction(int setNumber);
    // The newest point event of the set, removed from genericEvents.
    std::optional<GenericEvent> undoLastGenericEvent(int setNumber);

    // Rebuilds allActions from the players (roster order, each list in order),
    // sorted by timestamp with a stable sort.
    void syncAllActionsFromPlayers();

private:
    std::optional<size_t> newestActionIndex(int setNumber) const;
    std::optional<size_t> newestGenericEventIndex(int setNumber) const;
};
