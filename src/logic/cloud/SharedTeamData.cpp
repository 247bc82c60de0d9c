// The published data of shared teams: publishing, downloading and the follower copies.
#include "logic/cloud/SharedTeamService.h"

#include "core/Clock.h"
#include "l10n/AppLocale.h"
#include "logic/cloud/CloudAccess.h"
#include "logic/cloud/ForeignTeamLoader.h"
#include "logic/cloud/QuotaRefusal.h"
#include "logic/cloud/SessionService.h"
#include "logic/notifications/NotificationService.h"
#include "logic/persistence/DataEpoch.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/TeamsService.h"
#include "models/TeamProfile.h"
#include "platform/ConsoleLog.h"
#include "platform/cloud/BackendClient.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

const AppLocalizations& texts()
{
    return AppLocale::texts();
}

// For failures decided on this device, with no client error behind them.
TeamException textOnly(const QString& message)
{
    return TeamException{message, std::nullopt};
}

void log(const QString& line)
{
    ConsoleLog::write(QStringLiteral("Squadre condivise: ") + line);
}

bool isLocalTeam(const QString& teamId)
{
    // Asks TeamsService anew on each call, which lets callers repeat the check after a wait on the
    // network.
    const QList<TeamProfile> teams = TeamsService::loadAll();
    return std::any_of(teams.begin(), teams.end(), [&](const TeamProfile& t) { return t.id == teamId; });
}

// A team of this device that belongs to the user (not a guest copy).
bool isOwnLocalTeam(const QString& teamId)
{
    // A team in the local list with a guest entry is a followed copy and may be replaced; without
    // that entry it is the user's own, and the callers stop before touching it.
    return isLocalTeam(teamId) && !GuestTeamsService::get(teamId).has_value();
}

QJsonObject toQJson(const Json& value)
{
    // The two JSON types are bridged through text. Qt gives an empty object when the root is not
    // an object, so `value` has to be one for its content to arrive.
    return QJsonDocument::fromJson(json::dump(value).toUtf8()).object();
}

// What was downloaded, read back within the limits for documents from outside.
std::optional<Json> fromQJson(const QJsonObject& value)
{
    try {
        JsonLimits limits;
        limits.maxBytes = TeamService::kMaxSharedBytes;
        limits.maxDepth = TeamService::kMaxSharedDepth;
        // The document is written out again as compact UTF-8, and it is that text the size and
        // depth limits are applied to. Breaking a limit or the format ends in the catch below, so
        // callers see a missing document and no exception.
        return json::parseLimited(QJsonDocument(value).toJson(QJsonDocument::Compact), limits);
    } catch (const JsonFormatError& error) {
        log(QStringLiteral("documento scartato: ") + QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

// Replaces the local copy of the downloaded team with the download; only the downloaded
// team and its own items are ever taken. Nothing when it worked, else why not.
std::optional<QString> installCopy(const SharedDownload& download)
{
    // A download without a usable subset and a replacement that failed give the user the same
    // text; the detail of the second goes to the log alone.
    const std::optional<Json> subset = ForeignTeamLoader::subsetFor(download.payload, download.teamId);
    if (!subset)
        return texts().acctErrTeamDataUnavailable();
    if (const auto problem = ForeignTeamLoader::replaceCopy(*subset, download.teamId)) {
        log(*problem);
        return texts().acctErrTeamDataUnavailable();
    }
    return std::nullopt;
}

// Why a download failed, as the user reads it. A blocked member, one without the
// permission to see the data and one no longer in the team all get the data refused.
TeamException downloadRefusal(const CloudError& error)
{
    // The last field, `dataRefused`, tells refreshFollowedSquadra() to remove the copy from the
    // device. It is set here just for the two answers that deny access, so that a time-out does
    // not cost the user a copy that is still allowed.
    if (error.kind == CloudError::Kind::server) {
        if (error.message.contains(QLatin1String("BLOCKED")))
            return TeamException{texts().acctErrBlocked(), error, true};
        if (error.message.contains(QLatin1String("NOT_ALLOWED")))
            return TeamException{texts().acctAthleteSoon(), error, true};
    }
    return TeamException::of(error);
}

// Nothing of a download is kept unless the server's answers say the user sees the
// data: without "see data" a follower gets only the bare team, which must not pass
// for an empty roster.
std::optional<TeamException> accessRefusal(const TeamAccess& access)
{
    // Unknown access is not a refusal: the operation fails, but `dataRefused` is not set and an
    // existing copy stays. A known answer without `seesData` sets it, and a refresh then removes
    // the copy.
    if (!access.known)
        return textOnly(texts().acctErrTeamDataUnavailable());
    if (!access.seesData)
        return TeamException{texts().acctAthleteSoon(), std::nullopt, true};
    return std::nullopt;
}

// Why a publication was refused, in the user's language: the server's own message is
// English and written for developers. A lost connection keeps its message, which the
// screens replace with their own.
QString publishRefusal(const CloudError& error)
{
    if (error.isTransport())
        return error.message;
    // Asked before the general texts, because a match also turns this device read-only, and its
    // answer tells the user about the other device.
    if (auto takenOver = SessionService::takenOverAnswer(error))
        return *takenOver;
    // A quota refusal that names none of these three goes on to the tests below and, if none fits,
    // ends in the general text.
    if (isQuotaRefusal(error, {QLatin1String("shared_document_bytes"), QLatin1String("shared_bytes"), QLatin1String("shared_sheets")}))
        return texts().acctErrPublishTooLarge();
    if (error.message.contains(QLatin1String("NOT_FOUND")))
        return texts().acctErrCoachNotPublished();
    // A write can be refused by a procedure, which says NOT_ALLOWED, or by the database's own row
    // rules, which say "row-level security"; both mean the same to the user.
    if (error.message.contains(QLatin1String("NOT_ALLOWED")) || error.message.contains(QLatin1String("row-level security")))
        return texts().acctAdminNotAllowed();
    return texts().acctSomethingWentWrong();
}

// Sends a write of the team's published row only from the sign-in that holds the
// account: a device that lost it would put older data back for every follower.
void whenHolding(TeamCallback<CloudDone> done, std::function<void(BackendClient&)> send)
{
    // Checked before waiting for a claim, so that a missing client or a lost account is answered
    // at once, without starting a claim that would take the account back from the other device.
    if (!cloudaccess::client()) {
        done(textOnly(texts().acctErrBackendUnavailable()));
        return;
    }
    if (!SessionService::isActive()) {
        done(textOnly(SessionService::takenOverText()));
        return;
    }
    SessionService::whenClaimed([done = std::move(done), send = std::move(send)] {
        // The client is fetched again, because the claim may have taken a while and the one
        // checked above may no longer be available. `done` is answered here on failure; otherwise
        // `send` takes over that duty.
        BackendClient* client = cloudaccess::client();
        if (!client) {
            done(textOnly(texts().acctErrBackendUnavailable()));
            return;
        }
        send(*client);
    });
}

// What the user may no longer see does not stay on the device either.
void dropRefusedCopy(const GuestTeam& guest)
{
    // When the removal could not be saved, the rest is skipped: the data has not changed, so there
    // is nothing to announce and no notification to plan again.
    if (ForeignTeamLoader::removeCopy(guest.teamId) != WriteResult::saved)
        return;
    log(QStringLiteral("copia rimossa: i dati della squadra non sono piu' concessi"));
    DataEpoch::bump();
    NotificationService::rescheduleAllDebounced();
}

} // namespace

std::optional<QJsonObject> TeamService::firstRowOrNull(const QJsonValue& reply)
{
    // A procedure may answer with a list of rows or with a bare object. So [{"a":1}, {"a":2}]
    // gives the first row, {"a":1} gives itself, and an empty list, a list that starts with a
    // non-object, a null or a plain value gives nothing.
    if (reply.isArray()) {
        const QJsonArray rows = reply.toArray();
        if (!rows.isEmpty() && rows.first().isObject())
            return rows.first().toObject();
        return std::nullopt;
    }
    if (reply.isObject())
        return reply.toObject();
    return std::nullopt;
}

void TeamService::pushSharedData(const QString& onlineTeamId, const Json& payload, TeamCallback<CloudDone> done, bool notify)
{
    // The payload is converted before any wait, so what goes out is the content at the time of the
    // call; the times are added when the row is sent.
    QJsonObject row{{QStringLiteral("team_id"), onlineTeamId}, {QStringLiteral("data"), toQJson(payload)}};
    whenHolding(done, [row, notify, done](BackendClient& client) mutable {
        const QString now = Clock::nowUtc().toIso();
        // Taken after the claim was answered, so the time is that of the write and not of the
        // request. Followers compare it with the time kept in their copy to see whether that copy
        // is stale.
        row.insert(QStringLiteral("updated_at"), now);
        // Without `notify` the column is left out of the row altogether, rather than sent as null.
        if (notify)
            row.insert(QStringLiteral("notify_at"), now);
        client.from(QStringLiteral("team_shared_data")).upsert({row}, QStringLiteral("team_id"), [done](CloudResult<QJsonArray> r) {
            if (!r.ok()) {
                // The original error travels next to the text, so that the caller can still tell a
                // lost connection from a refusal.
                done(TeamException{publishRefusal(r.error()), r.error()});
                return;
            }
            done(CloudDone{});
        });
    });
}

void TeamService::republishSharedData(const QString& onlineTeamId, TeamCallback<CloudDone> done)
{
    // No document travels here: the server's procedure gets just the team's id. The write still
    // goes through whenHolding(), like a full publication.
    whenHolding(done, [onlineTeamId, done](BackendClient& client) {
        client.rpc(QStringLiteral("republish_shared_data"), QJsonObject{{QStringLiteral("p_team"), onlineTeamId}},
                   [done](CloudResult<QJsonValue> r) {
                       if (!r.ok()) {
                           done(TeamException{publishRefusal(r.error()), r.error()});
                           return;
                       }
                       done(CloudDone{});
                   });
    });
}

void TeamService::downloadShared(const QString& onlineTeamId, TeamCallback<SharedDownload> done)
{
    BackendClient* client = cloudaccess::client();
    if (!client) {
        done(textOnly(texts().acctErrBackendUnavailable()));
        return;
    }
    client->rpc(QStringLiteral("get_shared_data"), QJsonObject{{QStringLiteral("p_team"), onlineTeamId}},
                [onlineTeamId, done](CloudResult<QJsonValue> r) {
                    if (!r.ok()) {
                        done(downloadRefusal(r.error()));
                        return;
                    }
                    const std::optional<QJsonObject> row = firstRowOrNull(r.value());
                    // A missing row gives a null value, so one test covers no row, no `data` and
                    // `data` of another type; all three read as not published.
                    const QJsonValue data = row ? row->value(QStringLiteral("data")) : QJsonValue();
                    if (!data.isObject()) {
                        done(textOnly(texts().acctErrCoachNotPublished()));
                        return;
                    }
                    const std::optional<Json> document = fromQJson(data.toObject());
                    if (!document) {
                        done(textOnly(texts().acctErrTeamDataUnavailable()));
                        return;
                    }
                    // Entries that are not objects are dropped here, so the code below may look up
                    // keys in the first team without checking its type.
                    Json teams = Json::array();
                    if (document->contains("teams") && (*document)["teams"].is_array()) {
                        for (const Json& team : (*document)["teams"]) {
                            if (team.is_object())
                                teams.push_back(team);
                        }
                    }
                    std::optional<QString> firstId;
                    // The first team names the download. With [3, {"id":"a"}] the 3 is already
                    // gone and the id is "a"; a first team without a text id fails the download,
                    // even if a later team has one.
                    if (!teams.empty() && teams.front().contains("id") && teams.front()["id"].is_string())
                        firstId = QString::fromStdString(teams.front()["id"].get<std::string>());
                    if (!firstId || firstId->isEmpty()) {
                        done(textOnly(texts().acctErrTeamDataUnavailable()));
                        return;
                    }
                    SharedDownload download;
                    download.teamId = *firstId;
                    // `row` is certainly set at this point: `data` could not have been an object
                    // without it.
                    const QJsonValue updated = row->value(QStringLiteral("updated_at"));
                    download.updatedAt = updated.isString() ? updated.toString() : QString();
                    download.payload = Json::object();
                    // The payload is built anew from known keys, so other content of the document
                    // does not get further. A document without a version is passed on as version
                    // 7.
                    download.payload["version"] = document->contains("version") ? (*document)["version"] : Json(7);
                    download.payload["teams"] = std::move(teams);
                    for (const char* key : {"matches", "schedule"}) {
                        // An absent key or one of another type becomes an empty list, so readers
                        // of the payload find both keys as arrays.
                        download.payload[key] = document->contains(key) && (*document)[key].is_array() ? (*document)[key]
                                                                                                     : Json::array();
                    }
                    // Fetched again, because the client checked at the start may be gone by the
                    // time the first answer arrives.
                    BackendClient* again = cloudaccess::client();
                    if (!again) {
                        done(textOnly(texts().acctErrBackendUnavailable()));
                        return;
                    }
                    // The training sheets are rows of their own, not part of the published
                    // document, and `position` gives their order in the list.
                    again->from(QStringLiteral("team_sheets"))
                        .select(QStringLiteral("data"))
                        .eq(QStringLiteral("team_id"), onlineTeamId)
                        .order(QStringLiteral("position"))
                        .fetch([download, done](CloudResult<QJsonArray> sheets) mutable {
                            // A failed read of the sheets fails the whole download; otherwise a
                            // copy would be replaced by one that seems to have no sheets.
                            if (!sheets.ok()) {
                                done(TeamException{sheets.error().message, sheets.error()});
                                return;
                            }
                            Json list = Json::array();
                            for (const QJsonValue& sheet : sheets.value()) {
                                const QJsonValue data = sheet.toObject().value(QStringLiteral("data"));
                                if (!data.isObject())
                                    continue;
                                // One sheet that breaks the limits is left out and logged, and the
                                // others are still taken. Each sheet is measured on its own.
                                if (auto parsed = fromQJson(data.toObject()))
                                    list.push_back(std::move(*parsed));
                            }
                            download.payload["trainingSheets"] = std::move(list);
                            done(download);
                        });
                });
}

void TeamService::loadFollowedSquadra(const MyTeam& myTeam, TeamCallback<CloudDone> done)
{
    downloadShared(myTeam.team.id, [myTeam, done](TeamResult<SharedDownload> got) {
        if (!got.ok()) {
            done(got.error());
            return;
        }
        const SharedDownload download = got.value();
        // Checked before asking for access, which spares a request when the user's own team
        // carries the published id. Installing the copy would replace that team.
        if (isOwnLocalTeam(download.teamId)) {
            done(textOnly(texts().acctErrTeamAlreadyOnDevice()));
            return;
        }
        myAccess(myTeam.team.id, [myTeam, download, done](TeamAccess access) {
            // The download alone is not enough: nothing is written to the device until the access
            // answer has passed this test.
            if (const auto refused = accessRefusal(access)) {
                done(*refused);
                return;
            }
            const bool seeActions = access.seeActions;
            // The user may have made a team with that id meanwhile.
            if (isOwnLocalTeam(download.teamId)) {
                done(textOnly(texts().acctErrTeamAlreadyOnDevice()));
                return;
            }
            if (const auto problem = installCopy(download)) {
                done(textOnly(*problem));
                return;
            }
            GuestTeam guest;
            guest.teamId = download.teamId;
            guest.ownerId = myTeam.team.ownerId;
            guest.onlineTeamId = myTeam.team.id;
            guest.name = myTeam.team.name;
            guest.mode = GuestMode::follower;
            // Computed from the data on the device, so it has to come after installCopy(); earlier
            // it would describe the previous content or none.
            guest.originalSig = ForeignTeamLoader::localSubsetSignature(download.teamId);
            guest.sharedUpdatedAt = download.updatedAt;
            // Someone whose status in the team is "follower" is marked as a viewer; any other
            // status leaves the mark off.
            guest.viewerOnly = myTeam.status == QStringLiteral("follower");
            guest.seeActions = seeActions;
            {
                // The guard lasts for this block alone, so that just the choice of the active team
                // is written under it.
                ReadOnlyMode::TrustedWrites trusted;
                (void)TeamsService::setActive(download.teamId);
            }
            // This entry is what sets the copy apart from the user's own teams in
            // isOwnLocalTeam(), and what later refreshes start from.
            if (GuestTeamsService::add(guest) != WriteResult::saved) {
                done(textOnly(texts().acctErrTeamDataUnavailable()));
                return;
            }
            NotificationService::rescheduleAllDebounced();
            done(CloudDone{});
        });
    });
}

void TeamService::refreshFollowedSquadra(const GuestTeam& guest, TeamCallback<CloudDone> done, bool activate)
{
    // A refresh needs the published team's id and a copy in follower mode; anything else is
    // refused before a request is made.
    if (guest.mode != GuestMode::follower || guest.onlineTeamId.isEmpty()) {
        done(textOnly(texts().acctErrTeamDataUnavailable()));
        return;
    }
    downloadShared(guest.onlineTeamId, [guest, done, activate](TeamResult<SharedDownload> got) {
        if (!got.ok()) {
            // A marked refusal takes the copy off the device, while an unmarked error leaves it in
            // place. The caller gets the error either way.
            if (got.error().dataRefused)
                dropRefusedCopy(guest);
            done(got.error());
            return;
        }
        const SharedDownload download = got.value();
        // A refresh touches this copy and nothing else.
        if (download.teamId != guest.teamId) {
            // Installing a publication that now names another team would write a second team under
            // this guest's entry, so the existing copy is kept as it is.
            log(QStringLiteral("aggiornamento rifiutato: la pubblicazione riguarda un'altra squadra"));
            done(textOnly(texts().acctErrTeamDataUnavailable()));
            return;
        }
        myAccess(guest.onlineTeamId, [guest, download, done, activate](TeamAccess access) {
            if (const auto refused = accessRefusal(access)) {
                if (refused->dataRefused)
                    dropRefusedCopy(guest);
                done(*refused);
                return;
            }
            const bool seeActions = access.seeActions;
            // If the guest entry was removed while the requests ran, the local team now counts as
            // the user's own and must not be overwritten.
            if (isOwnLocalTeam(guest.teamId)) {
                done(textOnly(texts().acctErrTeamAlreadyOnDevice()));
                return;
            }
            // Read before the copy is replaced, so that the user's choice can be put back
            // afterwards.
            const std::optional<QString> activeBefore = TeamsService::activeId();
            if (const auto problem = installCopy(download)) {
                done(textOnly(*problem));
                return;
            }
            {
                ReadOnlyMode::TrustedWrites trusted;
                // Example: with team B active, a refresh of A puts B back, unless `activate` asks
                // for A. With no team active before, or with A itself active, A is chosen.
                if (activate || !activeBefore || *activeBefore == guest.teamId)
                    (void)TeamsService::setActive(download.teamId);
                else
                    (void)TeamsService::setActive(*activeBefore);
            }
            // Starts from the existing entry, so that the owner, the name and the viewer mark
            // carry over; the fields set below are the ones a refresh renews.
            GuestTeam refreshed = guest;
            refreshed.teamId = download.teamId;
            refreshed.mode = GuestMode::follower;
            refreshed.originalSig = ForeignTeamLoader::localSubsetSignature(download.teamId);
            refreshed.sharedUpdatedAt = download.updatedAt;
            refreshed.seeActions = seeActions;
            if (GuestTeamsService::add(refreshed) != WriteResult::saved) {
                done(textOnly(texts().acctErrTeamDataUnavailable()));
                return;
            }
            // Moved once the copy, the active team and the guest entry are stored, so that whoever
            // reacts to the new epoch reads a complete state.
            DataEpoch::bump();
            NotificationService::rescheduleAllDebounced();
            done(CloudDone{});
        });
    });
}

namespace {

// The publication's row as the caller may read it: its time, or none (nothing published, or
// not for this caller to see); a failure when it could not be read.
void readPublicationRow(const QString& onlineTeamId, std::function<void(CloudResult<std::optional<QJsonObject>>)> done)
{
    BackendClient* client = cloudaccess::client();
    if (!client) {
        // A missing client is reported as a failure and not as an absent row, because
        // isFollowedStale() takes an absent row for a stale copy.
        done(CloudError::offline());
        return;
    }
    client->from(QStringLiteral("team_shared_data"))
        .select(QStringLiteral("updated_at"))
        .eq(QStringLiteral("team_id"), onlineTeamId)
        .fetchFirst(std::move(done));
}

std::optional<DateTime> publicationTimeOf(const QJsonObject& row)
{
    const QJsonValue value = row.value(QStringLiteral("updated_at"));
    // A null, a number or a missing column gives no time, just like a text that cannot be parsed.
    return value.isString() ? DateTime::parse(value.toString()) : std::nullopt;
}

} // namespace

void TeamService::sharedUpdatedAt(const QString& onlineTeamId, std::function<void(std::optional<DateTime>)> done)
{
    readPublicationRow(onlineTeamId, [done](CloudResult<std::optional<QJsonObject>> r) {
        // A failed read, no row and an unreadable time all become nothing here; a caller that has
        // to tell them apart needs the row itself, as isFollowedStale() does.
        done(r.ok() && r.value() ? publicationTimeOf(*r.value()) : std::nullopt);
    });
}

void TeamService::isFollowedStale(const GuestTeam& guest, std::function<void(bool)> done)
{
    // Entries that refreshFollowedSquadra() would refuse are never reported as stale, so no
    // refresh is asked for in vain.
    if (guest.mode != GuestMode::follower || guest.onlineTeamId.isEmpty()) {
        done(false);
        return;
    }
    const QString own = guest.sharedUpdatedAt;
    // A copy exists only of a published team, whose time every member reads: a time that is
    // no longer there to read means the membership ended (stopped following with an answer
    // that never arrived, removed by the owner). Taken for stale, the copy is asked for
    // again, and the server's refusal removes it.
    readPublicationRow(guest.onlineTeamId, [own, done](CloudResult<std::optional<QJsonObject>> r) {
        // Not knowing is not stale: without a connection the copy stays in use as it is.
        if (!r.ok()) {
            done(false);
            return;
        }
        if (!r.value()) {
            done(true);
            return;
        }
        const std::optional<DateTime> server = publicationTimeOf(*r.value());
        // The row exists but its time cannot be read, so there is nothing to compare and the copy
        // is left alone.
        if (!server) {
            done(false);
            return;
        }
        const std::optional<DateTime> mine = DateTime::parse(own);
        // Example: a copy of 10:00 is stale against a publication of 10:05, but not against one of
        // 10:00, since equal times mean the same publication. A copy whose own time cannot be read
        // counts as stale, and a refresh gives it the server's time.
        done(!mine || *server > *mine);
    });
}
