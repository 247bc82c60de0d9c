/*
 * Keeps the team list as one JSON text in the preferences, with the active team's id under a key
 * of its own. Public calls first ask the mode or guard; the calls that read the list then import a
 * team left in the older form. Changes to a team read the whole list, alter it and write it back
 * under one lock, and the active id is settled afterwards. Read-only state is refreshed after the
 * active team changes, because it depends on which team that is.
 */
#include "logic/persistence/TeamsService.h"

#include "logic/demo/DemoData.h"
#include "logic/persistence/ChangeSignal.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/PersistenceHealth.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/RescheduleRequest.h"
#include "logic/persistence/StoreGuard.h"
#include "logic/persistence/UnreadableKeeper.h"
#include "platform/PreferenceStore.h"

#include <QDebug>
#include <atomic>
#include <mutex>

namespace {

const QString kTeams = QStringLiteral("teams_v1");
const QString kActive = QStringLiteral("active_team_id_v1");
const QString kLegacy = QStringLiteral("team_profile_v1");
const QString kMigrated = QStringLiteral("teams_migrated_v1");

// Held by each read-change-write of the list, and by the storing of ids given at a read:
// a read on a worker (the data hub's) and a save in the window never write over each
// other. Recursive: a change reads the list, and a read may store ids.
std::recursive_mutex& listChange()
{
    static std::recursive_mutex mutex;
    return mutex;
}

// Outcome of the latest read of the list. Atomic because reads may run on a worker while the
// window asks for it.
std::atomic_bool& partialFlag()
{
    static std::atomic_bool partial = false;
    return partial;
}

// Built once, on first use, from the same parser that reads the list, so reading and writing judge
// an entry by the same code.
const UnreadableKeeper::Readable& readableTeam()
{
    static const UnreadableKeeper::Readable readable
        = UnreadableKeeper::readableBy([](const Json& j) { return TeamProfile::fromJson(j); });
    return readable;
}

Json toJsonList(const QList<TeamProfile>& teams)
{
    Json list = Json::array();
    for (const TeamProfile& t : teams)
        list.push_back(t.toJson());
    return list;
}

// Callers hold listChange() around this and the read it builds on; otherwise a save made between
// the two would be overwritten.
WriteResult writeTeams(const QList<TeamProfile>& teams)
{
    return UnreadableKeeper::writeTolerant(Preferences::store(), kTeams, toJsonList(teams), readableTeam());
}

// The single team of the older storage form becomes the first list entry, once.
void importLegacyTeam()
{
    // The lock covers both the check of the flag and its setting, so two first reads on different
    // threads cannot both import.
    std::lock_guard lock(listChange());
    PreferenceStore& prefs = Preferences::store();
    if (prefs.getBool(kMigrated).value_or(false))
        return;
    // A list that already exists wins: the older team is not merged into it.
    if (!prefs.contains(kTeams)) {
        if (const auto text = prefs.getString(kLegacy)) {
            const auto parsed = json::parse(*text);
            try {
                if (parsed && parsed->is_object()) {
                    const TeamProfile team = TeamProfile::fromJson(*parsed);
                    if (writeTeams({ team }) == WriteResult::saved)
                        prefs.setString(kActive, team.id);
                }
            } catch (const std::exception& e) {
                qWarning().noquote() << "Squadre: importazione della squadra precedente non riuscita:" << e.what();
            }
        }
    }
    // Set also when there was nothing to import, so later calls return at the check above.
    prefs.setBool(kMigrated, true);
}

QList<TeamProfile> readTeams()
{
    PreferenceStore& prefs = Preferences::store();
    bool madeIds = false;
    // The raw text is kept beside the parsed list, to tell below whether the store has changed
    // since this read.
    const std::optional<QString> text = UnreadableKeeper::storedText(prefs, kTeams);
    auto list = UnreadableKeeper::readTolerant<TeamProfile>(text,
        [&madeIds](const Json& j) { return TeamProfile::fromJson(j, &madeIds); });
    partialFlag() = list.partial;
    PersistenceHealth::report(QStringLiteral("teams"), !list.partial);
    // Records stored without ids got new ones: store them now so every later read
    // (and every reference to them) sees the same ids. Only over the list as it was
    // read: a team saved meanwhile keeps its save, and the next read gives the ids.
    if (madeIds) {
        std::lock_guard lock(listChange());
        // If this read saw text X and a save has since stored Y, the texts differ and nothing is
        // written, so Y stays. When the caller already holds the lock, as save() does, the
        // recursive mutex lets it in again.
        if (UnreadableKeeper::storedText(prefs, kTeams) == text && writeTeams(list.records) != WriteResult::saved)
            qWarning().noquote() << "Squadre: identificativi nuovi non salvati";
    }
    return list.records;
}

std::optional<QString> storedActiveId()
{
    return Preferences::store().getString(kActive);
}

WriteResult storeActiveId(const std::optional<QString>& id)
{
    PreferenceStore& prefs = Preferences::store();
    // No id and an empty id mean the same: the key is removed instead of storing an empty text.
    if (!id || id->isEmpty())
        return writeResultOf(prefs.remove(kActive));
    return writeResultOf(prefs.setString(kActive, *id));
}

} // namespace

bool TeamsService::storedListUnreadable() { return UnreadableKeeper::holdsUnreadableList(Preferences::store(), kTeams); }

QList<TeamProfile> TeamsService::loadAll()
{
    if (DemoMode::active())
        return { DemoData::team() };
    importLegacyTeam();
    return readTeams();
}

std::optional<TeamProfile> TeamsService::loadActive()
{
    if (DemoMode::active())
        return DemoData::team();
    importLegacyTeam();
    const QList<TeamProfile> teams = readTeams();
    if (teams.isEmpty())
        return std::nullopt;
    // The stored id is only a wish: if it is missing or names a team that is no longer in the
    // list, the first team is returned below.
    if (const auto id = storedActiveId()) {
        for (const TeamProfile& t : teams) {
            if (t.id == *id)
                return t;
        }
    }
    return teams.first();
}

std::optional<QString> TeamsService::activeId()
{
    // Goes through loadActive(), so the result is the id of a team that was found, which can
    // differ from the stored id.
    const auto team = loadActive();
    if (!team)
        return std::nullopt;
    return team->id;
}

std::optional<TeamProfile> TeamsService::create(const QString& name)
{
    if (DemoMode::active())
        return DemoData::team();
    // A followed copy being active does not stop a team of one's own; another device
    // holding the account does.
    if (ReadOnlyMode::accountElsewhere() && ReadOnlyMode::trustedDepth() == 0)
        return std::nullopt;
    importLegacyTeam();
    const TeamProfile team = TeamProfile::make(name);
    {
        std::lock_guard lock(listChange());
        QList<TeamProfile> teams = readTeams();
        teams.append(team);
        // The list is written first: if that fails, the active id is left alone and cannot point
        // to a team that was not stored.
        if (writeTeams(teams) != WriteResult::saved || storeActiveId(team.id) != WriteResult::saved)
            return std::nullopt;
    }
    ReadOnlyMode::refresh();
    return team;
}

WriteResult TeamsService::save(const TeamProfile& given)
{
    if (StoreGuard::refusesRecordWrite())
        return WriteResult::refused;
    TeamProfile team = given;
    if (team.id.isEmpty())
        team.id = TeamProfile::newTeamId();
    importLegacyTeam();
    WriteResult result;
    {
        // Reading and writing under one lock makes the change apply to the latest list, not to one
        // that another thread has replaced.
        std::lock_guard lock(listChange());
        QList<TeamProfile> teams = readTeams();
        // With a and b stored, saving b replaces it in place and keeps the order; saving c appends
        // it as the third.
        auto it = std::find_if(teams.begin(), teams.end(), [&team](const TeamProfile& t) { return t.id == team.id; });
        if (it != teams.end())
            *it = team;
        else
            teams.append(team);
        result = writeTeams(teams);
    }
    // Done after the lock is released, so receivers do not run while the list is held, and only
    // for a change that was stored.
    if (result == WriteResult::saved) {
        RescheduleRequest::raise();
        ChangeSignal::notify();
    }
    return result;
}

WriteResult TeamsService::replaceAll(const QList<TeamProfile>& given, const std::optional<QString>& activeTeamId)
{
    if (StoreGuard::refusesBulkWrite())
        return WriteResult::refused;
    QList<TeamProfile> teams = given;
    for (TeamProfile& t : teams) {
        if (t.id.isEmpty())
            t.id = TeamProfile::newTeamId();
    }
    std::unique_lock lock(listChange());
    WriteResult result = writeTeams(teams);
    // The lock guards only the list; the active id and the refresh below need no hold on it.
    lock.unlock();
    if (result != WriteResult::saved)
        return result;
    PreferenceStore& prefs = Preferences::store();
    // Marks the older team as dealt with, so a later read does not bring it in beside the replaced
    // list.
    bool ok = prefs.setBool(kMigrated, true);
    // With teams a and b given, a wanted id of b makes b active and an unknown id makes a active.
    // With no teams the id stays unset, which removes the stored one.
    std::optional<QString> active;
    if (activeTeamId
        && std::any_of(teams.begin(), teams.end(), [&](const TeamProfile& t) { return t.id == *activeTeamId; }))
        active = activeTeamId;
    else if (!teams.isEmpty())
        active = teams.first().id;
    // The call stands before "&& ok" so that the id is stored even if setting the flag failed,
    // while the failure is still reported.
    ok = storeActiveId(active) == WriteResult::saved && ok;
    ReadOnlyMode::refresh();
    RescheduleRequest::raise();
    return writeResultOf(ok);
}

WriteResult TeamsService::remove(const QString& id)
{
    // This guard lets the call through while a followed team is active; deleteTeamAndData() asks
    // the stricter record guard before it gets here.
    if (StoreGuard::refusesBulkWrite())
        return WriteResult::refused;
    importLegacyTeam();
    std::unique_lock lock(listChange());
    QList<TeamProfile> teams = readTeams();
    // An id that names no team removes nothing; the list is written back as read and the call
    // still reports saved.
    teams.removeIf([&id](const TeamProfile& t) { return t.id == id; });
    const WriteResult result = writeTeams(teams);
    lock.unlock();
    if (result != WriteResult::saved)
        return result;
    bool ok = true;
    // With a, b and c stored and a active, removing a makes b active. If another team is active,
    // or no id is stored, the active id is not touched.
    if (storedActiveId() == id) {
        ok = storeActiveId(teams.isEmpty() ? std::nullopt : std::optional<QString>(teams.first().id))
            == WriteResult::saved;
        ReadOnlyMode::refresh();
    }
    RescheduleRequest::raise();
    return writeResultOf(ok);
}

WriteResult TeamsService::setActive(const QString& id)
{
    if (StoreGuard::refusesBulkWrite())
        return WriteResult::refused;
    // The id is not checked against the list here; loadActive() settles an unknown one when it
    // reads.
    const WriteResult result = storeActiveId(id);
    ReadOnlyMode::refresh();
    return result;
}

WriteResult TeamsService::clear()
{
    if (StoreGuard::refusesBulkWrite())
        return WriteResult::refused;
    PreferenceStore& prefs = Preferences::store();
    std::unique_lock lock(listChange());
    bool ok = prefs.remove(kTeams);
    lock.unlock();
    // Each step runs before its "&& ok", so one key that cannot be removed does not keep the
    // others from being cleared.
    ok = prefs.remove(kActive) && ok;
    ok = prefs.remove(kLegacy) && ok;
    ok = prefs.setBool(kMigrated, true) && ok;
    // No read follows that would update the flag and the health report, so both are reset by hand.
    partialFlag() = false;
    PersistenceHealth::report(QStringLiteral("teams"), true);
    RescheduleRequest::raise();
    ReadOnlyMode::refresh();
    return writeResultOf(ok);
}

bool TeamsService::lastReadPartial()
{
    return partialFlag();
}
