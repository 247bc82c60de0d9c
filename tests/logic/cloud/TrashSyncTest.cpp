// The trash sync against the local cloud: the account's online trash on the real
// schema, one local trash per case, the retention and clock of the test.
#include "logic/cloud/TrashSync.h"

#include "core/Clock.h"
#include "logic/persistence/TrashService.h"
#include "models/ScheduleEvent.h"
#include "platform/cloud/BackendClient.h"
#include "support/LocalCloud.h"
#include "support/OnlineTrash.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRandomGenerator>

using namespace std::chrono_literals;
using trashtest::trashEvent;

namespace {

QJsonObject toQJson(const Json& value)
{
    return QJsonDocument::fromJson(json::dump(value).toUtf8()).object();
}

class TrashSyncTest : public LocalCloudSuite<VkTest> {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        if (!cloud_)
            GTEST_SKIP() << "the local cloud could not be started: " << startError_.toStdString();
        // The server purges what expired long ago by its own clock: the test's clock
        // starts at the real time so that what it trashes is fresh there too.
        clock().setMicros(QDateTime::currentMSecsSinceEpoch() * 1000);
        ASSERT_EQ(BackendClient::start(cloud_->settings(), QDir(configDir()).filePath(QStringLiteral("cloud-session.json"))), std::nullopt);
        bool done = false;
        BackendClient::current().signUp(QStringLiteral("trash.%1@example.org").arg(++serial_), QStringLiteral("correct horse"), {}, {},
                                        [&done](CloudResult<CloudUser> r) { done = r.ok(); });
        ASSERT_TRUE(uitest::waitUntil([&] { return done; }, 20000ms));
        userId_ = BackendClient::current().signedInUser()->id;
        TrashService::setSignedInCheck([] { return true; });
    }

    void TearDown() override
    {
        if (cloud_)
            TearDownQuotas();
        TrashService::setSignedInCheck(nullptr);
        VkTest::TearDown();
    }

    TrashSyncResult run(int pageRows = TrashRemote::kPageRows)
    {
        std::optional<TrashSyncResult> result;
        TrashSyncService::sync(TrashRemote(BackendClient::current(), userId_, pageRows), [&result](TrashSyncResult r) { result = std::move(r); });
        EXPECT_TRUE(uitest::waitUntil([&] { return result.has_value(); }, 30000ms));
        return result.value_or(TrashSyncResult{});
    }

    bool sync(int pageRows = TrashRemote::kPageRows) { return run(pageRows).completed; }

    QByteArray server(const QByteArray& sql, const QString& localId)
    {
        return cloud_->sql(sql, {userId_.toUtf8(), localId.toUtf8()});
    }

    // Sets one of the server's quotas for the rest of the case; the value it had comes back
    // when the case ends (the database serves the whole suite).
    void setQuota(const QByteArray& name, qint64 value)
    {
        const QByteArray before = cloud_->sql("select value::text from private.quotas where name = $1", {name});
        ASSERT_FALSE(before.isEmpty()) << name.constData();
        quotasBefore_.emplace_back(name, before);
        cloud_->sql("update private.quotas set value = $2::bigint where name = $1", {name, QByteArray::number(value)});
    }

    void TearDownQuotas()
    {
        for (auto it = quotasBefore_.rbegin(); it != quotasBefore_.rend(); ++it)
            cloud_->sql("update private.quotas set value = $2::bigint where name = $1", {it->first, it->second});
        quotasBefore_.clear();
    }

    static inline int serial_ = 0;
    QString userId_;
    std::vector<std::pair<QByteArray, QByteArray>> quotasBefore_;
};

// Text that does not compress, so that it takes its full size in the online trash.
QString noise(int characters)
{
    QByteArray bytes(characters * 3 / 4, Qt::Uninitialized);
    for (char& b : bytes)
        b = char(QRandomGenerator::global()->bounded(256));
    return QString::fromLatin1(bytes.toBase64());
}

TEST_F(TrashSyncTest, PushesNewEntriesAndTouchesOnlyBeyondAMinute)
{
    const QString id = trashEvent(QStringLiteral("PalaTrento"));
    ASSERT_TRUE(sync());
    for (const TrashEntry& entry : TrashService::rawEntries())
        EXPECT_TRUE(entry.synced);
    EXPECT_EQ(server("select title from public.trash_items where user_id = $1::uuid and local_id = $2", id), QByteArray("PalaTrento"));

    // The server's expiry drifts from the local one: at 60.5 s it is left alone, at 61 s corrected.
    const struct {
        const char* drift;
        bool touched;
    } cases[] = {{"60.5 seconds", false}, {"61 seconds", true}, {"-61 seconds", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drift);
        cloud_->sql("update public.trash_items set expires_at = $3::timestamptz - interval '" + QByteArray(c.drift)
                        + "' where user_id = $1::uuid and local_id = $2",
                    {userId_.toUtf8(), id.toUtf8(),
                     (TrashService::rawEntries().first().deletedAt.addDays(TrashService::retentionDays()).toUtc().toIso()).toUtf8()});
        const QByteArray before = server("select expires_at::text from public.trash_items where user_id = $1::uuid and local_id = $2", id);
        ASSERT_TRUE(sync());
        const QByteArray after = server("select expires_at::text from public.trash_items where user_id = $1::uuid and local_id = $2", id);
        EXPECT_EQ(before != after, c.touched) << before.constData() << " -> " << after.constData();
    }
}

TEST_F(TrashSyncTest, ExitsLeaveTheServerAndAFailedLeaveStaysQueued)
{
    const QString kept = trashEvent(QStringLiteral("Kept"));
    const QString gone = trashEvent(QStringLiteral("Gone"));
    ASSERT_TRUE(sync());
    ASSERT_EQ(TrashService::remove(gone), WriteResult::saved);
    ASSERT_EQ(TrashService::pendingExits().size(), 1u);
    ASSERT_TRUE(sync());
    EXPECT_TRUE(TrashService::pendingExits().empty());
    EXPECT_EQ(server("select leave_reason from public.trash_items where user_id = $1::uuid and local_id = $2", gone), QByteArray("deleted"));
    EXPECT_EQ(server("select left_at is null from public.trash_items where user_id = $1::uuid and local_id = $2", kept), QByteArray("t"));

    // The server out of reach: the exit stays queued and nothing else is done.
    ASSERT_EQ(TrashService::remove(kept), WriteResult::saved);
    cloud_->stopGateway();
    EXPECT_FALSE(sync());
    EXPECT_EQ(TrashService::pendingExits().size(), 1u);
    QString error;
    ASSERT_TRUE(cloud_->restartGateway(&error)) << error.toStdString();
    EXPECT_TRUE(sync());
    EXPECT_TRUE(TrashService::pendingExits().empty());
}

TEST_F(TrashSyncTest, EntriesGoneElsewhereLeaveAndForeignOnesArrive)
{
    const QString here = trashEvent(QStringLiteral("Here"));
    ASSERT_TRUE(sync());
    // Another device restored it: the server no longer lists it.
    cloud_->sql("update public.trash_items set left_at = now(), leave_reason = 'restored' where user_id = $1::uuid and local_id = $2",
                {userId_.toUtf8(), here.toUtf8()});
    // Another device trashed two items; one of a kind this version does not know.
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    for (const auto& [id, kind] : {std::pair{"1700000000000000_7", "event"}, std::pair{"1700000000000000_8", "gadget"}}) {
        cloud_->sql("insert into public.trash_items (user_id, local_id, kind, title, deleted_at, expires_at, payload) values "
                    "($1::uuid, $2, $3, 'Elsewhere', to_timestamp($4::bigint / 1000.0), to_timestamp($4::bigint / 1000.0) + interval '15 days', "
                    "'{\"id\":\"x\"}'::jsonb)",
                    {userId_.toUtf8(), QByteArray(id), QByteArray(kind), QByteArray::number(nowMs)});
    }
    ASSERT_TRUE(sync());
    const QList<TrashEntry> entries = TrashService::rawEntries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().id, QStringLiteral("1700000000000000_7"));
    EXPECT_TRUE(entries.first().synced);
    EXPECT_EQ(entries.first().matches + entries.first().events + entries.first().sheets, 0);
    // Leaving without a trace: no exit for the item that left elsewhere.
    EXPECT_TRUE(TrashService::pendingExits().empty());
}

// An undo right after a deletion can land while a sync is sending the new entry:
// the server then holds it although this device never marked it synced. The undo's
// exit takes it off the server instead of the next sync taking it back in.
TEST_F(TrashSyncTest, AnEntryUndoneWhileOnItsWayLeavesTheServer)
{
    const QString id = trashEvent(QStringLiteral("Undone"));
    const TrashEntry entry = TrashService::rawEntries().first();
    ASSERT_FALSE(entry.synced);
    // What the sending run stored on the server before its answer came back.
    QJsonObject item = toQJson(TrashService::serverItem(entry));
    item.insert(QStringLiteral("expires_at"), QJsonValue(entry.deletedAt.toMicrosSinceEpoch() / 1000 + 15 * 86400000LL));
    item.insert(QStringLiteral("payload"), toQJson(*TrashService::readPayload(id)));
    bool pushed = false;
    TrashRemote(BackendClient::current(), userId_).push(item, [&pushed](CloudResult<QJsonValue> r) { pushed = r.ok(); });
    ASSERT_TRUE(uitest::waitUntil([&] { return pushed; }, 20000ms));

    ASSERT_EQ(TrashService::restore(id, true), WriteResult::saved);
    ASSERT_TRUE(sync());
    EXPECT_TRUE(TrashService::rawEntries().isEmpty());
    EXPECT_EQ(server("select leave_reason from public.trash_items where user_id = $1::uuid and local_id = $2", id),
        QByteArray("restored"));
    // A second run leaves it out as well.
    ASSERT_TRUE(sync());
    EXPECT_TRUE(TrashService::rawEntries().isEmpty());
    EXPECT_TRUE(TrashService::pendingExits().empty());
}

TEST_F(TrashSyncTest, TheListingIsReadToItsEndBeforeAnythingIsRemoved)
{
    QStringList ids;
    for (int i = 0; i < 5; ++i)
        ids << trashEvent(QStringLiteral("Item %1").arg(i));
    ASSERT_TRUE(sync());
    // Pages of two rows: every synced entry is still listed, none is dropped.
    ASSERT_TRUE(sync(2));
    EXPECT_EQ(TrashService::rawEntries().size(), 5);
}

// The user deletes an item for good while a run is going on (the trash page's own, as it
// opens): that run does not bring it back from the online trash, and the run asked for by
// the deletion follows it, sending the entry that waited for room.
TEST_F(TrashSyncTest, ADeletionDuringARunIsSentByTheRunAfterIt)
{
    const QString first = trashEvent(QStringLiteral("First"));
    const QString second = trashEvent(QStringLiteral("Second"));
    const QString third = trashEvent(QStringLiteral("Third"));
    setQuota("trash_entries", 2);
    ASSERT_EQ(run().keptLocal.size(), 1);

    std::optional<TrashSyncResult> going, after, alsoAfter;
    std::optional<bool> deletedCameBack;
    TrashSyncService::sync(TrashRemote(BackendClient::current(), userId_), [&](TrashSyncResult r) {
        going = std::move(r);
        deletedCameBack = trashtest::syncedFlags().contains(first);
    });
    ASSERT_EQ(TrashService::remove(first), WriteResult::saved);
    for (auto* answer : {&after, &alsoAfter})
        TrashSyncService::sync(TrashRemote(BackendClient::current(), userId_), [answer](TrashSyncResult r) { *answer = std::move(r); });
    EXPECT_FALSE(after.has_value()) << "answered before the run going on ended";

    ASSERT_TRUE(uitest::waitUntil([&] { return after.has_value() && alsoAfter.has_value(); }, 30000ms));
    ASSERT_TRUE(going.has_value());
    EXPECT_TRUE(going->completed);
    EXPECT_EQ(deletedCameBack, false);
    for (const auto& answer : {*after, *alsoAfter}) {
        EXPECT_TRUE(answer.completed);
        EXPECT_TRUE(answer.keptLocal.isEmpty());
    }
    EXPECT_FALSE(TrashSyncService::running());
    EXPECT_EQ(trashtest::syncedFlags(), (QMap<QString, bool>{{second, true}, {third, true}}));
    EXPECT_EQ(trashtest::liveTitles(*cloud_, userId_), QByteArray("Second,Third"));
    EXPECT_TRUE(TrashService::pendingExits().empty());
}

// A run asked for during another asks for its remote only when it starts: an account
// signed out meanwhile (the remote's answer is then nothing) gets no run at all.
TEST_F(TrashSyncTest, ARunThatWaitedAsksWhetherItMayStillRun)
{
    (void)trashEvent(QStringLiteral("First"));
    std::optional<TrashSyncResult> going, waited;
    int asked = 0;
    bool mayRun = true;
    TrashSyncService::sync(TrashRemote(BackendClient::current(), userId_), [&](TrashSyncResult r) { going = std::move(r); });
    TrashSyncService::sync(
        [&]() -> std::optional<TrashRemote> {
            ++asked;
            return mayRun ? std::optional(TrashRemote(BackendClient::current(), userId_)) : std::nullopt;
        },
        [&](TrashSyncResult r) { waited = std::move(r); });
    EXPECT_EQ(asked, 0);
    mayRun = false; // signed out while the first run goes on
    ASSERT_TRUE(uitest::waitUntil([&] { return waited.has_value(); }, 30000ms));
    EXPECT_TRUE(going.has_value() && going->completed);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(waited->completed);
    EXPECT_FALSE(TrashSyncService::running());
}

// An entry the online trash has no room for stays on this device, unsynced, and the
// entries after it that fit are still sent; deleted for good afterwards, it leaves
// nothing queued and nothing online.
TEST_F(TrashSyncTest, AnEntryWithoutRoomOnlineStaysHereWhileTheOthersGo)
{
    const QString first = trashEvent(QStringLiteral("First"));
    const QString big = trashEvent(QStringLiteral("Big"), noise(60'000));
    const QString last = trashEvent(QStringLiteral("Last"));
    setQuota("trash_bytes", 20'000);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first run" : "the next run offers it again");
        const TrashSyncResult result = run();
        EXPECT_TRUE(result.completed);
        ASSERT_EQ(result.keptLocal.size(), 1);
        EXPECT_EQ(result.keptLocal.first().id, big);
        EXPECT_EQ(trashtest::syncedFlags(), (QMap<QString, bool>{{first, true}, {big, false}, {last, true}}));
        EXPECT_EQ(trashtest::liveTitles(*cloud_, userId_), QByteArray("First,Last"));
        const auto payload = TrashService::readPayload(big);
        ASSERT_TRUE(payload.has_value());
        EXPECT_EQ(payload->value("notes", Json()).get<std::string>().size(), 60'000u);
    }

    ASSERT_EQ(TrashService::remove(big), WriteResult::saved);
    ASSERT_EQ(TrashService::pendingExits().size(), 1u);
    const TrashSyncResult result = run();
    EXPECT_TRUE(result.completed);
    EXPECT_TRUE(result.keptLocal.isEmpty());
    EXPECT_TRUE(TrashService::pendingExits().empty());
    EXPECT_EQ(server("select count(*) from public.trash_items where user_id = $1::uuid and local_id = $2", big), QByteArray("0"));
    EXPECT_EQ(trashtest::syncedFlags(), (QMap<QString, bool>{{first, true}, {last, true}}));
}

// An entry with a field longer than the server keeps (a title of 1,500 characters) is refused
// for good: it stays here like one without room, and the entries after it still go.
TEST_F(TrashSyncTest, AnEntryTheServerFindsTooLargeStaysHereWhileTheOthersGo)
{
    const QString first = trashEvent(QStringLiteral("First"));
    const QString wordy = trashEvent(QString(1500, u'W'));
    const QString last = trashEvent(QStringLiteral("Last"));
    const TrashSyncResult result = run();
    EXPECT_TRUE(result.completed);
    ASSERT_EQ(result.keptLocal.size(), 1);
    EXPECT_EQ(result.keptLocal.first().id, wordy);
    EXPECT_EQ(trashtest::syncedFlags(), (QMap<QString, bool>{{first, true}, {wordy, false}, {last, true}}));
    EXPECT_EQ(trashtest::liveTitles(*cloud_, userId_), QByteArray("First,Last"));
}

// The online trash full by its number of items: deleting an item for good here makes the
// room, and the next run sends the entry that waited.
TEST_F(TrashSyncTest, RoomMadeByDeletingLetsTheWaitingEntryGo)
{
    const QString first = trashEvent(QStringLiteral("First"));
    const QString second = trashEvent(QStringLiteral("Second"));
    const QString third = trashEvent(QStringLiteral("Third"));
    setQuota("trash_entries", 2);
    // What each run found is kept in one record, read by the trash page and Sync now alike.
    int told = 0;
    QObject listener;
    QObject::connect(TrashKeptHere::instance(), &TrashKeptHere::changed, &listener, [&told] { ++told; });
    TrashSyncResult result = run();
    EXPECT_TRUE(result.completed);
    ASSERT_EQ(result.keptLocal.size(), 1);
    EXPECT_EQ(result.keptLocal.first().id, third);
    EXPECT_EQ(trashtest::liveTitles(*cloud_, userId_), QByteArray("First,Second"));
    EXPECT_EQ(TrashKeptHere::ids(), QSet<QString>{third});
    EXPECT_EQ(told, 1);

    // A run that never reaches the entries says nothing of the room online.
    cloud_->stopGateway();
    EXPECT_FALSE(run().completed);
    EXPECT_EQ(TrashKeptHere::ids(), QSet<QString>{third});
    QString error;
    ASSERT_TRUE(cloud_->restartGateway(&error)) << error.toStdString();

    ASSERT_EQ(TrashService::remove(first), WriteResult::saved);
    result = run();
    EXPECT_TRUE(result.completed);
    EXPECT_TRUE(result.keptLocal.isEmpty());
    EXPECT_EQ(trashtest::syncedFlags(), (QMap<QString, bool>{{second, true}, {third, true}}));
    EXPECT_EQ(trashtest::liveTitles(*cloud_, userId_), QByteArray("Second,Third"));
    EXPECT_TRUE(TrashKeptHere::ids().isEmpty());
    EXPECT_EQ(told, 2);
}

} // namespace
