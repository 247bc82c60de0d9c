/*
 * Checks how schedule events are filed under a team, replaced, deleted and kept when they can't be
 * read. Events go in through ScheduleService, or as raw JSON in the preference store where a test
 * needs data the service would not write itself, and are then read back through load or from the
 * stored text. The counters, trash list and failure switch come from the shared store fixture, so
 * a test can check side effects next to the WriteResult.
 */
#include "logic/persistence/ScheduleService.h"
#include "logic/persistence/TrainingSheetService.h"

#include "StoreTestFixture.h"
#include "logic/persistence/TeamsService.h"

namespace {

class ScheduleServiceTest : public StoreTest {
protected:
    // Leaving teamId out keeps it unset, which is the input the team-joining test depends on. The
    // date is the same for each event, so events from this helper differ only in id and team.
    static ScheduleEvent event(const char* id, std::optional<QString> teamId = std::nullopt)
    {
        ScheduleEvent e;
        e.id = QString::fromLatin1(id);
        e.date = DateTime::fromParts(2025, 11, 20);
        e.teamId = std::move(teamId);
        return e;
    }

    // Keeps the order of the list, so comparing the result checks the order as well as the
    // members.
    static QStringList ids(const QList<ScheduleEvent>& events)
    {
        QStringList out;
        for (const ScheduleEvent& e : events)
            out << e.id;
        return out;
    }
};

TEST_F(ScheduleServiceTest, EventsWithoutTeamJoinTheActiveOne)
{
    EXPECT_EQ(ScheduleService::addOrUpdate(event("e0")), WriteResult::saved); // no team exists
    EXPECT_FALSE(ScheduleService::load()[0].teamId.has_value());
    // With no active team the result is empty: an event without a team does not count as belonging
    // to "no active team".
    EXPECT_TRUE(ScheduleService::loadForActiveTeam().isEmpty());

    EXPECT_EQ(TeamsService::replaceAll({ team("t1", "A"), team("t2", "B") }, QStringLiteral("t1")), WriteResult::saved);
    EXPECT_EQ(ScheduleService::addOrUpdate(event("e1")), WriteResult::saved);
    EXPECT_EQ(ScheduleService::addOrUpdate(event("e2", QStringLiteral("t2"))), WriteResult::saved);
    // e1 was saved without a team while t1 was active and got t1. e0, stored before any team
    // existed, is not adopted afterwards.
    EXPECT_EQ(ids(ScheduleService::loadForActiveTeam()), QStringList { "e1" });
    EXPECT_EQ(TeamsService::setActive(QStringLiteral("t2")), WriteResult::saved);
    // e1 does not follow the switch to t2, so the team is fixed when the event is saved and not
    // worked out when it is read.
    EXPECT_EQ(ids(ScheduleService::loadForActiveTeam()), QStringList { "e2" });
    EXPECT_EQ(changeSignals, 3);
    EXPECT_EQ(reschedules, 4); // three event saves and the team replacement
}

TEST_F(ScheduleServiceTest, UpdateReplacesTheFirstAndDeleteRemovesAllButTrashesOne)
{
    // Written straight to the store because two events with the same id can't be built up through
    // addOrUpdate, which would replace the first with the second.
    prefs().setString("schedule_events_v1",
        R"([{"id":"e1","date":"2025-11-20","notes":"a"},{"id":"e1","date":"2025-11-21","notes":"b"}])");
    ScheduleEvent changed = event("e1", QStringLiteral("t1"));
    changed.notes = QStringLiteral("c");
    EXPECT_EQ(ScheduleService::addOrUpdate(changed), WriteResult::saved);
    const auto events = ScheduleService::load();
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].notes, QStringLiteral("c"));
    EXPECT_EQ(events[1].notes, QStringLiteral("b"));

    EXPECT_EQ(ScheduleService::remove(QStringLiteral("e1")), WriteResult::saved);
    EXPECT_TRUE(ScheduleService::load().isEmpty());
    // Both events with id e1 are gone, yet the trash holds a single entry for that id.
    EXPECT_EQ(trashed, QStringList { "event:e1" });

    // Deleting an id no event has records nothing and still rewrites the list.
    changeSignals = 0;
    EXPECT_EQ(ScheduleService::remove(QStringLiteral("nope")), WriteResult::saved);
    EXPECT_EQ(trashed.size(), 1);
    EXPECT_EQ(changeSignals, 1);
}

TEST_F(ScheduleServiceTest, AnEventWhoseTrashCopyFailsIsNotDeleted)
{
    ASSERT_EQ(ScheduleService::addOrUpdate(event("e1", QStringLiteral("t1"))), WriteResult::saved);
    // The fake recorder reads this flag through a pointer at each copy, so setting it now affects
    // the next delete.
    trashFails = true;
    EXPECT_EQ(ScheduleService::remove(QStringLiteral("e1")), WriteResult::failed);
    // The event survives because deletion depends on the trash copy succeeding first. The sheet
    // store below keeps the same rule.
    EXPECT_EQ(ScheduleService::load().size(), 1);

    TrainingSheet sheet;
    sheet.id = QStringLiteral("s1");
    ASSERT_EQ(TrainingSheetService::addOrUpdateSheet(sheet), WriteResult::saved);
    EXPECT_EQ(TrainingSheetService::deleteSheet(QStringLiteral("s1")), WriteResult::failed);
    EXPECT_EQ(TrainingSheetService::loadSheets().size(), 1);
}

TEST_F(ScheduleServiceTest, UnreadableEventsAreKeptAndEmptyIdsReplacedOnce)
{
    // One readable event, one whose date can't be parsed, and one with an empty id. Load returns
    // the first and the third, so first[1] is the event that was given an id.
    prefs().setString("schedule_events_v1",
        R"([{"id":"e1","date":"2025-11-20"},{"id":"e2","date":"soon"},{"id":"","date":"2025-11-22"}])");
    const auto first = ScheduleService::load();
    ASSERT_EQ(first.size(), 2);
    EXPECT_TRUE(ScheduleService::lastReadPartial());
    EXPECT_EQ(PersistenceHealth::partialStores(), QStringList { "schedule" });
    const QString madeId = first[1].id;
    EXPECT_FALSE(madeId.isEmpty());
    // Time moves on so that an id made afresh from the clock at each load would differ. The second
    // load must give the same id.
    clock().advanceSeconds(2);
    EXPECT_EQ(ScheduleService::load()[1].id, madeId);

    EXPECT_EQ(ScheduleService::addOrUpdate(event("e3")), WriteResult::saved);
    const Json stored = *json::parse(text("schedule_events_v1"));
    // Saving e3 must not drop what load could not read. The list holds e1, the event with the made
    // id and e3, followed by the unreadable e2 at index 3 with its text unchanged.
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(json::dump(stored[3]), R"({"id":"e2","date":"soon"})");

    // A new event without id never takes the id of another.
    EXPECT_EQ(ScheduleService::addOrUpdate(event("")), WriteResult::saved);
    // The readable events are e1, the one with the made id, e3 and the new one. Had the empty id
    // matched an existing event, the count would have stayed at 3.
    EXPECT_EQ(ScheduleService::load().size(), 4);

    EXPECT_EQ(ScheduleService::clear(), WriteResult::saved);
    // Checked before the next load, so it is clear itself that takes back the partial-read report.
    EXPECT_FALSE(PersistenceHealth::hasPartialRead());
    EXPECT_TRUE(ScheduleService::load().isEmpty());
}

TEST_F(ScheduleServiceTest, FollowedTeamEventsAreNotChanged)
{
    EXPECT_EQ(TeamsService::replaceAll({ team("t1", "A") }, QStringLiteral("t1")), WriteResult::saved);
    EXPECT_EQ(ScheduleService::addOrUpdate(event("e1")), WriteResult::saved);
    // The follower entry comes after e1 is saved, because from here on writes to the active team's
    // events are refused.
    EXPECT_EQ(GuestTeamsService::add(follower("t1")), WriteResult::saved);
    const auto before = snapshot();
    EXPECT_EQ(ScheduleService::addOrUpdate(event("e2")), WriteResult::refused);
    EXPECT_EQ(ScheduleService::remove(QStringLiteral("e1")), WriteResult::refused);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(trashed.isEmpty());
}

} // namespace
