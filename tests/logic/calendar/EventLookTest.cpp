/*
 * Checks the texts and colours an event is shown with: the header time, the label, and the list of
 * detail lines, which depends on the type. One training is filled in and then copied into a match
 * and a weights event, so fields that do not belong to the new type are present and have to be
 * ignored.
 */
#include "logic/calendar/EventLook.h"

#include "l10n/AppLocalizations.h"
#include "support/TestEnvironment.h"

namespace {

class EventLookTest : public VkTest {
protected:
    const AppLocalizations& en = lookupAppLocalizations(QStringLiteral("en"));
};

// Reduces the details to their texts, so the comparisons cover wording and order and nothing else
// a Detail carries.
QStringList texts(const QList<EventLook::Detail>& details)
{
    QStringList out;
    for (const EventLook::Detail& d : details)
        out << d.text;
    return out;
}

TEST_F(EventLookTest, RefereesReadAsGiven)
{
    // The numbering depends on who is known: a first referee alone appears without "1st", but a
    // second one alone keeps "2nd".
    struct Case {
        std::optional<QString> first, second;
        const char* line;
    } const cases[] = {
        { "A", "B", "1st A \u00B7 2nd B" },
        { "A", std::nullopt, "A" },
        { std::nullopt, "B", "2nd B" },
    };
    for (const Case& c : cases) {
        ScheduleEvent match;
        match.type = EventType::match;
        match.refereeInfo = c.first;
        match.refereeInfo2 = c.second;
        EXPECT_EQ(texts(EventLook::details(match, en)), QStringList { QString::fromUtf8(c.line) });
    }
}

TEST_F(EventLookTest, HeaderTimeAndDetailsByType)
{
    ScheduleEvent training;
    training.type = EventType::training;
    training.startTime = QStringLiteral("18:00");
    training.endTime = QStringLiteral("19:30");
    training.gymName = QStringLiteral("Hall A");
    training.gymAddress = QStringLiteral("Main St 1");
    training.meetingTime = QStringLiteral("17:45");
    // Present but empty, which must add no line, just like absent notes.
    training.notes = QString();
    EXPECT_EQ(EventLook::headerTime(training), QStringLiteral("18:00 \u2013 19:30"));
    EXPECT_EQ(texts(EventLook::details(training, en)),
        (QStringList { "Hall A", "Main St 1", "Meet-up: 17:45" }));

    // The copy still has the training's end time and gym. The match shows neither: its header is
    // the start alone, and its venue comes from the match fields. An address without a gym name
    // gives no line, so the match code follows directly after the opponent.
    ScheduleEvent match = training;
    match.type = EventType::match;
    match.isHome = false;
    match.opponent = QStringLiteral("Lions");
    match.matchGymAddress = QStringLiteral("Only an address");
    match.matchCode = QStringLiteral("A12");
    match.notes = QStringLiteral("Bring ids");
    EXPECT_EQ(EventLook::headerTime(match), QStringLiteral("18:00"));
    EXPECT_EQ(EventLook::label(match, en), QStringLiteral("Match \u2013 Away"));
    EXPECT_EQ(texts(EventLook::details(match, en)),
        (QStringList { "vs Lions", "Match code: A12", "Meet-up: 17:45", "Bring ids" }));
    match.matchGymName = QStringLiteral("PalaLions");
    // Index 1 is the place right after the opponent; name and address now share one line.
    EXPECT_EQ(texts(EventLook::details(match, en))[1], QStringLiteral("PalaLions \u2013 Only an address"));
    EXPECT_EQ(EventLook::typeColor(match), QColor(0x6A, 0x1B, 0x9A));
    match.isHome = true;
    EXPECT_EQ(EventLook::typeColor(match), QColor(0x15, 0x65, 0xC0));

    ScheduleEvent weights = training;
    weights.type = EventType::weights;
    // The meeting time copied from the training is not shown for weights.
    EXPECT_EQ(texts(EventLook::details(weights, en)), (QStringList { "Hall A", "Main St 1" }));
    EXPECT_EQ(EventLook::headerTime(weights), QStringLiteral("18:00 \u2013 19:30"));
    weights.startTime.reset();
    // The end time is still set, but without a start nothing is shown.
    EXPECT_EQ(EventLook::headerTime(weights), QString());
}

} // namespace
