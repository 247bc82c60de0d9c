/*
 * Compares a proposal with the owner's local data and, if asked, writes its value there. check
 * finds the record, reads the field as JSON and compares it with the proposed value and with the
 * value the proposer saw. apply runs check, lets one writer per proposal type validate and save,
 * then runs check again to confirm that the value landed. The readers, the writers and comparable
 * must therefore agree on how each field is normalised. Nothing is cached: every step loads the
 * records from the stores again.
 */
#include "logic/collab/ProposalApplier.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/backup/BackupService.h"
#include "logic/collab/ProposalValues.h"
#include "logic/cloud/SessionService.h"
#include "logic/cloud/SharedTeamService.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/rules/MatchScoreRules.h"
#include "logic/video/VideoLinks.h"

#include <QRegularExpression>
#include <QUrl>
#include <cmath>

namespace {

const QStringList kRoles { QStringLiteral("Banda"), QStringLiteral("Centrale"), QStringLiteral("Libero"),
    QStringLiteral("Opposto"), QStringLiteral("Palleggiatore") };

// The length limits count QString units, and a value exactly at a limit is accepted.
constexpr int kMaxNameLength = 60;
constexpr int kMaxOpponentLength = 100;
constexpr int kMaxVideoLength = 300;
constexpr int kMaxNotesLength = 500;
constexpr int kMaxEventTextLength = 120;
constexpr int kMaxRoles = 5;
constexpr double kMinHeight = 0.5;
constexpr double kMaxHeight = 2.6;

QString text(const std::optional<QString>& value)
{
    return value.value_or(QString());
}

// The text of a date as the stores keep it: local wall-clock time, no zone suffix.
std::optional<QString> localIso(const Json& value)
{
    if (!value.is_string())
        return std::nullopt;
    const std::optional<DateTime> parsed = DateTime::parse(json::toQString(value));
    if (!parsed)
        return std::nullopt;
    // A UTC value is moved to local time first: at two hours ahead of UTC, 10:00 UTC becomes 12:00
    // with no suffix. Without this, the same moment would compare as a different text.
    return parsed->isUtc() ? parsed->toLocal().toIso() : parsed->toIso();
}

// A web link of the video service itself (its own host right after the scheme)
// that holds a video id.
bool isServiceLink(const QString& link)
{
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return false;
    const VideoServiceHosts& hosts = VideoServiceHosts::current();
    // The host must equal one of the accepted names as a whole, so a longer host that merely
    // contains one of them is refused.
    const QString host = url.host().toLower();
    const QStringList accepted { hosts.main, QStringLiteral("www.") + hosts.main, QStringLiteral("m.") + hosts.main,
        hosts.shortLink };
    return accepted.contains(host) && isYouTubeUrl(link);
}

// Both the uid and the team must agree, so a match that lacks either is never found and the
// proposal about it ends as notFound.
std::optional<Match> findMatch(const ProposalTarget& target)
{
    for (Match& match : DatabaseManager::getAllMatches()) {
        if (match.uid && *match.uid == target.entityId && match.teamId && *match.teamId == target.team)
            return std::move(match);
    }
    return std::nullopt;
}

// Keeps a copy of the whole team next to the player's position, because a player is saved as part
// of the team. The index refers to this copy's list and must stay within it.
struct PlayerHolder {
    TeamProfile team;
    qsizetype index = 0;
    const TeamPlayer& player() const { return team.players.at(index); }
};

std::optional<PlayerHolder> findPlayer(const ProposalTarget& target)
{
    for (const TeamProfile& team : TeamsService::loadAll()) {
        if (team.id != target.team)
            continue;
        for (qsizetype i = 0; i < team.players.size(); ++i) {
            if (team.players.at(i).id == target.entityId)
                return PlayerHolder { team, i };
        }
    }
    return std::nullopt;
}

// As with matches, an event without a team is never found, even when its id fits.
std::optional<ScheduleEvent> findEvent(const ProposalTarget& target)
{
    for (const ScheduleEvent& event : ScheduleService::load()) {
        if (event.id == target.entityId && event.teamId && *event.teamId == target.team)
            return event;
    }
    return std::nullopt;
}

// Searches by the set's own number, not by its position in the list. The pointer leads into
// match.sets, so it must not outlive the match or a change to that list.
const MatchSet* findSet(const Match& match, int number)
{
    for (const MatchSet& set : match.sets) {
        if (set.setNumber == number)
            return &set;
    }
    return nullptr;
}

// Gives the local value in the JSON shape a proposal carries, ready for same(). A match without a
// video link reads as empty text, so a proposal to clear a link that is not there counts as
// already applied.
Json matchValue(const Match& match, const QString& field)
{
    if (field == QLatin1String("opponentName"))
        return json::fromQString(match.opponentName);
    if (field == QLatin1String("date"))
        return json::fromQString(match.date.toIso());
    if (field == QLatin1String("videoUrl"))
        return json::fromQString(text(match.videoUrl));
    return nullptr;
}

Json playerValue(const TeamPlayer& player, const QString& field)
{
    if (field == QLatin1String("firstName"))
        return json::fromQString(player.firstName);
    if (field == QLatin1String("lastName"))
        return json::fromQString(player.lastName);
    if (field == QLatin1String("number"))
        return player.number;
    if (field == QLatin1String("roles")) {
        Json roles = Json::array();
        for (const QString& role : player.roles)
            roles.push_back(json::fromQString(role));
        return roles;
    }
    // A missing height reads as 0, which lies below kMinHeight and so cannot be mistaken for a
    // height that applyPlayerField would write.
    if (field == QLatin1String("height"))
        return player.height.value_or(0.0);
    return nullptr;
}

Json eventValue(const ScheduleEvent& event, const QString& field)
{
    if (field == QLatin1String("date"))
        return json::fromQString(event.date.toIso());
    // Pairs each field name with a pointer to the event's own text, so nothing is copied until a
    // name fits. An unset text reads as empty, which is what a blank proposal compares as after
    // trimming.
    const std::pair<const char*, const std::optional<QString>*> texts[] = {
        { "startTime", &event.startTime },
        { "endTime", &event.endTime },
        { "title", &event.title },
        { "notes", &event.notes },
        { "opponent", &event.opponent },
        { "gymName", &event.gymName },
        { "matchGymName", &event.matchGymName },
    };
    for (const auto& [name, value] : texts) {
        if (field == QLatin1String(name))
            return json::fromQString(text(*value));
    }
    return nullptr;
}

// Accepts a whole number however JSON spells it: 7 and 7.0 pass, 7.5 does not. Both bounds are
// inclusive and are tested before the cast, so the cast stays within the range of int. On false,
// *out is left untouched.
bool isIntegral(const Json& value, int min, int max, int* out)
{
    if (!value.is_number())
        return false;
    const double number = value.get<double>();
    if (!std::isfinite(number) || number != std::trunc(number) || number < min || number > max)
        return false;
    *out = int(number);
    return true;
}

// The store's answer as the applier's: anything but a real write is a failure the
// owner must hear of, or the proposal would be accepted without the change.
CollabResult<ApplyOutcome> stored(WriteResult result)
{
    if (result == WriteResult::saved)
        return ApplyOutcome::applied;
    return CollabResult<ApplyOutcome>::failure(AppLocale::texts().proposalErrSaveLocal());
}

CollabResult<ApplyOutcome> applySetScore(const ProposalTarget& target, const Json& value)
{
    std::optional<Match> match = findMatch(target);
    if (!match)
        return ApplyOutcome::notFound;
    int score = 0;
    if (!isIntegral(value, 0, 99, &score) || !target.set)
        return ApplyOutcome::invalid;
    // The score is changed in a copy, so the rules can judge the whole list of sets with the new
    // score in it before the match takes it over.
    std::vector<MatchSet> sets = match->sets;
    auto it = std::find_if(sets.begin(), sets.end(), [&](const MatchSet& s) { return s.setNumber == *target.set; });
    if (it == sets.end())
        return ApplyOutcome::notFound;
    if (target.field == QLatin1String("ourScore"))
        it->ourScore = score;
    else if (target.field == QLatin1String("opponentScore"))
        it->opponentScore = score;
    else
        return ApplyOutcome::invalid;
    // Friendly matches skip the score rules; for other matches, a result from the rules refuses
    // the change. One score is judged together with the other score already stored for that set.
    if (!match->isFriendly && MatchScoreRules::check(sets))
        return ApplyOutcome::invalid;
    match->sets = std::move(sets);
    return stored(DatabaseManager::saveMatch(*match));
}

CollabResult<ApplyOutcome> applyMatchField(const ProposalTarget& target, const Json& value)
{
    std::optional<Match> match = findMatch(target);
    if (!match)
        return ApplyOutcome::notFound;
    if (!value.is_string())
        return ApplyOutcome::invalid;
    const QString given = json::toQString(value);
    if (target.field == QLatin1String("opponentName")) {
        const QString name = given.trimmed();
        // The length is measured after trimming, so spaces around the name do not count. A blank
        // name is refused, as an opponent can be renamed but not cleared.
        if (name.isEmpty() || name.size() > kMaxOpponentLength)
            return ApplyOutcome::invalid;
        match->opponentName = name;
    } else if (target.field == QLatin1String("date")) {
        const std::optional<DateTime> date = DateTime::parse(given);
        if (!date)
            return ApplyOutcome::invalid;
        // Stored as local time because comparable turns the proposed date into local time too;
        // otherwise the check after the write would not recognise it.
        match->date = date->isUtc() ? date->toLocal() : *date;
    } else if (target.field == QLatin1String("videoUrl")) {
        // The link is opened on the owner's and the followers' devices: only links of
        // the video service that the video functions accept, never a path or a scheme.
        const QString link = given.trimmed();
        if (link.size() > kMaxVideoLength)
            return ApplyOutcome::invalid;
        // Blank text removes the link and needs no host check; any other text must pass
        // isServiceLink.
        if (link.isEmpty())
            match->videoUrl.reset();
        else if (isServiceLink(link))
            match->videoUrl = link;
        else
            return ApplyOutcome::invalid;
    } else {
        return ApplyOutcome::invalid;
    }
    return stored(DatabaseManager::saveMatch(*match));
}

CollabResult<ApplyOutcome> applyPlayerField(const ProposalTarget& target, const Json& value)
{
    std::optional<PlayerHolder> holder = findPlayer(target);
    if (!holder)
        return ApplyOutcome::notFound;
    // Just the one proposed field is set in here; the rest of the player comes from the stored
    // copy through copyWith.
    TeamPlayerChanges changes;
    const QString& field = target.field;
    if (field == QLatin1String("firstName") || field == QLatin1String("lastName")) {
        if (!value.is_string())
            return ApplyOutcome::invalid;
        const QString name = json::toQString(value).trimmed();
        if (name.isEmpty() || name.size() > kMaxNameLength)
            return ApplyOutcome::invalid;
        (field == QLatin1String("firstName") ? changes.firstName : changes.lastName) = name;
    } else if (field == QLatin1String("number")) {
        int number = 0;
        if (!isIntegral(value, 1, 99, &number))
            return ApplyOutcome::invalid;
        // A shirt number may occur once per team. The player is left out of the comparison, so the
        // number they already wear is no conflict, while one worn by a teammate refuses the
        // proposal.
        for (const TeamPlayer& other : holder->team.players) {
            if (other.id != holder->player().id && other.number == number)
                return ApplyOutcome::invalid;
        }
        changes.number = number;
    } else if (field == QLatin1String("roles")) {
        // An empty list passes. Each role must equal an entry of kRoles exactly, letter case
        // included, and a single unknown role refuses the whole list.
        if (!value.is_array() || value.size() > kMaxRoles)
            return ApplyOutcome::invalid;
        QStringList roles;
        for (const Json& role : value) {
            if (!role.is_string() || !kRoles.contains(json::toQString(role)))
                return ApplyOutcome::invalid;
            roles.append(json::toQString(role));
        }
        changes.roles = roles;
    } else if (field == QLatin1String("height")) {
        if (!value.is_number())
            return ApplyOutcome::invalid;
        const double height = value.get<double>();
        if (!std::isfinite(height) || height < kMinHeight || height > kMaxHeight)
            return ApplyOutcome::invalid;
        changes.height = std::optional<double>(height);
    } else {
        return ApplyOutcome::invalid;
    }
    // The changed player goes back to the same index, so the order of the list is kept, and the
    // whole team is saved with it.
    QList<TeamPlayer> players = holder->team.players;
    players[holder->index] = holder->player().copyWith(changes);
    TeamProfileChanges teamChanges;
    teamChanges.players = players;
    return stored(TeamsService::save(holder->team.copyWith(teamChanges)));
}

CollabResult<ApplyOutcome> applyEventField(const ProposalTarget& target, const Json& value)
{
    const std::optional<ScheduleEvent> event = findEvent(target);
    if (!event)
        return ApplyOutcome::notFound;
    if (!value.is_string())
        return ApplyOutcome::invalid;
    const QString given = json::toQString(value);
    const QString& field = target.field;
    // The change is made in the event's JSON form and read back through fromJson, so an event that
    // its own reader rejects is turned down before it reaches the store.
    Json document = event->toJson();
    const std::string key = field.toStdString();
    if (field == QLatin1String("date")) {
        const std::optional<QString> date = localIso(value);
        if (!date)
            return ApplyOutcome::invalid;
        document["date"] = json::fromQString(*date);
    } else if (field == QLatin1String("startTime") || field == QLatin1String("endTime")) {
        // Needs two digits on both sides: 09:30 and 23:59 pass, 9:30 and 24:00 do not. An empty
        // text fails as well, so a time can be changed but not removed.
        static const QRegularExpression time(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]$"));
        if (!time.match(given).hasMatch())
            return ApplyOutcome::invalid;
        document[key] = json::fromQString(given);
    } else if (field == QLatin1String("notes") || field == QLatin1String("title") || field == QLatin1String("opponent")
        || field == QLatin1String("gymName") || field == QLatin1String("matchGymName")) {
        const int limit = field == QLatin1String("notes") ? kMaxNotesLength : kMaxEventTextLength;
        // The limit applies to the text as given, including spaces that are trimmed off
        // afterwards.
        if (given.size() > limit)
            return ApplyOutcome::invalid;
        const QString trimmed = given.trimmed();
        // Blank text removes the key instead of storing an empty string; eventValue reads an unset
        // text as empty, so the check after the write still agrees.
        if (trimmed.isEmpty())
            document.erase(key);
        else
            document[key] = json::fromQString(trimmed);
    } else {
        return ApplyOutcome::invalid;
    }
    ScheduleEvent changed;
    try {
        changed = ScheduleEvent::fromJson(document);
    } catch (const JsonFormatError&) {
        return ApplyOutcome::invalid;
    }
    return stored(ScheduleService::addOrUpdate(changed));
}

// The proposed value as it would be stored, for the check's comparison: a date in
// any zone as local text, trimmed text where the writers trim.
Json comparable(const ProposalTarget& target, const Json& proposed)
{
    if (!proposed.is_string() || target.type == ProposalType::setScore)
        return proposed;
    if (target.field == QLatin1String("date")) {
        if (const std::optional<QString> local = localIso(proposed))
            return json::fromQString(*local);
        // An unreadable date is compared as it stands; if the proposal gets as far as a writer,
        // the writer refuses it as invalid.
        return proposed;
    }
    // applyEventField stores times without trimming, so trimming them here would let a value pass
    // as equal that is not the stored one.
    if (target.field == QLatin1String("startTime") || target.field == QLatin1String("endTime"))
        return proposed;
    return json::fromQString(json::toQString(proposed).trimmed());
}

} // namespace

bool ProposalApplier::same(const Json& a, const Json& b)
{
    if (a.is_number() && b.is_number())
        return std::abs(a.get<double>() - b.get<double>()) < 1e-9;
    // Values of different kinds are unequal, such as the number 7 and the text "7". Arrays are
    // compared in order, so the same roles listed in another order count as a different value.
    return json::dump(a) == json::dump(b);
}

ApplyCheck ProposalApplier::check(const TeamProposal& proposal, const QString& reviewedLocalTeamId)
{
    if (!proposal.target)
        return {};
    const ProposalTarget& target = *proposal.target;
    // An empty result means notApplicable. The field test matters for the code below: the value
    // readers answer null for a name they do not know, and that null could equal a proposal's null
    // value.
    if (target.team.isEmpty() || target.team != reviewedLocalTeamId
        || GuestTeamsService::readOnlyIds().contains(target.team)
        || !proposal_type::fields(target.type).contains(target.field))
        return {};
    Json local;
    switch (target.type) {
    case ProposalType::setScore: {
        const std::optional<Match> match = findMatch(target);
        if (!match)
            return { ApplyOutcome::notFound, nullptr };
        // Scores are left alone while the match is marked as being scouted live, and a score
        // proposal without a set number points at nothing.
        if (match->liveScouting || !target.set)
            return {};
        const MatchSet* set = findSet(*match, *target.set);
        if (!set)
            return { ApplyOutcome::notFound, nullptr };
        local = target.field == QLatin1String("ourScore") ? set->ourScore : set->opponentScore;
        break;
    }
    case ProposalType::matchField: {
        const std::optional<Match> match = findMatch(target);
        if (!match)
            return { ApplyOutcome::notFound, nullptr };
        local = matchValue(*match, target.field);
        break;
    }
    case ProposalType::playerField: {
        const std::optional<PlayerHolder> holder = findPlayer(target);
        if (!holder)
            return { ApplyOutcome::notFound, nullptr };
        local = playerValue(holder->player(), target.field);
        break;
    }
    case ProposalType::eventField: {
        const std::optional<ScheduleEvent> event = findEvent(target);
        if (!event)
            return { ApplyOutcome::notFound, nullptr };
        local = eventValue(*event, target.field);
        break;
    }
    }
    // The proposed value is compared first, so a proposal whose change is already there is not
    // reported as a conflict. With a proposal from 20 to 22, a local 22 gives alreadyApplied, 20
    // gives ready and 21 gives changedSince.
    if (same(local, comparable(target, proposal.proposedValue)))
        return { ApplyOutcome::alreadyApplied, local };
    if (same(local, proposal.currentValue))
        return { ApplyOutcome::ready, local };
    return { ApplyOutcome::changedSince, local };
}

CollabResult<ApplyOutcome> ProposalApplier::apply(
    const TeamProposal& proposal, const QString& reviewedLocalTeamId, bool force)
{
    // The write goes past the read-only guard, so the device session is asked here.
    if (!SessionService::isActive())
        return CollabResult<ApplyOutcome>::failure(SessionService::takenOverText());
    const ApplyCheck before = check(proposal, reviewedLocalTeamId);
    // Without a default branch, a compiler can point out an outcome added later. check itself
    // never answers applied or invalid; they are listed to complete the cases.
    switch (before.outcome) {
    case ApplyOutcome::alreadyApplied:
    case ApplyOutcome::notFound:
    case ApplyOutcome::notApplicable:
    case ApplyOutcome::invalid:
    case ApplyOutcome::applied:
        return before.outcome;
    case ApplyOutcome::changedSince:
        // force overrides nothing but this conflict; a missing record or a proposal that is not
        // applicable has already returned above.
        if (!force)
            return before.outcome;
        break;
    case ApplyOutcome::ready:
        break;
    }
    // The target is present from here on, because check answers notApplicable without one.
    const ProposalTarget& target = *proposal.target;
    // Each writer looks its record up again, so it edits what the store holds now and not a copy
    // from the check. The reference captures are used while apply is still running, as its result
    // is needed right below.
    const CollabResult<ApplyOutcome> written = ReadOnlyMode::suspendDuring([&]() -> CollabResult<ApplyOutcome> {
        switch (target.type) {
        case ProposalType::setScore:
            return applySetScore(target, proposal.proposedValue);
        case ProposalType::matchField:
            return applyMatchField(target, proposal.proposedValue);
        case ProposalType::playerField:
            return applyPlayerField(target, proposal.proposedValue);
        case ProposalType::eventField:
            return applyEventField(target, proposal.proposedValue);
        }
        return ApplyOutcome::invalid;
    });
    // A refusal by a writer or a failed save goes back unchanged; just a reported write is worth
    // reading back.
    if (!written || written.value() != ApplyOutcome::applied)
        return written;
    // A store may take a write and keep nothing (a guard, a read that skipped the
    // record): only a value that reads back counts as applied.
    if (check(proposal, reviewedLocalTeamId).outcome != ApplyOutcome::alreadyApplied)
        return CollabResult<ApplyOutcome>::failure(AppLocale::texts().proposalErrSaveLocal());
    return written;
}

// Uses the same lookups as check and apply, so a name is available exactly when the record can be
// found under the target's team. It does not test whether the proposal could be applied.
std::optional<QString> ProposalApplier::subject(const ProposalTarget& target, const AppLocalizations& t)
{
    switch (target.type) {
    case ProposalType::setScore:
    case ProposalType::matchField:
        if (const std::optional<Match> match = findMatch(target))
            return proposalSubject(*match);
        return std::nullopt;
    case ProposalType::playerField:
        if (const std::optional<PlayerHolder> holder = findPlayer(target))
            return proposalSubject(holder->player());
        return std::nullopt;
    case ProposalType::eventField:
        if (const std::optional<ScheduleEvent> event = findEvent(target))
            return proposalSubject(t, *event);
        return std::nullopt;
    }
    return std::nullopt;
}

void ProposalApplier::republish(
    const QString& localTeamId, const QString& onlineTeamId, CollabCallback<CollabDone> done)
{
    const std::optional<Json> document = BackupService::sharedTeamDocument(localTeamId);
    // A missing document is reported through done before this method returns, while the outcome of
    // a push arrives through the callback given to the service.
    if (!document) {
        done(CollabResult<CollabDone>::failure(AppLocale::texts().acctErrTeamDataUnavailable()));
        return;
    }
    TeamService::pushSharedData(onlineTeamId, *document, [done](TeamStatus pushed) {
        if (pushed.ok())
            done(CollabDone {});
        else
            done(CollabResult<CollabDone>::failure(pushed.error().message));
    });
}
