#pragma once

#include "core/DateTime.h"
#include "logic/setup/ActionRelinker.h"
#include "logic/setup/SetupMessage.h"
#include "logic/setup/SetupRoster.h"
#include "logic/setup/SetupRow.h"
#include "models/Match.h"

#include <QSet>
#include <QString>
#include <optional>
#include <vector>

// What pressing start produced: either the reason nothing may be saved, or the
// match to save with what re-linking its actions left behind.
struct MatchSetupStart {
    std::optional<SetupMessage> refusal;
    Match match;
    RelinkResult relink;
};

// Everything the match set-up form holds, without widgets: the two sides as typed,
// the date, the match roster, the set rows, the three switches and the swap mark,
// with the match being edited (none for a new match).
struct MatchSetupForm {
    static constexpr int kMinRows = 5;

    QString homeName;
    QString awayName;
    DateTime date;
    std::vector<Player> players;
    std::vector<SetupRow> rows;
    bool isFriendly = false;
    bool trackTrajectories = false;
    bool liveScouting = false;
    bool swapped = false;
    // No team exists yet: the new match's user's side is the one typed first (Home,
    // Away once swapped), and the first save names the team after it.
    bool firstTeam = false;
    std::optional<Match> edited;

    static MatchSetupForm forNewMatch(const DateTime& now);
    // A new match of the team just built: its match name as the Home side and its
    // roster as the match roster, so that a coach with a team only types the opponent.
    // A blank name leaves Home empty.
    void startFromTeam(const TeamProfile& team, qint64 nowMicros);
    // The match's names, date, switches and players; one row per stored set by
    // position, at least five.
    static MatchSetupForm forMatch(const Match& match);

    bool isEditing() const { return edited.has_value(); }

    // Exchanges the two names and each row's two scores (notes stay) and toggles the
    // swap mark; a second swap restores everything.
    void swap();
    // Only an edited match with point events tells the user what a swap does to them.
    bool swapNeedsNotice() const;
    void addRow();

    // Ids a new player must not take: the edited match's stored players.
    QSet<qint64> reservedIds() const;
    AddPlayerResult addPlayer(const QString& name, const QString& numberText, qint64 nowMicros);
    void removePlayer(size_t index);
    // Replaces the roster with a loaded one.
    void replacePlayers(std::vector<Player> loaded);

    // The my-team button: the active team's name, not blank, equals one of the two
    // names, both trimmed and compared without case.
    bool showMyTeamButton(const std::optional<QString>& activeTeamName) const;

    // Checks the form and builds the match to save. Editing keeps the stored
    // match's identity, links, lineups, extra keys and point events (mirrored while
    // swapped, together with the Home flag) and re-links its recorded actions.
    MatchSetupStart start() const;
};
