/*
 * Pins how a calendar event is read from JSON and written back. Text goes through parsed() into
 * ScheduleEvent::fromJson(), and the output of toJson() is compared as a dumped string, so key
 * order counts as well as values. Unknown words fall back to defaults, while missing required keys
 * and wrong types throw JsonFormatError.
 */
#include "models/ScheduleEvent.h"

#include "support/TestEnvironment.h"

namespace {

class ScheduleEventTest : public VkTest { };

// The parse result is dereferenced at once, so the text must be valid JSON.
Json parsed(const char* text)
{
    return *json::parse(QByteArray(text));
}

TEST_F(ScheduleEventTest, FullEventRoundTripsInKeyOrder)
{
    const char* text
        = R"({"id":"1731","type":"match","date":"2025-11-20T00:00:00.000","teamId":"t1",)"
          R"("startTime":"18:30","endTime":"20:30","notes":"bring ids","meetingTime":"17:45",)"
          R"("gymName":"G","gymAddress":"Via 1","weightsStartTime":"10:00","weightsEndTime":"11:00",)"
          R"("opponent":"Lupi","isHome":false,"matchGymName":"PalaLupi","matchGymAddress":"Via 2",)"
          R"("matchCode":"A12","refereeInfo":"R1","refereeInfo2":"R2","title":"T",)"
          R"("attendances":[{"playerId":"p1","status":"presente"},{"playerId":"p2","status":"malattia"}]})";
    const ScheduleEvent e = ScheduleEvent::fromJson(parsed(text));
    EXPECT_EQ(json::dump(e.toJson()), QString::fromUtf8(text));
    EXPECT_EQ(e.type, EventType::match);
    EXPECT_EQ(e.attendances[1].status, AttendanceStatus::malattia);
}

TEST_F(ScheduleEventTest, DefaultsForUnknownOrMissingValues)
{
    // An unknown type becomes other; an unknown status and a missing one both become presente.
    const ScheduleEvent e = ScheduleEvent::fromJson(parsed(
        R"({"id":"1","type":"party","date":"2025-11-20","attendances":[{"playerId":"p1","status":"sleeping"},{"playerId":"p2"}]})"));
    EXPECT_EQ(e.type, EventType::other);
    EXPECT_TRUE(e.isHome);
    EXPECT_EQ(e.attendances[0].status, AttendanceStatus::presente);
    EXPECT_EQ(e.attendances[1].status, AttendanceStatus::presente);
    // A null isHome reads as true and is then written out, as is the default type. The date gains
    // a midnight time, and absent optional keys stay absent.
    EXPECT_EQ(json::dump(ScheduleEvent::fromJson(parsed(R"({"id":"2","date":"2025-11-20","isHome":null})")).toJson()),
        R"({"id":"2","type":"other","date":"2025-11-20T00:00:00.000","isHome":true})");
}

TEST_F(ScheduleEventTest, WrongShapesFailTheEvent)
{
    // Each text has one defect: id or date missing or malformed, an optional field of the wrong
    // type, or an attendance that is no object or has no playerId.
    const char* cases[] = {
        R"({"date":"2025-11-20"})",
        R"({"id":1,"date":"2025-11-20"})",
        R"({"id":"1"})",
        R"({"id":"1","date":"tomorrow"})",
        R"({"id":"1","date":"2025-11-20","notes":5})",
        R"({"id":"1","date":"2025-11-20","isHome":"yes"})",
        R"({"id":"1","date":"2025-11-20","attendances":{}})",
        R"({"id":"1","date":"2025-11-20","attendances":[1]})",
        R"({"id":"1","date":"2025-11-20","attendances":[{"status":"assente"}]})",
    };
    for (const char* c : cases)
        EXPECT_THROW(ScheduleEvent::fromJson(parsed(c)), JsonFormatError) << c;
}

TEST_F(ScheduleEventTest, WithTeamChangesOnlyTheTeam)
{
    const ScheduleEvent e = ScheduleEvent::fromJson(parsed(R"({"id":"1","date":"2025-11-20","gymName":"G"})"));
    const ScheduleEvent moved = e.withTeam(QStringLiteral("t9"));
    EXPECT_EQ(moved.teamId, QStringLiteral("t9"));
    // The source event has no team, so clearing the team again must give an equal event; any other
    // changed field would show here.
    EXPECT_EQ(moved.withTeam(std::nullopt), e);
}

} // namespace
