/*
 * Lets an administrator list other users' teams, copy one onto the device, and merge edits back
 * into the owner's backup. A load takes the newer of backup and publication, installs it as a
 * local copy and records its signature and time in a guest record. That record is the shared
 * state: the signature tells whether the copy was edited, the time whether the owner has newer
 * data. An upload merges into a freshly read backup and sends along the time it read. The work
 * runs in chained callbacks, so client and guest record are looked up again after a wait.
 */
#include "logic/cloud/AdminService.h"

#include "core/Clock.h"
#include "l10n/AppLocale.h"
#include "logic/cloud/CloudAccess.h"
#include "logic/cloud/ForeignTeamLoader.h"
#include "logic/cloud/SessionService.h"
#include "logic/cloud/SharedTeamService.h"
#include "logic/persistence/DataEpoch.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/TeamsService.h"
#include "models/TeamProfile.h"
#include "platform/ConsoleLog.h"
#include "platform/cloud/BackendClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Goes into a cut made from a publication whose document has no "version" key.
constexpr int kVersionWithoutOne = 7;

// What this application keeps of a team, a roster player and a staff member. An upload
// takes these from the copy (absent there means cleared); any other key of the owner's
// entry was written by something else and stays.
const std::vector<std::string>& teamKeys()
{
    // A key of the local copy that is missing from this list would still be uploaded when present,
    // but clearing it locally would leave the owner's old value in place, since overlay erases
    // only listed keys. New stored fields therefore belong here, and in the two lists below for
    // players and staff.
    static const std::vector<std::string> keys{"id", "teamName", "label", "players", "staff", "captainId"};
    return keys;
}

const std::vector<std::string>& playerKeys()
{
    static const std::vector<std::string> keys{"id",     "firstName", "lastName", "number",    "roles",
                                               "size",   "weight",    "height",   "jump",      "email",
                                               "phone",  "birthDate", "medCertB64", "medCertExpiry", "note"};
    return keys;
}

const std::vector<std::string>& staffKeys()
{
    static const std::vector<std::string> keys{"id", "firstName", "lastName", "role", "email", "phone", "birthDate", "size"};
    return keys;
}

const AppLocalizations& texts()
{
    return AppLocale::texts();
}

AdminException textOnly(const QString& message)
{
    // No CloudError is attached, because the failure was found on the device. fromCloud keeps the
    // server's error beside the message so that a caller can still examine it.
    return AdminException{message, std::nullopt};
}

AdminException fromCloud(const CloudError& error)
{
    return AdminException{error.message, error};
}

void log(const QString& line)
{
    ConsoleLog::write(QStringLiteral("Amministratore: ") + line);
}

QJsonValue toQJson(const Json& value)
{
    // Crosses between the two JSON types by way of text. A value that is neither array nor object
    // would come out as an empty object; mergedDocument, whose result is passed here, returns an
    // object.
    const QJsonDocument doc = QJsonDocument::fromJson(json::dump(value).toUtf8());
    if (doc.isArray())
        return doc.array();
    return doc.object();
}

// A document from the server, read within the limits for documents from outside.
std::optional<Json> fromQJson(const QJsonValue& value)
{
    // Scalars and null give nothing without a log line, as there is no document to read. One that
    // the parser refuses is logged and also gives nothing, and the caller decides whether that is
    // an error, as in ownerBackup, or just a skipped row, as in publishedSheets.
    QByteArray text;
    if (value.isObject())
        text = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        text = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else
        return std::nullopt;
    try {
        JsonLimits limits;
        limits.maxBytes = TeamService::kMaxSharedBytes;
        limits.maxDepth = TeamService::kMaxSharedDepth;
        return json::parseLimited(text, limits);
    } catch (const JsonFormatError& error) {
        log(QStringLiteral("documento scartato: ") + QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

// A missing, non-text or unreadable time becomes "unknown" instead of an error, so a bad timestamp
// does not block access to the data beside it.
std::optional<DateTime> leniently(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const auto parsed = DateTime::parse(value.toString().trimmed());
    if (!parsed || parsed->isNull())
        return std::nullopt;
    return parsed;
}

bool isLocalTeam(const QString& teamId)
{
    const QList<TeamProfile> teams = TeamsService::loadAll();
    return std::any_of(teams.begin(), teams.end(), [&](const TeamProfile& t) { return t.id == teamId; });
}

bool hasIdText(const Json& item, const std::string& id, const char* key)
{
    // Only text ids can match. An entry with a numeric id counts as another team's: mergedDocument
    // keeps it untouched and publishedSheets leaves it out.
    if (!item.is_object())
        return false;
    const auto found = item.find(key);
    return found != item.end() && found->is_string() && found->get<std::string>() == id;
}

void sortByName(QList<GuestSquadraOption>& options)
{
    // Upper and lower case compare as equal, and the stable sort leaves teams of the same name in
    // the order they arrived.
    std::stable_sort(options.begin(), options.end(), [](const GuestSquadraOption& a, const GuestSquadraOption& b) {
        return a.name.toLower() < b.name.toLower();
    });
}

// The owner's entry under the local entry: the keys this application keeps come from
// the local entry alone.
Json overlay(const Json& owner, const Json& local, const std::vector<std::string>& modelled)
{
    // Erasing comes before copying, so a listed key that the local entry lacks disappears. With
    // "phone" listed, owner {phone, x} and local {firstName} give {x, firstName}.
    Json out = owner.is_object() ? owner : Json::object();
    for (const std::string& key : modelled)
        out.erase(key);
    for (auto it = local.begin(); it != local.end(); ++it)
        out[it.key()] = it.value();
    return out;
}

// The local list alone decides which entries exist and in what order; the owner's list only lends
// its unlisted keys. With owner ids 1, 2 and local ids 2, 3 the result is 2, with the owner's
// extra keys, and 3 as it stands, while 1 is gone.
Json mergeById(const Json& ownerList, const Json& localList, const std::vector<std::string>& modelled)
{
    std::map<std::string, Json> owners;
    if (ownerList.is_array()) {
        for (const Json& entry : ownerList) {
            if (entry.is_object() && entry.contains("id") && !entry["id"].is_null())
                owners[entry["id"].dump()] = entry;
        }
    }
    Json out = Json::array();
    if (!localList.is_array())
        return out;
    for (const Json& entry : localList) {
        if (!entry.is_object())
            continue;
        Json base = Json::object();
        if (entry.contains("id")) {
            const auto found = owners.find(entry["id"].dump());
            if (found != owners.end())
                base = found->second;
        }
        out.push_back(overlay(base, entry, modelled));
    }
    return out;
}

// --- the owner's data -------------------------------------------------------------

struct OwnerBackup {
    std::optional<DateTime> at;
    // Not set when the owner has no row or the row holds no object or array. A document that is
    // there but cannot be read is reported as an error instead.
    std::optional<Json> data;
    QJsonValue rawAt; // the row's time exactly as stored, for the conditional upload
};

struct OwnerShared {
    std::optional<DateTime> at;
    Json data;
    // The sheets' rows are found by this id, whereas the documents themselves name the team by its
    // id on the device.
    QString onlineId;
};

struct Fetched {
    // The time of the source that was chosen; importGuest records it as the age of the copy.
    std::optional<DateTime> at;
    Json subset;
};

void ownerBackup(const QString& ownerId, std::function<void(AdminResult<OwnerBackup>)> done)
{
    BackendClient* client = cloudaccess::client();
    if (!client) {
        // No backend and no row both give an empty backup, not an error. Callers tell by the unset
        // data that there is nothing to take.
        done(OwnerBackup{});
        return;
    }
    client->from(QStringLiteral("user_backups"))
        .select(QStringLiteral("data, updated_at"))
        .eq(QStringLiteral("user_id"), ownerId)
        .fetchFirst([done](CloudResult<std::optional<QJsonObject>> r) {
            if (!r.ok()) {
                done(fromCloud(r.error()));
                return;
            }
            OwnerBackup backup;
            if (!r.value()) {
                done(backup);
                return;
            }
            const QJsonObject& row = *r.value();
            // Kept beside the parsed time because an upload sends it back as the expected value,
            // and formatting a parsed time again could change its text.
            backup.rawAt = row.value(QStringLiteral("updated_at"));
            backup.at = leniently(backup.rawAt);
            const QJsonValue data = row.value(QStringLiteral("data"));
            if (data.isObject() || data.isArray()) {
                backup.data = fromQJson(data);
                // Without this check an unreadable backup would look like a missing one, and the
                // caller would go on as if the owner had none.
                if (!backup.data) {
                    done(textOnly(texts().acctErrTeamDataUnavailable()));
                    return;
                }
            }
            done(backup);
        });
}

// The online twin of the owner's team; nothing without one or on any error.
void onlineTeamOf(const QString& ownerId, const QString& teamId, std::function<void(std::optional<QString>)> done)
{
    BackendClient* client = cloudaccess::client();
    if (!client) {
        done(std::nullopt);
        return;
    }
    client->from(QStringLiteral("teams"))
        .select(QStringLiteral("id"))
        .eq(QStringLiteral("local_ref"), teamId)
        .eq(QStringLiteral("owner_id"), ownerId)
        .fetchFirst([done](CloudResult<std::optional<QJsonObject>> r) {
            if (!r.ok() || !r.value()) {
                done(std::nullopt);
                return;
            }
            const QString id = r.value()->value(QStringLiteral("id")).toString();
            done(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
        });
}

// The team's published document, as the server hands it to an administrator.
void ownerShared(const QString& ownerId, const QString& teamId, std::function<void(std::optional<OwnerShared>)> done)
{
    onlineTeamOf(ownerId, teamId, [done](std::optional<QString> onlineId) {
        // Looked up again because this runs after a server answer, and the client may have gone in
        // the meantime.
        BackendClient* client = cloudaccess::client();
        if (!onlineId || !client) {
            done(std::nullopt);
            return;
        }
        client->rpc(QStringLiteral("get_shared_data"), QJsonObject{{QStringLiteral("p_team"), *onlineId}},
                    [done, id = *onlineId](CloudResult<QJsonValue> r) {
                        if (!r.ok()) {
                            done(std::nullopt);
                            return;
                        }
                        const std::optional<QJsonObject> row = TeamService::firstRowOrNull(r.value());
                        // Every way of having no usable publication ends in "nothing", so a
                        // failure here only removes the publication as a candidate; fetchSubset
                        // can still use the backup.
                        if (!row || !row->value(QStringLiteral("data")).isObject()) {
                            done(std::nullopt);
                            return;
                        }
                        std::optional<Json> data = fromQJson(row->value(QStringLiteral("data")));
                        if (!data) {
                            done(std::nullopt);
                            return;
                        }
                        done(OwnerShared{leniently(row->value(QStringLiteral("updated_at"))), std::move(*data), id});
                    });
    });
}

// The published sheets of the team, only those that name it; nothing on an error.
void publishedSheets(const QString& onlineId, const QString& teamId, std::function<void(std::optional<Json>)> done)
{
    BackendClient* client = cloudaccess::client();
    if (!client) {
        done(std::nullopt);
        return;
    }
    client->from(QStringLiteral("team_sheets"))
        .select(QStringLiteral("data"))
        .eq(QStringLiteral("team_id"), onlineId)
        .order(QStringLiteral("position"))
        .fetch([done, teamId](CloudResult<QJsonArray> r) {
            if (!r.ok()) {
                done(std::nullopt);
                return;
            }
            const std::string id = teamId.toStdString();
            Json sheets = Json::array();
            for (const QJsonValue& row : r.value()) {
                std::optional<Json> sheet = fromQJson(row.toObject().value(QStringLiteral("data")));
                // The query filters by the online id, and this test by the device's id inside the
                // sheet. A sheet that cannot be read or names another team is skipped without
                // failing the rest.
                if (sheet && hasIdText(*sheet, id, "teamId"))
                    sheets.push_back(std::move(*sheet));
            }
            done(sheets);
        });
}

// The owner's newest data of one team: the backup's cut, or the publication when it
// is newer. Only the team itself and its own items are ever taken from either.
void fetchSubset(const QString& ownerId, const QString& teamId, std::function<void(AdminResult<Fetched>)> done)
{
    // The backup is read first, and a failure there ends the whole fetch, even if a publication
    // exists. Only then is the publication read and compared with it.
    ownerBackup(ownerId, [ownerId, teamId, done](AdminResult<OwnerBackup> backup) {
        if (!backup.ok()) {
            done(backup.error());
            return;
        }
        const OwnerBackup owner = backup.value();
        const std::optional<Json> fromBackup = owner.data ? ForeignTeamLoader::subsetFor(*owner.data, teamId) : std::nullopt;
        ownerShared(ownerId, teamId, [owner, fromBackup, teamId, done](std::optional<OwnerShared> shared) {
            const std::optional<Json> published = shared ? ForeignTeamLoader::subsetFor(shared->data, teamId) : std::nullopt;
            // A published cut exists only when shared is set, so reading shared->at after the
            // first test is valid.
            if (published && AdminService::publishedWins(fromBackup.has_value(), owner.at, shared->at)) {
                Json subset = Json::object();
                subset["version"] = shared->data.contains("version") ? shared->data["version"] : Json(kVersionWithoutOne);
                subset["teams"] = (*published)["teams"];
                subset["matches"] = (*published)["matches"];
                subset["schedule"] = (*published)["schedule"];
                // An undated publication is chosen only when the backup has no cut of the team.
                // The backup may still carry a time, which then dates the copy.
                const std::optional<DateTime> at = shared->at ? shared->at : owner.at;
                // Sheets are read from their own table rather than from the published document.
                // The order of preference is published sheets, then the backup's, then an empty
                // list; an empty answer counts like a failed one. The lambda is mutable so that it
                // can move its own copy of the cut into the result.
                publishedSheets(shared->onlineId, teamId, [subset, fromBackup, at, done](std::optional<Json> sheets) mutable {
                    if (sheets && !sheets->empty())
                        subset["trainingSheets"] = std::move(*sheets);
                    else if (fromBackup && fromBackup->contains("trainingSheets"))
                        subset["trainingSheets"] = (*fromBackup)["trainingSheets"];
                    else
                        subset["trainingSheets"] = Json::array();
                    done(Fetched{at, std::move(subset)});
                });
                return;
            }
            if (fromBackup) {
                done(Fetched{owner.at, *fromBackup});
                return;
            }
            // Two different situations: a backup that does not contain this team, and no backup at
            // all.
            done(textOnly(owner.data ? texts().acctAdminTeamNotInData() : texts().acctAdminNoSnapshot()));
        });
    });
}

// Installs the fetched cut as the administered copy of the option's team and registers
// it. The copy becomes active when asked, when nothing was active or when it was the
// active one; otherwise `prevActive` stays active.
AdminStatus importGuest(const GuestSquadraOption& option, const Fetched& fetched, bool activate,
                        const std::optional<QString>& prevActive)
{
    // Has to come first: the signature below is computed from the stored copy, and a refused
    // document must leave no new guest record.
    if (const auto problem = ForeignTeamLoader::replaceCopy(fetched.subset, option.teamId)) {
        log(*problem);
        return textOnly(texts().acctErrTeamDataUnavailable());
    }
    {
        // The guard lasts only for this block, so the calls that set the active team are the only
        // ones made under it.
        ReadOnlyMode::TrustedWrites trusted;
        // With A active, refreshing B sets A active again, and refreshing A keeps A. With nothing
        // active, B becomes active even though activation was not asked for.
        if (activate || !prevActive || *prevActive == option.teamId)
            (void)TeamsService::setActive(option.teamId);
        else
            (void)TeamsService::setActive(*prevActive);
    }
    GuestTeam guest;
    guest.teamId = option.teamId;
    guest.ownerId = option.ownerId;
    guest.onlineTeamId = QString();
    guest.ownerName = option.ownerName;
    guest.name = option.name;
    guest.mode = GuestMode::admin;
    // Taken from the installed copy and not from the fetched document, because isGuestModified
    // computes it from the installed copy too. Two different sources could make an untouched copy
    // look edited.
    guest.originalSig = ForeignTeamLoader::localSubsetSignature(option.teamId);
    guest.sharedUpdatedAt = AdminService::timeText(fetched.at);
    guest.viewerOnly = false;
    guest.seeActions = false;
    if (GuestTeamsService::add(guest) != WriteResult::saved)
        return textOnly(texts().acctErrTeamDataUnavailable());
    return CloudDone{};
}

GuestSquadraOption optionOf(const GuestTeam& guest)
{
    return GuestSquadraOption{guest.teamId, guest.name, guest.ownerId, guest.ownerName};
}

// Exactly one of the two continues: next after a positive answer, otherwise done with the refusal.
// The steps passed as next can therefore rely on the check having succeeded.
void requireAdmin(std::function<void(AdminStatus)> done, std::function<void()> next)
{
    ProfileService::isAdmin([done, next](bool admin) {
        if (!admin) {
            done(textOnly(texts().acctAdminNotAllowed()));
            return;
        }
        next();
    });
}

// The later of the owner's backup time and publication time; nothing when neither is
// known or on any error.
void ownerLatest(const QString& ownerId, const QString& teamId, std::function<void(std::optional<DateTime>)> done)
{
    BackendClient* client = cloudaccess::client();
    if (!client) {
        done(std::nullopt);
        return;
    }
    client->from(QStringLiteral("user_backups"))
        .select(QStringLiteral("updated_at"))
        .eq(QStringLiteral("user_id"), ownerId)
        .fetchFirst([ownerId, teamId, done](CloudResult<std::optional<QJsonObject>> r) {
            if (!r.ok()) {
                done(std::nullopt);
                return;
            }
            // An owner without a backup row is not an error here, as the publication alone may
            // still give a time.
            const std::optional<DateTime> backupAt =
                r.value() ? leniently(r.value()->value(QStringLiteral("updated_at"))) : std::nullopt;
            onlineTeamOf(ownerId, teamId, [backupAt, done](std::optional<QString> onlineId) {
                if (!onlineId) {
                    done(backupAt);
                    return;
                }
                TeamService::sharedUpdatedAt(*onlineId, [backupAt, done](std::optional<DateTime> publishedAt) {
                    if (!publishedAt)
                        done(backupAt);
                    else if (!backupAt)
                        done(publishedAt);
                    else
                        done(*publishedAt > *backupAt ? publishedAt : backupAt);
                });
            });
        });
}

QList<GuestSquadraOption> optionsFromOnlineTeams(const QJsonArray& rows, const QString& userId,
                                                 const QMap<QString, QString>& ownerNames, const QString& fallbackName)
{
    QList<GuestSquadraOption> options;
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        const QString ownerId = row.value(QStringLiteral("owner_id")).toString();
        const QString localRef = row.value(QStringLiteral("local_ref")).toString();
        // The user's own teams are left out. So is a team without local_ref, because that id is
        // what a later load searches for in the owner's data.
        if (ownerId == userId || localRef.isEmpty())
            continue;
        const QString name = row.value(QStringLiteral("name")).toString().trimmed();
        options.append(GuestSquadraOption{localRef, name.isEmpty() ? fallbackName : name, ownerId,
                                          ownerNames.contains(ownerId) ? std::optional<QString>(ownerNames.value(ownerId))
                                                                       : std::nullopt});
    }
    sortByName(options);
    return options;
}

// Snapshot rows out of the server's team index: one row per owner, in the order received.
QList<QJsonObject> snapshotRows(const QJsonValue& reply)
{
    // Regroups a flat index into the shape that guestOptionsFromSnapshots reads, one object per
    // owner with a list of teams. The entries (u1, a), (u2, b), (u1, c) become u1 with a and c,
    // then u2 with b. rowOf holds each owner's position in rows, which keeps the order of first
    // appearance.
    QList<QJsonObject> rows;
    QMap<QString, int> rowOf;
    for (const QJsonValue& value : reply.toArray()) {
        const QJsonObject entry = value.toObject();
        const QJsonValue user = entry.value(QStringLiteral("user_id"));
        if (!user.isString())
            continue;
        const QString owner = user.toString();
        if (!rowOf.contains(owner)) {
            rowOf.insert(owner, int(rows.size()));
            rows.append(QJsonObject{{QStringLiteral("user_id"), owner}, {QStringLiteral("teams"), QJsonArray()}});
        }
        QJsonObject team{{QStringLiteral("id"), entry.value(QStringLiteral("team_id"))},
                         {QStringLiteral("teamName"), entry.value(QStringLiteral("team_name"))},
                         {QStringLiteral("label"), entry.value(QStringLiteral("label"))}};
        QJsonObject& row = rows[rowOf.value(owner)];
        // toArray returns a copy, so the extended array has to be inserted into the row again;
        // appending alone would change nothing in it.
        QJsonArray teams = row.value(QStringLiteral("teams")).toArray();
        teams.append(team);
        row.insert(QStringLiteral("teams"), teams);
    }
    return rows;
}

} // namespace

QString AdminService::timeText(const std::optional<DateTime>& at)
{
    // An empty text stands for an unknown time. Known times are written in UTC, so the text does
    // not depend on the device's time zone.
    if (!at || at->isNull())
        return QString();
    return at->toUtc().toIso();
}

bool AdminService::publishedWins(bool hasBackupSubset, const std::optional<DateTime>& backupAt,
                                 const std::optional<DateTime>& publishedAt)
{
    // The order of the tests matters. Without a cut from the backup even an undated publication
    // wins; with one, an undated publication loses. Two dated sources compare strictly, so equal
    // times keep the backup.
    if (!hasBackupSubset)
        return true;
    if (!publishedAt)
        return false;
    return !backupAt || *publishedAt > *backupAt;
}

QList<GuestSquadraOption> AdminService::guestOptionsFromSnapshots(const QList<QJsonObject>& rows, const QString& userId,
                                                                  const QMap<QString, QString>& onlineNames,
                                                                  const QMap<QString, QString>& ownerNames,
                                                                  const QString& fallbackName)
{
    QList<GuestSquadraOption> options;
    QSet<QString> seen;
    for (const QJsonObject& row : rows) {
        const QJsonValue user = row.value(QStringLiteral("user_id"));
        const QJsonValue teams = row.value(QStringLiteral("teams"));
        if (!user.isString() || user.toString() == userId || !teams.isArray())
            continue;
        const QString ownerId = user.toString();
        for (const QJsonValue& value : teams.toArray()) {
            if (!value.isObject())
                continue;
            const QJsonObject team = value.toObject();
            const QJsonValue id = team.value(QStringLiteral("id"));
            if (!id.isString() || id.toString().isEmpty())
                continue;
            // Owner and team id together identify a team, as two owners could hold the same id.
            // The key has to be built exactly like the one for onlineNames in
            // availableGuestSquadre, or the online names would not be found.
            const QString key = ownerId + u'|' + id.toString();
            if (seen.contains(key))
                continue;
            seen.insert(key);
            // The name is the first non-empty one of online name, team name, label and fallback,
            // so an option is not left blank as long as the fallback has text.
            QString name = onlineNames.value(key);
            if (name.isEmpty())
                name = team.value(QStringLiteral("teamName")).toString().trimmed();
            if (name.isEmpty())
                name = team.value(QStringLiteral("label")).toString().trimmed();
            if (name.isEmpty())
                name = fallbackName;
            options.append(GuestSquadraOption{id.toString(), name, ownerId,
                                              ownerNames.contains(ownerId) ? std::optional<QString>(ownerNames.value(ownerId))
                                                                           : std::nullopt});
        }
    }
    sortByName(options);
    return options;
}

void AdminService::allProfiles(AdminCallback<QList<Profile>> done)
{
    BackendClient* client = cloudaccess::client();
    if (!client) {
        done(QList<Profile>{});
        return;
    }
    client->from(QStringLiteral("profiles")).fetch([done](CloudResult<QJsonArray> r) {
        if (!r.ok()) {
            done(fromCloud(r.error()));
            return;
        }
        QList<Profile> profiles;
        for (const QJsonValue& row : r.value()) {
            // Rows that are not objects are skipped, and the rest of the list is still delivered.
            if (row.isObject())
                profiles.append(Profile::fromMap(row.toObject()));
        }
        done(profiles);
    });
}

// Runs three reads in sequence: profiles for the owners' names, online teams for the current team
// names, then the index of teams in the backups. A failed profile read ends the chain with its
// error; a failure in either later read switches to the list made from the online teams alone.
void AdminService::availableGuestSquadre(AdminCallback<QList<GuestSquadraOption>> done)
{
    const std::optional<QString> user = cloudaccess::userId();
    if (!cloudaccess::client() || !user) {
        done(QList<GuestSquadraOption>{});
        return;
    }
    const QString userId = *user;
    const QString fallbackName = texts().acctAdminUnnamedTeam();
    allProfiles([userId, fallbackName, done](AdminResult<QList<Profile>> profiles) {
        if (!profiles.ok()) {
            done(profiles.error());
            return;
        }
        QMap<QString, QString> ownerNames;
        for (const Profile& profile : profiles.value()) {
            const QString name = profile.displayName();
            // Profiles without a display name are left out, so their teams get no owner name
            // instead of an empty one.
            if (!name.isEmpty())
                ownerNames.insert(profile.id, name);
        }
        // The list from the online teams alone, when the backups' index cannot be read.
        auto fallback = [userId, ownerNames, fallbackName, done] {
            BackendClient* client = cloudaccess::client();
            if (!client) {
                done(textOnly(texts().acctErrBackendUnavailable()));
                return;
            }
            client->from(QStringLiteral("teams"))
                .select(QStringLiteral("id, owner_id, name, local_ref"))
                .fetch([userId, ownerNames, fallbackName, done](CloudResult<QJsonArray> r) {
                    if (!r.ok()) {
                        done(fromCloud(r.error()));
                        return;
                    }
                    done(optionsFromOnlineTeams(r.value(), userId, ownerNames, fallbackName));
                });
        };
        BackendClient* client = cloudaccess::client();
        if (!client) {
            done(QList<GuestSquadraOption>{});
            return;
        }
        client->from(QStringLiteral("teams"))
            .select(QStringLiteral("id, owner_id, name, local_ref"))
            .fetch([userId, ownerNames, fallbackName, fallback, done](CloudResult<QJsonArray> teams) {
                if (!teams.ok()) {
                    log(QStringLiteral("squadre online non lette: ") + teams.error().message);
                    // The fallback asks for the same table again, which makes it a second attempt
                    // here. Only if that fails too does the caller receive the error.
                    fallback();
                    return;
                }
                QMap<QString, QString> onlineNames;
                for (const QJsonValue& value : teams.value()) {
                    const QJsonObject row = value.toObject();
                    const QString localRef = row.value(QStringLiteral("local_ref")).toString();
                    const QString name = row.value(QStringLiteral("name")).toString().trimmed();
                    // A team without a name is not entered, so that the lookup comes back empty
                    // and the names from the backup get their turn.
                    if (!localRef.isEmpty() && !name.isEmpty())
                        onlineNames.insert(row.value(QStringLiteral("owner_id")).toString() + u'|' + localRef, name);
                }
                BackendClient* again = cloudaccess::client();
                if (!again) {
                    done(QList<GuestSquadraOption>{});
                    return;
                }
                // The server names the backups' teams; the backups themselves (contacts,
                // certificates) never travel for a list.
                again->rpc(QStringLiteral("admin_backup_teams"), QJsonObject{},
                           [userId, ownerNames, onlineNames, fallbackName, fallback, done](CloudResult<QJsonValue> r) {
                               if (!r.ok()) {
                                   log(QStringLiteral("elenco dei backup non letto: ") + r.error().message);
                                   fallback();
                                   return;
                               }
                               done(guestOptionsFromSnapshots(snapshotRows(r.value()), userId, onlineNames, ownerNames,
                                                              fallbackName));
                           });
            });
    });
}

void AdminService::loadGuestSquadra(const GuestSquadraOption& option, AdminCallback<CloudDone> done)
{
    requireAdmin(done, [option, done] {
        fetchSubset(option.ownerId, option.teamId, [option, done](AdminResult<Fetched> fetched) {
            if (!fetched.ok()) {
                done(fetched.error());
                return;
            }
            // A team on the device without a guest record is the user's own and must not be
            // replaced; one with a record is a copy that may be loaded again. The test follows the
            // download, so it sees the state right before the import.
            if (isLocalTeam(option.teamId) && !GuestTeamsService::get(option.teamId)) {
                done(textOnly(texts().acctErrTeamAlreadyOnDevice()));
                return;
            }
            done(importGuest(option, fetched.value(), true, TeamsService::activeId()));
        });
    });
}

void AdminService::refreshGuest(const GuestTeam& guest, AdminCallback<CloudDone> done)
{
    fetchSubset(guest.ownerId, guest.teamId, [guest, done](AdminResult<Fetched> fetched) {
        if (!fetched.ok()) {
            done(fetched.error());
            return;
        }
        // The copy may have gone meanwhile; a team of the user's own is never replaced.
        const std::optional<GuestTeam> current = GuestTeamsService::get(guest.teamId);
        // Unlike loadGuestSquadra, a refresh requires the guest record to exist already: importing
        // after it was removed would bring the copy back.
        if (!current || current->mode != GuestMode::admin) {
            done(textOnly(texts().acctAdminGuestNotFound()));
            return;
        }
        const AdminStatus imported = importGuest(optionOf(guest), fetched.value(), false, TeamsService::activeId());
        // Raised whatever the outcome, because importGuest can still fail at its last step, when
        // the team's data has already been replaced.
        DataEpoch::bump();
        done(imported);
    });
}

void AdminService::isGuestStale(const GuestTeam& guest, std::function<void(bool)> done)
{
    // An edited copy is reported as not outdated: a refresh would replace it and lose the edits.
    // This test needs no server, so it comes before the requests.
    if (guest.mode != GuestMode::admin || guest.ownerId.isEmpty() || isGuestModified(guest.teamId)) {
        done(false);
        return;
    }
    const QString recorded = guest.sharedUpdatedAt;
    ownerLatest(guest.ownerId, guest.teamId, [recorded, done](std::optional<DateTime> latest) {
        if (!latest) {
            done(false);
            return;
        }
        const std::optional<DateTime> mine = leniently(QJsonValue(recorded));
        // A copy without a readable recorded time counts as outdated as soon as the owner's time
        // is known. Equal times do not: recorded 10:00 and latest 10:00 give false.
        done(!mine || *latest > *mine);
    });
}

bool AdminService::isGuestModified(const QString& teamId)
{
    const std::optional<GuestTeam> guest = GuestTeamsService::get(teamId);
    if (!guest)
        return false;
    // Edits are not tracked as they happen. The signature is computed anew at each call and
    // compared with the one recorded at the last import or upload; a team without a guest record
    // counts as unmodified.
    return ForeignTeamLoader::localSubsetSignature(teamId) != guest->originalSig;
}

void AdminService::discardGuestChanges(const QString& teamId, AdminCallback<CloudDone> done)
{
    requireAdmin(done, [teamId, done] {
        const std::optional<GuestTeam> guest = GuestTeamsService::get(teamId);
        if (!guest || guest->mode != GuestMode::admin) {
            // With no administered copy there is nothing to discard, so the call ends as a
            // success.
            done(CloudDone{});
            return;
        }
        fetchSubset(guest->ownerId, teamId, [option = optionOf(*guest), done](AdminResult<Fetched> fetched) {
            if (!fetched.ok()) {
                done(fetched.error());
                return;
            }
            // The record was there before the download but may have been removed during it;
            // importing now would bring back a copy the user no longer has.
            if (!GuestTeamsService::get(option.teamId)) {
                done(textOnly(texts().acctAdminGuestNotFound()));
                return;
            }
            done(importGuest(option, fetched.value(), true, TeamsService::activeId()));
        });
    });
}

void AdminService::pushGuestChanges(const QString& teamId, AdminCallback<CloudDone> done)
{
    requireAdmin(done, [teamId, done] {
        const std::optional<GuestTeam> guest = GuestTeamsService::get(teamId);
        if (!cloudaccess::client() || !guest || guest->mode != GuestMode::admin) {
            done(textOnly(texts().acctAdminGuestNotFound()));
            return;
        }
        // The backup is read anew for each upload. Merging into an older reading would write back
        // other teams' data as it was then.
        ownerBackup(guest->ownerId, [record = *guest, teamId, done](AdminResult<OwnerBackup> backup) {
            if (!backup.ok()) {
                done(backup.error());
                return;
            }
            // There has to be an existing object to merge into. Otherwise mergedDocument would
            // start from an empty one, and the upload would hold this team alone.
            if (!backup.value().data || !backup.value().data->is_object()) {
                done(textOnly(texts().acctAdminNoSnapshotPush()));
                return;
            }
            // What is uploaded is the copy as it is now; edits made while the upload
            // runs keep the copy modified.
            const Json local = ForeignTeamLoader::localSubset(teamId);
            // Computed right after the cut, with no asynchronous step between them, so signature
            // and uploaded content describe the same state.
            const QString uploadedSig = ForeignTeamLoader::localSubsetSignature(teamId);
            const Json document = mergedDocument(*backup.value().data, teamId, local);
            // The same text is sent to the server and later recorded in the guest record, so the
            // copy's recorded age is the time of its own upload.
            const QString at = timeText(Clock::nowUtc());
            const QJsonObject parameters{{QStringLiteral("p_user"), record.ownerId},
                                         {QStringLiteral("p_data"), toQJson(document)},
                                         {QStringLiteral("p_updated_at"), at},
                                         {QStringLiteral("p_expected_updated_at"), backup.value().rawAt}};
            // Like his own backup, the server takes it only from the sign-in that holds his account.
            SessionService::whenClaimed([record, uploadedSig, at, parameters, done] {
                // The merge is already done, but waiting for the claimed session can take a while,
                // so the client is fetched only when the request is about to be sent.
                BackendClient* client = cloudaccess::client();
                if (!client) {
                    done(textOnly(texts().acctAdminGuestNotFound()));
                    return;
                }
                client->rpc(QStringLiteral("admin_update_backup"), parameters,
                    [record, uploadedSig, at, done](CloudResult<QJsonValue> r) {
                        if (!r.ok()) {
                            // The tests go from the outside in. A transport failure keeps its own
                            // message, a taken-over session and a missing backup get theirs, and
                            // whatever remains is shown with the server's text inside a general
                            // message.
                            const CloudError& error = r.error();
                            // A backup that changed since it was read refuses the
                            // upload with the server's word for it; trying again
                            // merges the copy into the newer backup.
                            if (error.isTransport()) {
                                done(fromCloud(error));
                            } else if (auto takenOver = SessionService::takenOverAnswer(error)) {
                                done(AdminException{*takenOver, error});
                            } else if (error.message.startsWith(QStringLiteral("NO_SNAPSHOT"))) {
                                done(AdminException{texts().acctAdminNoSnapshotPush(), error});
                            } else {
                                done(AdminException{texts().acctAdminUploadFailed(error.message), error});
                            }
                            return;
                        }
                        GuestTeam uploaded = record;
                        uploaded.onlineTeamId = QString();
                        uploaded.mode = GuestMode::admin;
                        // The signature of what was uploaded, not of the copy as it is now: an
                        // edit made since then gives a different signature, and the copy still
                        // counts as modified.
                        uploaded.originalSig = uploadedSig;
                        uploaded.sharedUpdatedAt = at;
                        // The server has already accepted the data, so a failure to update the
                        // local record is only logged and the upload still reports success. The
                        // old signature stays, and the copy goes on looking edited.
                        if (GuestTeamsService::add(uploaded) != WriteResult::saved)
                            log(QStringLiteral("caricato, ma la copia resta segnata come modificata"));
                        done(CloudDone{});
                    });
            });
        });
    });
}

Json AdminService::mergeTeam(const Json& ownerTeam, const Json& localTeam)
{
    // This first step takes players and staff whole from the local team, without the owner's extra
    // keys; the two merges below rebuild the lists with them. A list that the local team lacks has
    // been erased here and stays cleared.
    Json merged = overlay(ownerTeam, localTeam, teamKeys());
    // Ensures that value() below is called on an object, also when the owner's entry is of another
    // type.
    const Json owner = ownerTeam.is_object() ? ownerTeam : Json::object();
    if (localTeam.contains("players"))
        merged["players"] = mergeById(owner.value("players", Json::array()), localTeam["players"], playerKeys());
    if (localTeam.contains("staff"))
        merged["staff"] = mergeById(owner.value("staff", Json::array()), localTeam["staff"], staffKeys());
    return merged;
}

// Replaces one team and its items in the owner's document and leaves other teams and other
// top-level keys as they were. With the owner's matches m1 of team A and m2 of team B, and m3 in
// the local cut of A, the result holds m2 and m3: an item deleted locally also goes from the
// document.
Json AdminService::mergedDocument(const Json& ownerDocument, const QString& teamId, const Json& localSubset)
{
    const std::string id = teamId.toStdString();
    Json document = ownerDocument.is_object() ? ownerDocument : Json::object();
    Json ownerEntry = Json::object();
    const bool teamsIsList = document.contains("teams") && document["teams"].is_array();
    if (teamsIsList) {
        for (const Json& team : document["teams"]) {
            if (hasIdText(team, id, "id")) {
                ownerEntry = team;
                break;
            }
        }
    }
    // If the local cut holds no team object, the owner's entry is kept unchanged. Otherwise its
    // first team object is merged over that entry.
    Json entry = ownerEntry;
    if (localSubset.contains("teams") && localSubset["teams"].is_array()) {
        for (const Json& team : localSubset["teams"]) {
            if (team.is_object()) {
                entry = mergeTeam(ownerEntry, team);
                break;
            }
        }
    }
    Json teams = Json::array();
    if (teamsIsList) {
        for (const Json& team : document["teams"]) {
            // Drops every entry with this id, so duplicates in the owner's list end up as the
            // single merged entry, which goes to the end.
            if (!hasIdText(team, id, "id"))
                teams.push_back(team);
        }
    }
    // Empty when neither side knows the team; adding it would leave a nameless entry in the list.
    if (!entry.empty())
        teams.push_back(entry);
    document["teams"] = std::move(teams);
    // Each of the three lists is rebuilt even if the document lacks it, so the result has all of
    // them, possibly empty.
    for (const char* key : {"matches", "schedule", "trainingSheets"}) {
        Json items = Json::array();
        if (document.contains(key) && document[key].is_array()) {
            for (const Json& item : document[key]) {
                if (!hasIdText(item, id, "teamId"))
                    items.push_back(item);
            }
        }
        // Local items are appended without looking at their team, so the cut passed in must
        // contain only items of this one. They follow the items of the other teams.
        if (localSubset.contains(key) && localSubset[key].is_array()) {
            for (const Json& item : localSubset[key])
                items.push_back(item);
        }
        document[key] = std::move(items);
    }
    return document;
}
