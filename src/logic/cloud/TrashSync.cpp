/*
 * Syncs the local trash with the `trash_items` table in four stages: exits queued here, a full
 * listing, a pass over local entries, a pass over listed rows. Each stage is a chain of
 * asynchronous steps in which one callback starts the next, so remote calls go out one after
 * another. A flag and a waiting record shared by the whole process fold requests made during a run
 * into one later run. The end of a run clears the flag, records which entries found no room online
 * and only then answers the callers.
 */
#include "logic/cloud/TrashSync.h"

#include "core/DateTime.h"
#include "core/Json.h"
#include "logic/cloud/QuotaRefusal.h"
#include "logic/persistence/TrashService.h"
#include "platform/ConsoleLog.h"

#include <QJsonDocument>
#include <QSet>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Set by startRun() and cleared by finish(); sync() reads it to choose between starting and
// waiting.
bool& runningFlag()
{
    static bool running = false;
    return running;
}

// Asked for while a run was going on: one more run after it answers them all, so a change
// made here meanwhile (an item deleted for good, making room online) is not left for the
// next timed pass.
struct WaitingRequests {
    TrashSyncService::RemoteAtStart remote; // the newest caller's
    std::vector<std::function<void(TrashSyncResult)>> done;
};

WaitingRequests& waiting()
{
    static WaitingRequests requests;
    return requests;
}

// Declared ahead because finish() starts the follow-up run, while the body of startRun() needs the
// complete run class.
void startRun(const TrashSyncService::RemoteAtStart& remote, std::function<void(TrashSyncResult)> done);

// Converts through JSON text, as the two libraries share no type. A value that is not an object
// comes out as an empty object.
QJsonObject toQJson(const Json& value)
{
    return QJsonDocument::fromJson(json::dump(value).toUtf8()).object();
}

// The way back, also through text; text that cannot be parsed gives an empty object instead of a
// failure.
Json fromQJson(const QJsonObject& value)
{
    return json::parse(QJsonDocument(value).toJson(QJsonDocument::Compact)).value_or(Json::object());
}

// Accepts text only: a missing field, a null or a number gives nothing, and the callers choose
// what to skip.
std::optional<DateTime> readTime(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return DateTime::parse(value.toString());
}

void log(const QString& line)
{
    ConsoleLog::write(QStringLiteral("Cestino online: ") + line);
}

// One run of the sync, step by step; it deletes itself when it ends.
class TrashSyncRun {
public:
    TrashSyncRun(TrashRemote remote, std::function<void(TrashSyncResult)> done)
        : remote_(std::move(remote)), done_(std::move(done))
    {
    }

    void start()
    {
        (void)TrashService::purgeExpired();
        // Read after the purge, so this is the queue as the purge leaves it.
        exits_ = TrashService::pendingExits();
        sendExit(0);
    }

private:
    // Every path of a run ends here, once. Nothing may touch the run after this call, because it
    // deletes the object; callers return straight away.
    void finish(bool ok, const QString& why = {})
    {
        if (!ok)
            log(QStringLiteral("sincronizzazione interrotta: ") + why);
        runningFlag() = false;
        // Callback and result move into locals because the members are gone after `delete this`,
        // yet both are still needed below.
        auto done = std::move(done_);
        TrashSyncResult result{ok, std::move(keptLocal_)};
        // Recorded before any caller is answered, so a caller that reads the kept ids finds this
        // run's word.
        TrashKeptHere::take(result);
        delete this;
        // Emptied before the next run starts: requests made during that run then collect in a
        // fresh record instead of mixing with the callers it already answers.
        WaitingRequests next = std::exchange(waiting(), {});
        // A set remote is the sign that somebody asked meanwhile. The one follow-up run hands its
        // result to each waiting caller in turn, while this run's own caller is answered below
        // with this run's result.
        if (next.remote) {
            startRun(next.remote, [callers = std::move(next.done)](TrashSyncResult r) {
                for (const auto& caller : callers) {
                    if (caller)
                        caller(r);
                }
            });
        }
        if (done)
            done(std::move(result));
    }

    // Exits go first: what left the trash here must not come back from the listing.
    void sendExit(std::size_t i)
    {
        // Also the way in when no exit is queued: sendExit(0) then goes straight to the listing.
        if (i >= exits_.size()) {
            remote_.list([this](CloudResult<QJsonArray> rows) {
                if (!rows.ok()) {
                    finish(false, rows.error().message);
                    return;
                }
                // Kept whole for both later passes; the id set answers "is it online?" without a
                // scan.
                rows_ = rows.value();
                for (const auto& row : std::as_const(rows_))
                    remoteIds_.insert(row.toObject().value(QStringLiteral("local_id")).toString());
                retentionDays_ = TrashService::retentionDays();
                // The list is not changed after this, so the indexes and references the callbacks
                // use stay valid across remote calls.
                entries_ = TrashService::rawEntries();
                visitEntry(0);
            });
            return;
        }
        // The exit is acknowledged only once the server has accepted it; a failed call ends the
        // run with this exit and those after it unacknowledged.
        const QJsonObject record = toQJson(exits_[i]);
        remote_.leave(record, [this, i, record](CloudResult<QJsonValue> r) {
            if (!r.ok()) {
                finish(false, r.error().message);
                return;
            }
            (void)TrashService::acknowledgeExit(record.value(QStringLiteral("local_id")).toString());
            sendExit(i + 1);
        });
    }

    // Deletion time plus the retention, in milliseconds since the epoch. Thirty days are 30 *
    // 86,400,000 = 2,592,000,000 ms, more than 32 bits hold, hence the 64-bit arithmetic.
    qint64 localExpiryMs(const TrashEntry& entry) const
    {
        return entry.deletedAt.toMicrosSinceEpoch() / 1000 + qint64(retentionDays_) * 86400000LL;
    }

    // Handles one entry and then moves to the next or ends the run; each branch must do exactly
    // one of the two, or the run would hang with the flag set or go on twice. After the last
    // entry, the ids held here tell visitRow() which rows are new.
    void visitEntry(qsizetype i)
    {
        if (i >= entries_.size()) {
            QSet<QString> local;
            for (const TrashEntry& e : TrashService::rawEntries())
                local.insert(e.id);
            visitRow(0, local);
            return;
        }
        const TrashEntry& entry = entries_[i];
        if (entry.synced) {
            // Being absent counts as proof only because list() reads to the last page and a failed
            // listing never gets this far.
            if (!remoteIds_.contains(entry.id)) {
                // It left the trash on another device.
                (void)TrashService::removeLocalOnly(entry.id);
                visitEntry(i + 1);
                return;
            }
            QJsonObject row;
            for (const auto& r : std::as_const(rows_)) {
                if (r.toObject().value(QStringLiteral("local_id")).toString() == entry.id) {
                    row = r.toObject();
                    break;
                }
            }
            const auto serverExpiry = readTime(row.value(QStringLiteral("expires_at")));
            if (!serverExpiry) {
                log(QStringLiteral("scadenza illeggibile per ") + entry.id + QStringLiteral(", voce saltata"));
                visitEntry(i + 1);
                return;
            }
            const qint64 local = localExpiryMs(entry);
            // Division drops the fraction towards zero, so 60,900 ms apart counts as 60 s and is
            // left alone, while 61,000 ms is corrected. A retention raised by one day differs by
            // 86,400 s and moves the server's expiry.
            const qint64 differenceSecs = (local - serverExpiry->toMicrosSinceEpoch() / 1000) / 1000;
            if (differenceSecs <= kTolerance && differenceSecs >= -kTolerance) {
                visitEntry(i + 1);
                return;
            }
            remote_.touch(entry.id, local, [this, i](CloudResult<QJsonValue> r) {
                if (!r.ok()) {
                    finish(false, r.error().message);
                    return;
                }
                visitEntry(i + 1);
            });
            return;
        }
        // Without a readable payload there is nothing to send: the entry stays unsynced and is not
        // counted among those refused for lack of room.
        const auto payload = TrashService::readPayload(entry.id);
        if (!payload) {
            visitEntry(i + 1);
            return;
        }
        QJsonObject item = toQJson(TrashService::serverItem(entry));
        // Sent as a number of milliseconds, although the listing returns the same field as text.
        item.insert(QStringLiteral("expires_at"), QJsonValue(localExpiryMs(entry)));
        item.insert(QStringLiteral("payload"), toQJson(*payload));
        remote_.push(item, [this, i](CloudResult<QJsonValue> r) {
            // Must come before the general failure check below, which would end the run.
            if (!r.ok() && (isQuotaRefusal(r.error()) || isSizeRefusal(r.error()))) {
                // No room online (or an item larger than the server keeps): it stays here, and a
                // smaller entry after it may still fit.
                log(QStringLiteral("cestino online pieno, resta sul dispositivo: ") + entries_[i].id);
                // One kept entry makes reachedEntries() true, so the finding is recorded even if a
                // later call fails.
                keptLocal_.append(entries_[i]);
                visitEntry(i + 1);
                return;
            }
            if (!r.ok()) {
                finish(false, r.error().message);
                return;
            }
            (void)TrashService::markSynced(entries_[i].id);
            visitEntry(i + 1);
        });
    }

    // Takes in the rows this device lacks. A row whose kind this program does not know is passed
    // over, not treated as an error.
    void visitRow(qsizetype i, const QSet<QString>& local)
    {
        if (i >= rows_.size()) {
            finish(true);
            return;
        }
        const QJsonObject row = rows_.at(i).toObject();
        const QString id = row.value(QStringLiteral("local_id")).toString();
        const auto kind = trashKindFromName(row.value(QStringLiteral("kind")).toString());
        if (local.contains(id) || !kind) {
            visitRow(i + 1, local);
            return;
        }
        const auto deletedAt = readTime(row.value(QStringLiteral("deleted_at")));
        if (!deletedAt) {
            log(QStringLiteral("data di eliminazione illeggibile per ") + id + QStringLiteral(", voce saltata"));
            visitRow(i + 1, local);
            return;
        }
        // The listing leaves payloads out, so each is fetched only for a row that is really
        // needed. A row that has none by now is passed over.
        remote_.fetchPayload(id, [this, i, local, row, id, kind, deletedAt](CloudResult<std::optional<QJsonObject>> payload) {
            if (!payload.ok()) {
                finish(false, payload.error().message);
                return;
            }
            if (payload.value()) {
                TrashEntry entry;
                entry.id = id;
                entry.kind = *kind;
                entry.title = row.value(QStringLiteral("title")).toString();
                entry.deletedAt = deletedAt->toLocal();
                if (const auto itemDate = readTime(row.value(QStringLiteral("item_date"))))
                    entry.itemDate = itemDate->toLocal();
                entry.matches = row.value(QStringLiteral("matches")).toInt(0);
                entry.events = row.value(QStringLiteral("events")).toInt(0);
                entry.sheets = row.value(QStringLiteral("sheets")).toInt(0);
                // Marks it as already online: the next run will not push it back, and will drop it
                // here once it leaves the online trash.
                entry.synced = true;
                (void)TrashService::addFromServer(entry, fromQJson(*payload.value()));
            }
            visitRow(i + 1, local);
        });
    }

    static constexpr qint64 kTolerance = TrashSyncService::kToleranceSecs;

    TrashRemote remote_;
    std::function<void(TrashSyncResult)> done_;
    std::vector<Json> exits_;
    QJsonArray rows_;
    QSet<QString> remoteIds_;
    QList<TrashEntry> entries_;
    QList<TrashEntry> keptLocal_;
    int retentionDays_ = TrashService::kDefaultRetentionDays;
};

// Asks for the remote only now: a run that waited for another must not go out for an
// account signed out (or a device switched to demo data) meanwhile.
void startRun(const TrashSyncService::RemoteAtStart& remote, std::function<void(TrashSyncResult)> done)
{
    // Asked before the flag is set, so a refusal leaves no run marked as going on. The default
    // result has reached no entries and leaves the kept record alone.
    std::optional<TrashRemote> now = remote();
    if (!now) {
        if (done)
            done(TrashSyncResult{});
        return;
    }
    // Set before start(), which can finish and delete the run within the call, for instance when
    // the client is gone; setting it afterwards would leave it on for good.
    runningFlag() = true;
    (new TrashSyncRun(std::move(*now), std::move(done)))->start();
}

} // namespace

// At least one row per page: with 0, an empty page would never count as short and the listing
// would not end.
TrashRemote::TrashRemote(BackendClient& client, QString userId, int pageRows)
    : client_(&client), userId_(std::move(userId)), pageRows_(std::max(1, pageRows))
{
}

void TrashRemote::list(CloudCallback<QJsonArray> done)
{
    listFrom(0, {}, std::move(done));
}

// Reads pages until one is short. With 500 per page, 1,200 rows take offsets 0, 500 and 1000, the
// last bringing 200; exactly 1,000 rows need a third, empty page. The page size must not exceed
// what the server returns at once, or a capped page would pass for the last.
void TrashRemote::listFrom(int offset, QJsonArray soFar, CloudCallback<QJsonArray> done)
{
    if (!client_) {
        done(CloudError::offline());
        return;
    }
    // A stable order, so that pages neither skip nor repeat rows.
    TableQuery query = client_->from(QStringLiteral("trash_items"));
    query.select(QStringLiteral("local_id,kind,title,item_date,matches,events,sheets,deleted_at,expires_at"))
        .eq(QStringLiteral("user_id"), userId_)
        .order(QStringLiteral("local_id"))
        .limit(pageRows_)
        .offset(offset);
    // The callback works on a copy, as this object may be gone by then. The copied QPointer turns
    // null if the client is destroyed, and the next page then reports offline.
    TrashRemote self = *this;
    query.fetch([self, offset, soFar, done](CloudResult<QJsonArray> page) mutable {
        if (!page.ok()) {
            done(page.error());
            return;
        }
        for (const auto& row : page.value())
            soFar.append(row);
        if (page.value().size() < self.pageRows_)
            done(soFar);
        else
            self.listFrom(offset + self.pageRows_, soFar, done);
    });
}

void TrashRemote::fetchPayload(const QString& localId, CloudCallback<std::optional<QJsonObject>> done)
{
    if (!client_) {
        done(CloudError::offline());
        return;
    }
    client_->from(QStringLiteral("trash_items"))
        .select(QStringLiteral("payload"))
        .eq(QStringLiteral("user_id"), userId_)
        .eq(QStringLiteral("local_id"), localId)
        .fetchFirst([done](CloudResult<std::optional<QJsonObject>> row) {
            if (!row.ok()) {
                done(row.error());
                return;
            }
            // A missing row and a payload that is not an object both give nothing, which is
            // distinct from an error.
            const QJsonValue payload = row.value() ? row.value()->value(QStringLiteral("payload")) : QJsonValue();
            done(payload.isObject() ? std::optional<QJsonObject>(payload.toObject()) : std::nullopt);
        });
}

void TrashRemote::push(const QJsonObject& item, CloudCallback<QJsonValue> done)
{
    if (!client_) {
        done(CloudError::offline());
        return;
    }
    // The arguments carry no user id; only the table reads filter by `userId_`.
    client_->rpc(QStringLiteral("trash_push"), QJsonObject{{QStringLiteral("p_item"), item}}, std::move(done));
}

void TrashRemote::touch(const QString& localId, qint64 expiresAtMs, CloudCallback<QJsonValue> done)
{
    if (!client_) {
        done(CloudError::offline());
        return;
    }
    client_->rpc(QStringLiteral("trash_touch"),
                 QJsonObject{{QStringLiteral("p_local_id"), localId}, {QStringLiteral("p_expires_at"), QJsonValue(expiresAtMs)}},
                 std::move(done));
}

void TrashRemote::leave(const QJsonObject& record, CloudCallback<QJsonValue> done)
{
    if (!client_) {
        done(CloudError::offline());
        return;
    }
    client_->rpc(QStringLiteral("trash_leave"), QJsonObject{{QStringLiteral("p_item"), record}}, std::move(done));
}

void TrashSyncService::sync(TrashRemote remote, std::function<void(TrashSyncResult)> done)
{
    // Wraps a fixed remote, so a wait does not check the account again; a caller that needs that
    // check passes a function instead.
    sync([remote]() -> std::optional<TrashRemote> { return remote; }, std::move(done));
}

// Three calls during a run lead to one more run, using the third call's remote, and all three
// callbacks get its result.
void TrashSyncService::sync(RemoteAtStart remote, std::function<void(TrashSyncResult)> done)
{
    if (runningFlag()) {
        WaitingRequests& next = waiting();
        next.remote = std::move(remote);
        next.done.push_back(std::move(done));
        return;
    }
    startRun(remote, std::move(done));
}

bool TrashSyncService::running()
{
    // Already false when a caller is answered, unless another run has started by then.
    return runningFlag();
}

TrashKeptHere* TrashKeptHere::instance()
{
    // Created on first use and kept until the program ends; callers must not delete it.
    static TrashKeptHere record;
    return &record;
}

QSet<QString> TrashKeptHere::ids()
{
    // With nothing recorded, the trash need not be read at all.
    return instance()->ids_.isEmpty() ? QSet<QString>() : idsAmong(TrashService::rawEntries());
}

// Filters the record against the present state, so an entry synced or removed since the last run
// drops out without a new run.
QSet<QString> TrashKeptHere::idsAmong(const QList<TrashEntry>& entries)
{
    QSet<QString> still;
    const QSet<QString>& kept = instance()->ids_;
    for (const TrashEntry& entry : entries) {
        if (!entry.synced && kept.contains(entry.id))
            still.insert(entry.id);
    }
    return still;
}

// Replaces the record, never merges: after {a, b}, a run that kept only b leaves {b} and signals,
// and a repeat of {b} stays silent. A completed run that kept nothing clears it.
void TrashKeptHere::take(const TrashSyncResult& result)
{
    if (!result.reachedEntries())
        return;
    QSet<QString> kept;
    for (const TrashEntry& entry : result.keptLocal)
        kept.insert(entry.id);
    TrashKeptHere* record = instance();
    if (kept == record->ids_)
        return;
    // Stored before the signal, so a receiver that asks for the ids gets the new ones.
    record->ids_ = std::move(kept);
    Q_EMIT record->changed();
}

void TrashKeptHere::resetForTests()
{
    instance()->ids_.clear();
}
