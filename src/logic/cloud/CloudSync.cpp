#include "logic/cloud/CloudSync.h"

#include "core/Clock.h"
#include "core/DateTime.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/backup/BackupImportError.h"
#include "logic/backup/BackupService.h"
#include "logic/backup/DocumentSignature.h"
#include "logic/cloud/CloudTrash.h"
#include "logic/cloud/ForeignTeamLoader.h"
#include "logic/cloud/SessionService.h"
#include "logic/persistence/DataEpoch.h"
#include "logic/persistence/DatabaseManager.h"
#include "logic/persistence/DemoMode.h"
#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/LocalDataWipe.h"
#include "logic/persistence/PersistenceHealth.h"
#include "logic/persistence/ReadOnlyMode.h"
#include "logic/persistence/TeamDataService.h"
#include "logic/persistence/TeamsService.h"
#include "logic/persistence/TrainingSheetService.h"
#include "platform/ConsoleLog.h"
#include "platform/PreferenceStore.h"

#include <QJsonDocument>
#include <QSet>
#include <memory>
#include <utility>

namespace {

constexpr auto kTable = "user_backups";

struct State {
    bool running = false;
    int skippedReport = 0;
    std::optional<QString> lastProblem;
    // Held by each of the user's answers (upload, download, this account's data instead)
    // until it is done or dropped: the answers under way are its holders but this one.
    std::shared_ptr<int> answerMark = std::make_shared<int>(0);
    // Moves on when an answer starts and when it ends. A pass that read this device's
    // data or the cloud row before then would judge sides that are no longer there: it
    // decides nothing, and the next pass judges afresh.
    quint64 answers = 0;
    CloudSyncService::PassHold passHold;
};

State& state()
{
    static State s;
    return s;
}

bool answerUnderWay()
{
    return state().answerMark.use_count() > 1;
}

// `done` of one of the user's answers, counted as under way until it is called.
template <typename T>
std::function<void(CloudSyncAnswer<T>)> asAnswer(std::function<void(CloudSyncAnswer<T>)> done)
{
    ++state().answers;
    return [mark = state().answerMark, done = std::move(done)](CloudSyncAnswer<T> answer) mutable {
        mark.reset();
        ++state().answers;
        done(std::move(answer));
    };
}

PreferenceStore& prefs()
{
    return Preferences::store();
}

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

const AppLocalizations& texts()
{
    return AppLocale::texts();
}

void log(const QString& line)
{
    ConsoleLog::write(QStringLiteral("Sincronizzazione cloud: ") + line);
}

CloudSyncFailure failure(CloudSyncFailure::Kind kind, QString message)
{
    return CloudSyncFailure{kind, std::move(message)};
}

CloudSyncFailure loginRequired()
{
    return failure(CloudSyncFailure::Kind::loginRequired, texts().acctSyncLoginRequired());
}

CloudSyncFailure otherAccountFailure()
{
    return failure(CloudSyncFailure::Kind::otherAccount, texts().acctSyncOtherAccount());
}

// A failed cloud call as the user reads it: the backend's own refusal by its message,
// anything on the way there as a connection problem.
CloudSyncFailure callFailure(const CloudError& error, QString connectionText)
{
    if (auto takenOver = SessionService::takenOverAnswer(error))
        return failure(CloudSyncFailure::Kind::otherDevice, *takenOver);
    // The server no longer renews the sign-in: signing in again is what helps, not the
    // connection.
    if (error.sessionEnded())
        return loginRequired();
    if (error.kind == CloudError::Kind::server)
        return failure(CloudSyncFailure::Kind::table, CloudSyncService::friendlyError(error));
    return failure(CloudSyncFailure::Kind::transport, std::move(connectionText));
}

// A store read in part must never reach the cloud copy.
bool localReadIncomplete()
{
    return DatabaseManager::lastReadPartial() || DatabaseManager::lastReadFailed()
        || DatabaseManager::hasUnreadableRows() || PersistenceHealth::hasPartialRead();
}

std::optional<Json> buildDocument()
{
    try {
        return BackupService::buildPayload();
    } catch (const std::exception& error) {
        log(QStringLiteral("lettura dei dati locali non riuscita: ") + QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

QJsonObject toQJson(const Json& document)
{
    return QJsonDocument::fromJson(json::dump(document).toUtf8()).object();
}

// The cloud copy as a document, within the limits of a backup file.
std::optional<Json> fromQJson(const QJsonValue& value)
{
    QJsonDocument text;
    if (value.isObject())
        text = QJsonDocument(value.toObject());
    else if (value.isArray())
        text = QJsonDocument(value.toArray());
    else
        return std::nullopt;
    try {
        return json::parseLimited(text.toJson(QJsonDocument::Compact),
                                  JsonLimits{BackupService::kMaxFileBytes, BackupService::kMaxDepth});
    } catch (const JsonFormatError&) {
        return std::nullopt;
    }
}

std::optional<qint64> readTimeMs(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const auto parsed = DateTime::parse(value.toString());
    if (!parsed)
        return std::nullopt;
    return parsed->toMillisSinceEpoch();
}

struct Baseline {
    std::optional<QString> sig;
    std::optional<qint64> timeMs;
};

Baseline loadBaseline()
{
    return Baseline{prefs().getString(key(CloudSyncService::kSigKey)), prefs().getInt(key(CloudSyncService::kTimeKey))};
}

void saveBaseline(const QString& sig, qint64 timeMs, const CloudUser& user)
{
    (void)prefs().setString(key(CloudSyncService::kSigKey), sig);
    (void)prefs().setInt(key(CloudSyncService::kTimeKey), timeMs);
    (void)prefs().setString(key(CloudSyncService::kOwnerKey), user.id);
    if (!user.email.isEmpty())
        (void)prefs().setString(key(CloudSyncService::kOwnerEmailKey), user.email);
}

QSet<QString> idsOf(const Json& document, const char* listKey)
{
    QSet<QString> ids;
    const auto found = document.find(listKey);
    if (found == document.end() || !found->is_array())
        return ids;
    for (const Json& item : *found) {
        if (item.is_object() && item.contains("id") && item.at("id").is_string())
            ids.insert(json::toQString(item.at("id")));
    }
    return ids;
}

bool holdsMoreThan(const Json& local, const Json& cloud)
{
    for (const char* list : {"teams", "trainingSheets", "exerciseCatalog", "schedule"}) {
        if (!idsOf(local, list).subtract(idsOf(cloud, list)).isEmpty())
            return true;
    }
    return false;
}

// The cloud copy is the truth for the account's own data: what it no longer holds was
// deleted on another device. Guest copies (followed or administered) are not the
// account's own and stay.
void removeWhatTheCloudDropped(const Json& document)
{
    if (!document.is_object())
        return;
    const QSet<QString> guests = GuestTeamsService::ids();
    const QSet<QString> teams = idsOf(document, "teams");
    for (const TeamProfile& team : TeamsService::loadAll()) {
        if (!guests.contains(team.id) && !teams.contains(team.id)) {
            log(QStringLiteral("squadra eliminata su un altro dispositivo: ") + team.id);
            (void)TeamDataService::deleteTeamAndData(team.id, false);
        }
    }
    const QSet<QString> sheets = idsOf(document, "trainingSheets");
    QList<TrainingSheet> keptSheets;
    const QList<TrainingSheet> storedSheets = TrainingSheetService::loadSheets();
    for (const TrainingSheet& sheet : storedSheets) {
        if (sheets.contains(sheet.id) || (sheet.teamId && guests.contains(*sheet.teamId)))
            keptSheets << sheet;
    }
    if (keptSheets.size() != storedSheets.size() && !TrainingSheetService::sheetsPartial())
        (void)TrainingSheetService::saveSheets(keptSheets);
    const QSet<QString> exercises = idsOf(document, "exerciseCatalog");
    QList<ExerciseCatalogItem> keptExercises;
    const QList<ExerciseCatalogItem> storedExercises = TrainingSheetService::loadCatalog();
    for (const ExerciseCatalogItem& item : storedExercises) {
        if (exercises.contains(item.id))
            keptExercises << item;
    }
    if (keptExercises.size() != storedExercises.size() && !TrainingSheetService::catalogPartial())
        (void)TrainingSheetService::saveCatalog(keptExercises);
}

// Imports a downloaded cloud copy and records the baseline: the local data as they
// stand after the import, at the row's time.
CloudSyncAnswer<BackupResult> importCloudCopy(const QJsonObject& row, const CloudUser& user, bool authoritative,
                                              bool removeLocalFirst)
{
    const std::optional<Json> document = fromQJson(row.value(QStringLiteral("data")));
    if (!document)
        return {std::nullopt, failure(CloudSyncFailure::Kind::import, texts().acctSyncIncomplete())};
    BackupPreview preview;
    try {
        preview = BackupService::buildPreview(*document);
    } catch (const std::exception& error) {
        log(QStringLiteral("copia cloud illeggibile: ") + QString::fromUtf8(error.what()));
        return {std::nullopt, failure(CloudSyncFailure::Kind::import, texts().acctSyncIncomplete())};
    }
    if (removeLocalFirst) {
        if (LocalDataWipe::wipeAll() != WriteResult::saved)
            return {std::nullopt, failure(CloudSyncFailure::Kind::wipe, texts().acctSomethingWentWrong())};
        CloudSyncService::claimLocalDataFor(user.id, user.email);
    }
    BackupResult result;
    try {
        result = ReadOnlyMode::suspendDuring([&] {
            BackupResult imported = BackupService::importFromPreview(preview, true, true, false);
            if (authoritative)
                removeWhatTheCloudDropped(*document);
            return imported;
        });
    } catch (const std::exception& error) {
        log(QStringLiteral("importazione della copia cloud non riuscita: ") + QString::fromUtf8(error.what()));
        return {std::nullopt, failure(CloudSyncFailure::Kind::import, texts().acctSyncIncomplete())};
    }
    if (document->is_object()) {
        CloudSyncService::adoptOwnTeams(*document);
        const qint64 timeMs = readTimeMs(row.value(QStringLiteral("updated_at"))).value_or(Clock::nowMillis());
        // Skipped items are reported to the user once; keeping the old baseline instead
        // would ask the same conflict question on every pass.
        if (const auto after = buildDocument()) {
            saveBaseline(DocumentSignature::of(*after), timeMs, user);
            // A merge that kept items the cloud copy lacks has something to upload: the
            // next pass sends it, so a later download never takes those items for ones
            // deleted elsewhere.
            if (!authoritative && holdsMoreThan(*after, *document))
                (void)prefs().remove(key(CloudSyncService::kSigKey));
        }
    }
    return {result, std::nullopt};
}

void readRow(const QString& columns, const CloudUser& user,
             std::function<void(CloudResult<std::optional<QJsonObject>>)> done)
{
    BackendClient::current().from(key(kTable)).select(columns).eq(QStringLiteral("user_id"), user.id).fetchFirst(std::move(done));
}

CloudSnapshotInfo infoOf(const std::optional<QJsonObject>& row)
{
    CloudSnapshotInfo info;
    if (!row)
        return info;
    info.exists = true;
    info.updatedAtMs = readTimeMs(row->value(QStringLiteral("updated_at")));
    info.deviceLabel = row->value(QStringLiteral("device_id")).toString();
    return info;
}

// The upload of a document already checked by the caller. A device that lost the
// account never uploads: its data would replace the newer device's.
void upload(const Json& document, const CloudUser& user, std::function<void(CloudSyncAnswer<bool>)> done)
{
    if (!SessionService::isActive()) {
        done({std::nullopt, failure(CloudSyncFailure::Kind::otherDevice, SessionService::takenOverText())});
        return;
    }
    const qint64 timeMs = Clock::nowMillis();
    const QString stamp = DateTime::fromMicrosSinceEpoch(timeMs * 1000, true).toIso();
    const QJsonObject row{{QStringLiteral("user_id"), user.id},
                          {QStringLiteral("data"), toQJson(document)},
                          {QStringLiteral("snapshot_version"), 1},
                          {QStringLiteral("device_id"), QString::fromLatin1(SessionService::kDeviceLabel)},
                          {QStringLiteral("updated_at"), stamp}};
    const QString sig = DocumentSignature::of(document);
    // The server takes a backup only from the sign-in that holds the account.
    SessionService::whenClaimed([row, sig, timeMs, user, done = std::move(done)]() mutable {
        BackendClient::current().from(key(kTable)).upsert(
            {row}, QStringLiteral("user_id"), [sig, timeMs, user, done = std::move(done)](CloudResult<QJsonArray> written) {
                if (!written.ok()) {
                    done({std::nullopt, callFailure(written.error(), texts().acctUploadFailedCheckConnection())});
                    return;
                }
                saveBaseline(sig, timeMs, user);
                // The backend's structured copy (the team list administrators see) follows
                // on its own; a failure there changes nothing here.
                BackendClient::current().rpc(QStringLiteral("mirror_sync_me"), {}, [](CloudResult<QJsonValue>) {});
                done({true, std::nullopt});
            });
    });
}

// The cause of a failed pass, for the one who asked for it; a connection problem is left to
// the asker, who words it in the language of its page.
void noteProblem(const CloudSyncFailure& failure)
{
    if (failure.kind != CloudSyncFailure::Kind::transport)
        state().lastProblem = failure.message;
}

// An upload the server refused because another device holds the account is no error of
// the pass: the device is read-only from then on, as when it heard of the take-over.
std::pair<AutoSyncOutcome, IdleReason> uploadOutcome(const CloudSyncAnswer<bool>& answer)
{
    if (answer.ok())
        return { AutoSyncOutcome::pushed, IdleReason::inStep };
    if (answer.failure->kind == CloudSyncFailure::Kind::otherDevice)
        return { AutoSyncOutcome::nothing, IdleReason::otherDevice };
    noteProblem(*answer.failure);
    return { AutoSyncOutcome::error, IdleReason::inStep };
}

std::optional<CloudUser> sessionUser()
{
    BackendClient& client = BackendClient::current();
    return client.isInitialized() ? client.sessionUser() : std::nullopt;
}

// Whether a cloud row holds an emptied copy: a device's "delete all data" went up.
bool cloudCopyHoldsNothing(const std::optional<QJsonObject>& row)
{
    const std::optional<Json> cloud = row ? fromQJson(row->value(QStringLiteral("data"))) : std::nullopt;
    return cloud && CloudSyncService::isLocalEmpty(*cloud);
}

// Whether the cloud row holds this device's document. Compared as JSON values: the database
// keeps objects in an order of its own and numbers without their written form, so the texts
// (and their signatures) differ where the data do not.
bool sameData(const std::optional<QJsonObject>& row, const Json& document)
{
    if (!row)
        return false;
    const QJsonValue cloud = row->value(QStringLiteral("data"));
    return cloud.isObject() && cloud.toObject() == toQJson(document);
}

// Reads the cloud copy and takes it in; `mayPull`, when given, is asked once more with
// the copy in hand, and a no leaves everything here as it is. `askIfEmptied`: a copy
// that holds nothing while this device holds data is not taken in (an
// `emptiedElsewhere` failure instead), for the user to decide.
void pullCopy(bool authoritative, CloudSyncService::PullGate mayPull,
              std::function<void(CloudSyncAnswer<BackupResult>)> done, bool askIfEmptied = false)
{
    const std::optional<CloudUser> user = sessionUser();
    if (!user) {
        done({std::nullopt, loginRequired()});
        return;
    }
    readRow(QStringLiteral("data,updated_at"), *user,
            [user = *user, authoritative, askIfEmptied, mayPull = std::move(mayPull), done = std::move(done)](CloudResult<std::optional<QJsonObject>> row) {
                if (!row.ok()) {
                    done({std::nullopt, callFailure(row.error(), texts().acctDownloadFailedCheckConnection())});
                    return;
                }
                if (!row.value() || row.value()->value(QStringLiteral("data")).isNull() || DemoMode::active()
                    || (mayPull && !mayPull())) {
                    done({std::nullopt, std::nullopt});
                    return;
                }
                if (CloudSyncService::belongsToOtherAccount(user.id, CloudSyncService::localDataOwner())) {
                    const std::optional<Json> document = buildDocument();
                    if (!document || !CloudSyncService::isLocalEmpty(*document)) {
                        done({std::nullopt, otherAccountFailure()});
                        return;
                    }
                }
                if (askIfEmptied && cloudCopyHoldsNothing(row.value())) {
                    const std::optional<Json> here = buildDocument();
                    if (here && !CloudSyncService::isLocalEmpty(*here)) {
                        done({std::nullopt, failure(CloudSyncFailure::Kind::emptiedElsewhere, texts().mainSyncEmptiedBody())});
                        return;
                    }
                }
                CloudSyncAnswer<BackupResult> answer = importCloudCopy(*row.value(), user, authoritative, false);
                if (answer.ok())
                    DataEpoch::bump();
                done(answer);
            });
}

using PassDone = std::function<void(AutoSyncOutcome, IdleReason)>;
using RowDone = std::function<void(CloudResult<std::optional<QJsonObject>>)>;

// The decision of a pass once it has read both sides; held first when a test holds passes.
RowDone beforeDeciding(std::function<void(const CloudResult<std::optional<QJsonObject>>&)> decide)
{
    return [decide = std::move(decide)](CloudResult<std::optional<QJsonObject>> row) {
        if (const CloudSyncService::PassHold& hold = state().passHold)
            hold([decide, row = std::move(row)] { decide(row); });
        else
            decide(row);
    };
}

// The decision of one pass. `ask` is the answer for "data were removed here since the
// last sync and the cloud still holds them".
void decide(const CloudSyncService::PullGate& mayPull, const CloudUser& user, PassDone done)
{
    const std::optional<Json> document = buildDocument();
    if (!document || localReadIncomplete()) {
        log(QStringLiteral("dati locali letti solo in parte: nessun caricamento"));
        state().lastProblem = texts().acctSyncLocalReadFailed();
        done(AutoSyncOutcome::error, IdleReason::inStep);
        return;
    }
    const bool empty = CloudSyncService::isLocalEmpty(*document);
    if (!empty && CloudSyncService::belongsToOtherAccount(user.id, CloudSyncService::localDataOwner())) {
        done(AutoSyncOutcome::otherAccount, IdleReason::inStep);
        return;
    }
    const QString sig = DocumentSignature::of(*document);
    // Whether an answer of the user has started or ended since this device's data were
    // read: the pass then knows neither side as it stands.
    const auto overtaken = [seen = state().answers] { return state().answers != seen || answerUnderWay(); };
    const CloudSyncService::PullGate pullGate = [overtaken, mayPull] { return !overtaken() && mayPull(); };
    // Asked once more with the copy in hand, just before it is taken in: an answer may
    // have begun during the download, and the data here must still be the ones judged
    // unchanged (a team made meanwhile would be taken for one deleted on another device).
    const CloudSyncService::PullGate takeGate = [pullGate, sig] {
        if (!pullGate())
            return false;
        const std::optional<Json> now = buildDocument();
        return now && !localReadIncomplete() && DocumentSignature::of(*now) == sig;
    };
    // A pass never takes in an emptied copy over data here on its own: another device
    // emptied it, and this device's data would go without a word.
    auto pull = [done, takeGate](bool authoritative) {
        pullCopy(authoritative, takeGate, [done](CloudSyncAnswer<BackupResult> answer) {
            if (!answer.ok()) {
                const CloudSyncFailure::Kind kind = answer.failure->kind;
                if (kind == CloudSyncFailure::Kind::otherAccount)
                    done(AutoSyncOutcome::otherAccount, IdleReason::inStep);
                else if (kind == CloudSyncFailure::Kind::emptiedElsewhere)
                    done(AutoSyncOutcome::emptiedElsewhere, IdleReason::inStep);
                else {
                    // The server's refusal or a copy that could not be taken in is said as
                    // such, not as a connection problem.
                    noteProblem(*answer.failure);
                    done(AutoSyncOutcome::error, IdleReason::inStep);
                }
                return;
            }
            if (answer.value && answer.value->skipped > 0)
                state().skippedReport = answer.value->skipped;
            done(answer.value ? AutoSyncOutcome::pulled : AutoSyncOutcome::nothing, IdleReason::nothingToSync);
        }, true);
    };
    readRow(QStringLiteral("updated_at,device_id"), user,
            beforeDeciding([pullGate, overtaken, user, document = *document, empty, sig, pull, done](
                               const CloudResult<std::optional<QJsonObject>>& row) {
                if (overtaken()) {
                    done(AutoSyncOutcome::nothing, IdleReason::anotherPass);
                    return;
                }
                if (!row.ok()) {
                    // Not knowing what the cloud holds is no reason to overwrite it.
                    log(QStringLiteral("copia cloud non raggiungibile: ") + row.error().message);
                    noteProblem(callFailure(row.error(), {}));
                    done(AutoSyncOutcome::error, IdleReason::inStep);
                    return;
                }
                const CloudSnapshotInfo info = infoOf(row.value());
                const Baseline baseline = loadBaseline();
                const bool localChanged = !baseline.sig || *baseline.sig != sig;
                if (empty) {
                    if (!info.exists) {
                        done(AutoSyncOutcome::nothing, IdleReason::nothingToSync);
                        return;
                    }
                    // Data removed here after a sync ("delete all data") are not brought
                    // back behind the user's back, nor is the cloud copy emptied: he chooses.
                    if (baseline.sig && localChanged) {
                        done(AutoSyncOutcome::deletedHere, IdleReason::inStep);
                        return;
                    }
                    // A cloud copy emptied from here holds what this device holds: taking
                    // it in again on every pass would only reload the screens.
                    if (baseline.sig && baseline.timeMs && baseline.timeMs == info.updatedAtMs) {
                        done(AutoSyncOutcome::nothing, IdleReason::inStep);
                        return;
                    }
                    if (pullGate())
                        pull(true);
                    else
                        done(AutoSyncOutcome::nothing, IdleReason::inStep);
                    return;
                }
                if (!info.exists) {
                    upload(document, user, [done](CloudSyncAnswer<bool> answer) {
                        const auto [outcome, reason] = uploadOutcome(answer);
                        done(outcome, reason);
                    });
                    return;
                }
                // A cloud time that cannot be read cannot be compared: ask.
                if (!info.updatedAtMs) {
                    done(AutoSyncOutcome::conflict, IdleReason::inStep);
                    return;
                }
                // Any other time than the one of the last sync is a newer copy: device
                // clocks differ, so "greater" would miss uploads of a lagging device.
                const bool remoteNewer = !baseline.timeMs || *baseline.timeMs != *info.updatedAtMs;
                if (!localChanged && remoteNewer) {
                    if (pullGate())
                        pull(true);
                    else
                        done(AutoSyncOutcome::nothing, IdleReason::inStep);
                } else if (localChanged && !remoteNewer) {
                    upload(document, user, [done](CloudSyncAnswer<bool> answer) {
                        const auto [outcome, reason] = uploadOutcome(answer);
                        done(outcome, reason);
                    });
                } else if (localChanged && remoteNewer) {
                    // Both changed; a copy emptied elsewhere is asked about as such.
                    readRow(QStringLiteral("data,updated_at"), user,
                        [done, overtaken, document, sig, user](CloudResult<std::optional<QJsonObject>> copy) {
                            // An answer begun while the copy was read judges both sides itself.
                            if (overtaken()) {
                                done(AutoSyncOutcome::nothing, IdleReason::anotherPass);
                                return;
                            }
                            // The cloud already holds what this device holds (an upload stored
                            // whose answer was lost, or the same change made on both): there is
                            // nothing to choose between, only the baseline to catch up.
                            if (copy.ok() && sameData(copy.value(), document)) {
                                const auto timeMs = readTimeMs(copy.value()->value(QStringLiteral("updated_at")));
                                if (timeMs) {
                                    saveBaseline(sig, *timeMs, user);
                                    done(AutoSyncOutcome::nothing, IdleReason::inStep);
                                    return;
                                }
                            }
                            done(copy.ok() && cloudCopyHoldsNothing(copy.value()) ? AutoSyncOutcome::emptiedElsewhere
                                                                         : AutoSyncOutcome::conflict,
                                IdleReason::inStep);
                        });
                } else {
                    done(AutoSyncOutcome::nothing, IdleReason::inStep);
                }
            }));
}

void runPass(CloudSyncService::PullGate mayPull, bool runTrash, PassDone done)
{
    const std::optional<CloudUser> user = CloudSyncService::currentUser();
    if (!user) {
        done(AutoSyncOutcome::notLoggedIn, IdleReason::inStep);
        return;
    }
    if (!SessionService::isActive()) {
        done(AutoSyncOutcome::nothing, IdleReason::otherDevice);
        return;
    }
    if (DemoMode::active()) {
        done(AutoSyncOutcome::nothing, IdleReason::demoData);
        return;
    }
    // A pass never runs beside another, nor beside the user's answer to its question.
    if (state().running || answerUnderWay()) {
        done(AutoSyncOutcome::nothing, IdleReason::anotherPass);
        return;
    }
    state().running = true;
    state().lastProblem.reset();
    decide(mayPull, *user, [runTrash, done](AutoSyncOutcome outcome, IdleReason reason) {
        state().running = false;
        const bool trash = runTrash
            && (outcome == AutoSyncOutcome::pushed || outcome == AutoSyncOutcome::pulled
                || outcome == AutoSyncOutcome::nothing);
        if (!trash) {
            done(outcome, reason);
            return;
        }
        CloudTrash::syncNow([done, outcome, reason](TrashSyncResult) { done(outcome, reason); });
    });
}

} // namespace

std::optional<CloudUser> CloudSyncService::currentUser()
{
    BackendClient& client = BackendClient::current();
    return client.isInitialized() ? client.signedInUser() : std::nullopt;
}

void CloudSyncService::autoSync(PullGate mayPull, OutcomeDone done)
{
    runPass(std::move(mayPull), true, [done = std::move(done)](AutoSyncOutcome outcome, IdleReason) { done(outcome); });
}

void CloudSyncService::autoSync(bool allowPull, OutcomeDone done)
{
    autoSync([allowPull] { return allowPull; }, std::move(done));
}

void CloudSyncService::syncNow(NowDone done)
{
    runPass([] { return true; }, true, std::move(done));
}

bool CloudSyncService::running()
{
    return state().running || answerUnderWay();
}

void CloudSyncService::pushSnapshot(std::function<void(CloudSyncAnswer<bool>)> given)
{
    auto done = asAnswer(std::move(given));
    const std::optional<CloudUser> user = sessionUser();
    if (!user) {
        done({std::nullopt, loginRequired()});
        return;
    }
    if (DemoMode::active()) {
        done({false, std::nullopt});
        return;
    }
    const std::optional<Json> document = buildDocument();
    if (!document || localReadIncomplete()) {
        done({std::nullopt, failure(CloudSyncFailure::Kind::localReadFailed, texts().acctSyncLocalReadFailed())});
        return;
    }
    if (belongsToOtherAccount(user->id, localDataOwner()) && !isLocalEmpty(*document)) {
        done({std::nullopt, otherAccountFailure()});
        return;
    }
    upload(*document, *user, std::move(done));
}

void CloudSyncService::pullSnapshot(bool authoritative, std::function<void(CloudSyncAnswer<BackupResult>)> done)
{
    pullCopy(authoritative, {}, asAnswer(std::move(done)));
}

void CloudSyncService::remoteInfo(std::function<void(CloudSyncAnswer<CloudSnapshotInfo>)> done)
{
    const std::optional<CloudUser> user = sessionUser();
    if (!user) {
        done({std::nullopt, loginRequired()});
        return;
    }
    readRow(QStringLiteral("updated_at,device_id"), *user, [done = std::move(done)](CloudResult<std::optional<QJsonObject>> row) {
        if (!row.ok()) {
            done({std::nullopt, callFailure(row.error(), texts().acctDownloadFailedCheckConnection())});
            return;
        }
        done({infoOf(row.value()), std::nullopt});
    });
}

void CloudSyncService::useAccountDataInstead(std::function<void(CloudSyncAnswer<BackupResult>)> given)
{
    auto done = asAnswer(std::move(given));
    const std::optional<CloudUser> user = currentUser();
    if (!user) {
        done({std::nullopt, loginRequired()});
        return;
    }
    // The copy is in hand before anything here is removed: a download that fails
    // half-way leaves this device's data as they were.
    readRow(QStringLiteral("data,updated_at"), *user,
            [user = *user, done = std::move(done)](CloudResult<std::optional<QJsonObject>> row) {
                if (!row.ok()) {
                    done({std::nullopt,
                          failure(CloudSyncFailure::Kind::transport, texts().acctDownloadFailedCheckConnection())});
                    return;
                }
                if (DemoMode::active()) {
                    done({std::nullopt, failure(CloudSyncFailure::Kind::wipe, texts().acctSomethingWentWrong())});
                    return;
                }
                if (!row.value() || row.value()->value(QStringLiteral("data")).isNull()) {
                    if (LocalDataWipe::wipeAll() != WriteResult::saved) {
                        done({std::nullopt, failure(CloudSyncFailure::Kind::wipe, texts().acctSomethingWentWrong())});
                        return;
                    }
                    claimLocalDataFor(user.id, user.email);
                    DataEpoch::bump();
                    done({std::nullopt, std::nullopt});
                    return;
                }
                CloudSyncAnswer<BackupResult> answer = importCloudCopy(*row.value(), user, true, true);
                DataEpoch::bump();
                done(answer);
            });
}

void CloudSyncService::signOut(std::function<void()> done)
{
    auto rest = [done = std::move(done)] {
        SessionService::stop();
        purgeFollowedCopies();
        resetState();
        if (done)
            done();
    };
    BackendClient& client = BackendClient::current();
    if (!client.isInitialized()) {
        rest();
        return;
    }
    client.signOut([rest](CloudResult<CloudDone>) { rest(); });
}

std::optional<QString> CloudSyncService::takeLastProblem()
{
    return std::exchange(state().lastProblem, std::nullopt);
}

int CloudSyncService::takeSkippedReport()
{
    return std::exchange(state().skippedReport, 0);
}

bool CloudSyncService::isLocalEmpty(const Json& document)
{
    if (!document.is_object())
        return !document.is_array() || document.empty();
    auto emptyList = [&document](const char* name) {
        const auto found = document.find(name);
        return found == document.end() || found->is_null() || (found->is_array() && found->empty());
    };
    return emptyList("matches") && emptyList("schedule") && !document.contains("teams")
        && !document.contains("trainingSheets") && !document.contains("exerciseCatalog");
}

bool CloudSyncService::localHasUnsyncedChanges()
{
    const std::optional<QString> sig = prefs().getString(key(kSigKey));
    if (!sig)
        return true;
    const std::optional<Json> document = buildDocument();
    return !document || DocumentSignature::of(*document) != *sig;
}

std::optional<QString> CloudSyncService::localDataOwner()
{
    return prefs().getString(key(kOwnerKey));
}

bool CloudSyncService::belongsToOtherAccount(const QString& userId, const std::optional<QString>& owner)
{
    return owner.has_value() && *owner != userId;
}

std::optional<QString> CloudSyncService::otherAccountOwnerLabel()
{
    const std::optional<CloudUser> user = currentUser();
    if (!user || !belongsToOtherAccount(user->id, localDataOwner()))
        return std::nullopt;
    const std::optional<Json> document = buildDocument();
    if (!document || isLocalEmpty(*document))
        return std::nullopt;
    return prefs().getString(key(kOwnerEmailKey)).value_or(QString());
}

namespace {
QString promptedPair(const QString& userId)
{
    return CloudSyncService::localDataOwner().value_or(QStringLiteral("null")) + u'>' + userId;
}
} // namespace

bool CloudSyncService::otherAccountPrompted()
{
    const std::optional<CloudUser> user = currentUser();
    if (!user)
        return true;
    return prefs().getString(key(kPromptedKey)) == promptedPair(user->id);
}

void CloudSyncService::markOtherAccountPrompted()
{
    if (const std::optional<CloudUser> user = currentUser())
        (void)prefs().setString(key(kPromptedKey), promptedPair(user->id));
}

void CloudSyncService::claimLocalDataFor(const QString& userId, const QString& email)
{
    (void)prefs().remove(key(kSigKey));
    (void)prefs().remove(key(kTimeKey));
    (void)prefs().remove(key(kPromptedKey));
    (void)prefs().setString(key(kOwnerKey), userId);
    if (!email.isEmpty())
        (void)prefs().setString(key(kOwnerEmailKey), email);
    else
        (void)prefs().remove(key(kOwnerEmailKey));
}

void CloudSyncService::resetState()
{
    if (localDataOwner())
        return;
    (void)prefs().remove(key(kSigKey));
    (void)prefs().remove(key(kTimeKey));
}

void CloudSyncService::adoptOwnTeams(const Json& document)
{
    for (const QString& id : idsOf(document, "teams")) {
        if (GuestTeamsService::get(id))
            (void)GuestTeamsService::remove(id);
    }
}

void CloudSyncService::purgeFollowedCopies()
{
    const QSet<QString> followed = GuestTeamsService::readOnlyIds();
    if (followed.isEmpty())
        return;
    ReadOnlyMode::suspendDuring([&followed] {
        for (const QString& id : followed)
            (void)ForeignTeamLoader::removeCopy(id);
    });
}

QString CloudSyncService::friendlyError(const CloudError& error)
{
    const QString message = error.message.toLower();
    if (message.contains(QStringLiteral("relation")) && message.contains(QStringLiteral("does not exist")))
        return texts().acctSyncErrTableMissing();
    if (message.contains(QStringLiteral("permission denied")))
        return texts().acctSyncErrPermissionDenied();
    if (message.contains(QStringLiteral("row-level security")) || message.contains(QStringLiteral("rls")))
        return texts().acctSyncErrRls();
    return texts().acctSyncErrGeneric(error.message);
}

void CloudSyncService::holdPassesForTests(PassHold hold)
{
    state().passHold = std::move(hold);
}

void CloudSyncService::resetForTests()
{
    state() = State{};
}
