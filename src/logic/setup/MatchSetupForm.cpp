/*
 * Holds the state of the match set-up form and turns it into a Match. A form begins empty or
 * filled from an existing match and is changed through the editing methods; start then checks it
 * and builds the result without changing the form, so it can be called again after a refusal. For
 * an edited match, the copy kept in edited supplies the fields the form does not hold itself, and
 * ActionRelinker hands its players' actions to the new roster.
 */
#include "logic/setup/MatchSetupForm.h"

#include "logic/setup/SetupSetRules.h"

#include <algorithm>
#include <utility>

namespace {

GenericKind mirrored(GenericKind kind)
{
    switch (kind) {
    case GenericKind::ourPoint:
        return GenericKind::oppPoint;
    case GenericKind::oppPoint:
        return GenericKind::ourPoint;
    case GenericKind::ourError:
        return GenericKind::oppError;
    case GenericKind::oppError:
        return GenericKind::ourError;
    }
    return kind;
}

} // namespace

MatchSetupForm MatchSetupForm::forNewMatch(const DateTime& now)
{
    MatchSetupForm form;
    form.date = now;
    form.rows.resize(kMinRows);
    return form;
}

void MatchSetupForm::startFromTeam(const TeamProfile& team, qint64 nowMicros)
{
    // A blank team name leaves homeName as it was, but the players are replaced either way.
    if (!team.teamName.trimmed().isEmpty())
        homeName = team.teamName;
    players = SetupRoster::fromTeam(team, nowMicros, reservedIds()).players;
}

MatchSetupForm MatchSetupForm::forMatch(const Match& match)
{
    MatchSetupForm form;
    form.homeName = match.ourTeamName;
    form.awayName = match.opponentName;
    form.date = match.date;
    form.trackTrajectories = match.trackTrajectories;
    form.liveScouting = match.liveScouting;
    form.isFriendly = match.isFriendly;
    form.players = match.players;
    // There are at least kMinRows rows, and more when the match has more sets, so rows[i] below
    // exists for each set.
    form.rows.resize(std::max(size_t(kMinRows), match.sets.size()));
    for (size_t i = 0; i < match.sets.size(); ++i) {
        const MatchSet& set = match.sets[i];
        form.rows[i] = SetupRow { QString::number(set.ourScore), QString::number(set.opponentScore),
            set.notes.value_or(QString()) };
    }
    form.edited = match;
    return form;
}

void MatchSetupForm::swap()
{
    std::swap(homeName, awayName);
    for (SetupRow& row : rows)
        std::swap(row.home, row.away);
    // Swapping twice cancels out; start reads the flag to learn whether the recorded events need
    // mirroring.
    swapped = !swapped;
}

bool MatchSetupForm::swapNeedsNotice() const
{
    return edited && !edited->genericEvents.empty();
}

void MatchSetupForm::addRow()
{
    rows.push_back(SetupRow {});
}

QSet<qint64> MatchSetupForm::reservedIds() const
{
    // New players must avoid the ids of the edited match, even those of players since removed:
    // ActionRelinker takes an equal id for the same player.
    return edited ? SetupRoster::idsOf(edited->players) : QSet<qint64>();
}

AddPlayerResult MatchSetupForm::addPlayer(const QString& name, const QString& numberText, qint64 nowMicros)
{
    return SetupRoster::addPlayer(players, name, numberText, nowMicros, reservedIds());
}

void MatchSetupForm::removePlayer(size_t index)
{
    if (index < players.size())
        players.erase(players.begin() + std::ptrdiff_t(index));
}

void MatchSetupForm::replacePlayers(std::vector<Player> loaded)
{
    players = std::move(loaded);
}

bool MatchSetupForm::showMyTeamButton(const std::optional<QString>& activeTeamName) const
{
    if (!activeTeamName)
        return false;
    const QString team = activeTeamName->trimmed().toLower();
    if (team.isEmpty())
        return false;
    return homeName.trimmed().toLower() == team || awayName.trimmed().toLower() == team;
}

MatchSetupStart MatchSetupForm::start() const
{
    MatchSetupStart result;
    // Names are tested as typed: a name of spaces is still a name.
    if (homeName.isEmpty() || awayName.isEmpty() || players.empty()) {
        result.refusal = SetupMessage { SetupMessageKey::needData };
        return result;
    }
    std::vector<MatchSet> sets = SetupSetRules::buildSets(rows);
    if (auto problem = SetupSetRules::validate(sets, isFriendly, liveScouting)) {
        result.refusal = problem;
        return result;
    }

    Match& m = result.match;
    m.ourTeamName = homeName;
    m.opponentName = awayName;
    m.date = date;
    m.players = players;
    m.sets = std::move(sets);
    m.isFriendly = isFriendly;
    m.trackTrajectories = trackTrajectories;
    m.liveScouting = liveScouting;
    if (edited) {
        m.id = edited->id;
        m.uid = edited->uid;
        m.teamId = edited->teamId;
        m.eventId = edited->eventId;
        m.videoUrl = edited->videoUrl;
        m.objectives = edited->objectives;
        m.lineups = edited->lineups;
        m.extra = edited->extra;
        m.genericEvents = edited->genericEvents;
        // Names and scores were already exchanged in the form by swap, but these events still
        // carry their old sides: ourPoint becomes oppPoint, ourError becomes oppError, and the
        // reverse.
        if (swapped) {
            for (GenericEvent& event : m.genericEvents)
                event.kind = mirrored(event.kind);
        }
        m.myTeamIsHome = edited->myTeamIsHome;
        // An unset value stays unset.
        if (swapped && m.myTeamIsHome)
            m.myTeamIsHome = !*m.myTeamIsHome;
        result.relink = ActionRelinker::relink(edited->players, m.players);
    } else if (firstTeam) {
        m.myTeamIsHome = !swapped;
    }
    // Comes after relinking, so that actions handed over to other players are already in
    // m.players.
    m.syncAllActionsFromPlayers();
    return result;
}
