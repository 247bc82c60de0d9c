/*
 * Checks the records that entries leave behind when they go out of the trash, each holding just an
 * id and a reason, and kept until the backend's answer is passed to acknowledgeExit. An entry is
 * first recorded or taken in from the server, may be marked as synced, and then leaves by removal,
 * restore, emptying or expiry; the way out and the synced mark decide whether a record is queued.
 * The index, the payloads and the queue share one preference store, so several tests compare its
 * raw text. Entries arriving through addFromServer take the opposite road.
 */
#include "logic/persistence/TrashExits.h"

#include "TrashTestFixture.h"
#include "logic/persistence/TeamDataService.h"
#include "logic/persistence/TrashIndex.h"

namespace {

class TrashExitsTest : public TrashStoreTest {
protected:
    void SetUp() override
    {
        TrashStoreTest::SetUp();
        // t1 is active and stays; t2 is there to be deleted as a whole team.
        EXPECT_EQ(TeamsService::replaceAll({ team("t1", "Lions"), team("t2", "Bears") }, QStringLiteral("t1")), WriteResult::saved);
    }

    // Records one exercise and gives its trash id.
    QString trashed(const char* name, bool synced)
    {
        // The trash id is made inside recordCatalogItem, so the new entry is found by comparing
        // with the ids known before.
        const QSet<QString> before = TrashService::idsOf(TrashKind::catalog);
        EXPECT_EQ(TrashService::recordCatalogItem(exercise("c1", name)), WriteResult::saved);
        const QString id = *TrashService::newestIdSince(TrashKind::catalog, before);
        // A new entry starts out unsynced; the mark means that the backend knows it.
        if (synced)
            EXPECT_EQ(TrashService::markSynced(id), WriteResult::saved);
        return id;
    }

    static TrashEntry entry(const char* id)
    {
        TrashEntry e;
        e.id = QString::fromLatin1(id);
        e.kind = TrashKind::sheet;
        e.title = QStringLiteral("Ricezione");
        e.deletedAt = DateTime::fromMicrosSinceEpoch(kTestNowMicros, true);
        return e;
    }
};

TEST_F(TrashExitsTest, EveryWayOutQueuesItsRecordWithoutThePayload)
{
    // A restore is queued only for a synced entry, as the backend has nothing to forget otherwise.
    // Removal, emptying and expiry are queued either way, except that an unsynced entry whose
    // payload is missing leaves no record when removed.
    enum class Way { remove, restore, empty, expire, removeWithoutPayload };
    const struct {
        Way way;
        bool synced;
        const char* reason; // nullptr: nothing queued
    } cases[] = {
        { Way::remove, true, "deleted" },
        { Way::remove, false, "deleted" },
        { Way::restore, true, "restored" },
        { Way::restore, false, nullptr },
        { Way::empty, true, "emptied" },
        { Way::empty, false, "emptied" },
        { Way::expire, true, "expired" },
        { Way::expire, false, "expired" },
        { Way::removeWithoutPayload, false, nullptr },
        { Way::removeWithoutPayload, true, "deleted" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.way) << " synced " << c.synced);
        // The expiry rounds move the clock on by 16 days, so each round sets it back.
        clock().setMicros(kTestNowMicros);
        const QString id = trashed("Bagher", c.synced);
        switch (c.way) {
        case Way::remove:
            EXPECT_EQ(TrashService::remove(id), WriteResult::saved);
            break;
        case Way::restore:
            ASSERT_EQ(TrashService::restore(id), WriteResult::saved);
            break;
        case Way::empty:
            TrashService::empty();
            break;
        case Way::expire:
            // Sixteen days is one more than the default retention of fifteen.
            clock().advanceSeconds(16 * 86400);
            TrashService::purgeExpired();
            break;
        case Way::removeWithoutPayload:
            // Takes the payload away behind the service's back, leaving an entry that points at
            // nothing.
            store->remove(TrashService::payloadKey(id));
            EXPECT_EQ(TrashService::remove(id), WriteResult::saved);
            break;
        }
        const QString expected = c.reason ? QStringLiteral(R"([{"local_id":"%1","reason":"%2"}])").arg(id, c.reason)
                                          : QStringLiteral("[]");
        EXPECT_EQ(exitsText(), expected);
        EXPECT_TRUE(TrashService::rawEntries().isEmpty());
        // Empties the queue for the next round. It also reports saved in the rounds where nothing
        // was queued.
        EXPECT_EQ(TrashService::acknowledgeExit(id), WriteResult::saved);
        // A restore puts c1 back into the catalog, so that has to be emptied as well.
        EXPECT_EQ(TrainingSheetService::saveCatalog({}), WriteResult::saved);
    }
}

TEST_F(TrashExitsTest, ServerItemHasItsKeysInOrderWithAllCounts)
{
    TrashEntry e = entry("1763152265123456_0");
    // An entry without an item date has no item_date key at all, while counts are sent even when
    // zero. The deletion time goes out in milliseconds: 1763152265123, against the microseconds
    // 1763152265123456 in the id.
    EXPECT_EQ(json::dump(TrashService::serverItem(e)),
        R"({"local_id":"1763152265123456_0","kind":"sheet","title":"Ricezione","matches":0,"events":0,)"
        R"("sheets":0,"deleted_at":1763152265123})");
    e.kind = TrashKind::team;
    // The date is written with milliseconds and without a time zone, between the title and the
    // counts.
    e.itemDate = DateTime::fromParts(2025, 11, 21, 18, 0);
    e.matches = 2;
    e.sheets = 1;
    EXPECT_EQ(json::dump(TrashService::serverItem(e)),
        R"({"local_id":"1763152265123456_0","kind":"team","title":"Ricezione",)"
        R"("item_date":"2025-11-21T18:00:00.000","matches":2,"events":0,"sheets":1,"deleted_at":1763152265123})");
}

TEST_F(TrashExitsTest, TeamItemsLeaveNoPersonalDataInTheQueue)
{
    EXPECT_EQ(ScheduleService::saveAll({ event("ev1", "t2") }), WriteResult::saved);
    EXPECT_EQ(TeamDataService::deleteTeamAndData(QStringLiteral("t2"), true), WriteResult::saved);
    const QString id = TrashService::rawEntries().at(0).id;
    EXPECT_EQ(TrashService::remove(id), WriteResult::saved);
    // The team's name and its event went with the payload; only the id and the reason remain.
    EXPECT_EQ(exitsText(), QStringLiteral(R"([{"local_id":"%1","reason":"deleted"}])").arg(id));
}

TEST_F(TrashExitsTest, AcknowledgeDropsEveryRecordOfTheIdAndTheKeyWithTheLast)
{
    TrashService::setSignedInCheck([] { return true; });
    const TrashEntry a = entry("1_0").copyWith(true);
    const TrashEntry b = entry("2_0").copyWith(true);
    EXPECT_EQ(TrashExits::queue(a, TrashExits::kDeleted, true), WriteResult::saved);
    EXPECT_EQ(TrashExits::queue(b, TrashExits::kDeleted, true), WriteResult::saved);
    // Entry a is queued again with another reason, and one acknowledgement of 1_0 must leave
    // neither record.
    EXPECT_EQ(TrashExits::queue(a, TrashExits::kRestored, true), WriteResult::saved);
    EXPECT_EQ(TrashService::acknowledgeExit(QStringLiteral("1_0")), WriteResult::saved);
    EXPECT_EQ(exitsText(), R"([{"local_id":"2_0","reason":"deleted"}])");
    // Acknowledging an id that is not queued succeeds and leaves the queue as it was.
    EXPECT_EQ(TrashService::acknowledgeExit(QStringLiteral("9_9")), WriteResult::saved);
    EXPECT_EQ(TrashService::pendingExits().size(), 1u);
    EXPECT_EQ(TrashService::acknowledgeExit(QStringLiteral("2_0")), WriteResult::saved);
    EXPECT_FALSE(store->contains(TrashExits::kKey));
}

TEST_F(TrashExitsTest, QueueIsCappedOnlyWhileNobodyIsSignedIn)
{
    Json full = Json::array();
    // Fills the queue exactly to its limit with 0_0, 1_0 and so on, written directly so that
    // queue() has not trimmed anything yet.
    for (int i = 0; i < TrashExits::kMaxWhileSignedOut; ++i)
        full.push_back(Json::object({ { "local_id", std::to_string(i) + "_0" }, { "reason", "deleted" } }));
    store->setString(TrashExits::kKey, json::dump(full));

    // One more while signed out pushes out 0_0, so the size stays at the limit and new_0 stands
    // last.
    EXPECT_EQ(TrashExits::queue(entry("new_0").copyWith(true), TrashExits::kDeleted, true), WriteResult::saved);
    auto pending = TrashService::pendingExits();
    ASSERT_EQ(pending.size(), size_t(TrashExits::kMaxWhileSignedOut));
    EXPECT_EQ(pending.front()["local_id"], "1_0"); // the oldest went
    EXPECT_EQ(pending.back()["local_id"], "new_0");

    TrashService::setSignedInCheck([] { return true; });
    // Once somebody is signed in nothing is dropped, and the queue grows to one above the limit.
    EXPECT_EQ(TrashExits::queue(entry("newer_0").copyWith(true), TrashExits::kDeleted, true), WriteResult::saved);
    EXPECT_EQ(TrashService::pendingExits().size(), size_t(TrashExits::kMaxWhileSignedOut) + 1);

    // A check that throws counts as signed out, and the exception does not reach the caller.
    TrashService::setSignedInCheck([]() -> bool { throw std::runtime_error("no client"); });
    EXPECT_FALSE(TrashExits::signedIn());
}

TEST_F(TrashExitsTest, UnreadableQueueIsSetAsideBeforeItIsReplaced)
{
    store->setString(TrashExits::kKey, QStringLiteral("[{"));
    EXPECT_TRUE(TrashService::pendingExits().empty());
    // The queue cannot be read, so its text is copied aside first and the new record starts a
    // fresh list.
    EXPECT_EQ(TrashExits::queue(entry("1_0").copyWith(true), TrashExits::kDeleted, true), WriteResult::saved);
    EXPECT_EQ(stored(TrashExits::kKey + QStringLiteral("_corrupt")), QStringLiteral("[{"));
    EXPECT_EQ(exitsText(), R"([{"local_id":"1_0","reason":"deleted"}])");
}

TEST_F(TrashExitsTest, ServerItemsAreTakenInOnceAndMarkedSynced)
{
    const QString local = trashed("Bagher", false);
    const QString localPayload = stored(TrashService::payloadKey(local));

    EXPECT_EQ(TrashService::addFromServer(entry("42_7"), Json::object({ { "id", "s9" }, { "title", "Muro" } })),
        WriteResult::saved);
    // A server item with the id of a local entry must not replace it. The different title and
    // payload would show if it did.
    TrashEntry sameId = entry(local.toLatin1().constData());
    sameId.title = QStringLiteral("From elsewhere");
    // The answer is saved although nothing was taken in, because the entry is already there.
    EXPECT_EQ(TrashService::addFromServer(sameId, Json::object({ { "id", "x" } })), WriteResult::saved);

    const auto entries = TrashService::rawEntries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].title, QStringLiteral("Bagher"));
    EXPECT_FALSE(entries[0].synced);
    EXPECT_EQ(stored(TrashService::payloadKey(local)), localPayload);
    EXPECT_EQ(entries[1].id, QStringLiteral("42_7"));
    // What comes from the server is known there, so it is marked as synced on arrival.
    EXPECT_TRUE(entries[1].synced);
    EXPECT_EQ(json::requireString(*TrashService::readPayload(QStringLiteral("42_7")), "title"), QStringLiteral("Muro"));

    // Ids from the backend name preference keys: only trash ids are taken in.
    for (const char* bad : { "", "../x", "1_2_3", "abc_1", "1_0\n" }) {
        // An id is digits, one underscore and digits. The trailing line feed matters because a
        // pattern ending in $ can let it through.
        EXPECT_EQ(TrashService::addFromServer(entry(bad), Json::object()), WriteResult::refused) << bad;
    }
    EXPECT_EQ(TrashService::rawEntries().size(), 2);

    EXPECT_EQ(TrashService::markSynced(local), WriteResult::saved);
    EXPECT_TRUE(TrashService::rawEntries()[0].synced);
    const auto before = all();
    // Marking an unknown id succeeds without touching the store, which the comparison of its whole
    // content shows.
    EXPECT_EQ(TrashService::markSynced(QStringLiteral("7_7")), WriteResult::saved);
    EXPECT_EQ(all(), before);

    // Unlike remove, this drops the entry and its payload without queueing an exit, even though
    // the entry is synced.
    EXPECT_EQ(TrashService::removeLocalOnly(QStringLiteral("42_7")), WriteResult::saved);
    EXPECT_EQ(TrashService::rawEntries().size(), 1);
    EXPECT_FALSE(store->contains(TrashService::payloadKey(QStringLiteral("42_7"))));
    EXPECT_EQ(exitsText(), "[]");
}

TEST_F(TrashExitsTest, RawEntriesNeitherPurgeNorSort)
{
    const QString first = trashed("A", false);
    clock().advanceSeconds(60);
    trashed("B", false);
    // Both entries are now past the retention, yet rawEntries still gives them, oldest first.
    clock().advanceSeconds(20 * 86400);
    const auto raw = TrashService::rawEntries();
    ASSERT_EQ(raw.size(), 2);
    EXPECT_EQ(raw[0].id, first);
    EXPECT_EQ(TrashService::readPayload(first).value_or(Json()).value("name", ""), "A");
    // Valid JSON that is not an object does not count as a payload.
    store->setString(TrashService::payloadKey(first), QStringLiteral("[1]"));
    EXPECT_FALSE(TrashService::readPayload(first).has_value());
    // list() purges before it answers, so both expired entries are gone.
    EXPECT_TRUE(TrashService::list().isEmpty());
}

} // namespace
