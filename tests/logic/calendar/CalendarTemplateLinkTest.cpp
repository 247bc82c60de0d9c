/*
 * Checks how a schedule event becomes a calendar link, first piece by piece (dates, title,
 * details, location) and then as a complete URL. Events start from onMarch7, which fixes the day
 * and leaves the rest to the test. The last test takes the finished URL apart again, so it covers
 * the encoding and the order of the query fields as well as their values.
 */
#include "logic/calendar/CalendarTemplateLink.h"

#include "l10n/AppLocalizations.h"
#include "logic/calendar/EventLook.h"
#include "support/TestEnvironment.h"

#include <QUrlQuery>

namespace {

class CalendarTemplateLinkTest : public VkTest {
protected:
    // Fixed to English because the expected titles and details below are spelled out in that
    // language.
    const AppLocalizations& en = lookupAppLocalizations(QStringLiteral("en"));
};

// Fields not set here keep the defaults of ScheduleEvent; the match test relies on that, expecting
// a home match without setting isHome.
ScheduleEvent onMarch7(EventType type, std::optional<QString> start = std::nullopt, std::optional<QString> end = std::nullopt)
{
    ScheduleEvent e;
    e.id = QStringLiteral("1");
    e.type = type;
    e.date = DateTime::fromParts(2025, 3, 7);
    e.startTime = std::move(start);
    e.endTime = std::move(end);
    return e;
}

TEST_F(CalendarTemplateLinkTest, DatesFromTheParsedHourAndMinute)
{
    // Without an end, the end is two hours after the start, so 23:30 runs to 01:30 on March 8.
    // Without a start, both sides are midnight and no two hours are added. "ab:cd" still counts as
    // a start: it reads as 00:00 and ends at 02:00. 24:30 rolls over to 00:30 on the next day, and
    // seconds are dropped, so 20:15:59 gives 201500.
    struct Case {
        std::optional<QString> start, end;
        const char* dates;
    } const cases[] = {
        { "18:00", std::nullopt, "20250307T180000/20250307T200000" },
        { std::nullopt, std::nullopt, "20250307T000000/20250307T000000" },
        { "23:30", std::nullopt, "20250307T233000/20250308T013000" },
        { "18:00", "19:30", "20250307T180000/20250307T193000" },
        // Unusual texts still give well-formed times.
        { "8:5", std::nullopt, "20250307T080500/20250307T100500" },
        { "18:30:00", std::nullopt, "20250307T183000/20250307T203000" },
        { "ab:cd", std::nullopt, "20250307T000000/20250307T020000" },
        { "19", "20:15:59", "20250307T190000/20250307T201500" },
        { "24:30", std::nullopt, "20250308T003000/20250308T023000" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dates);
        EXPECT_EQ(CalendarTemplateLink::dates(onMarch7(EventType::training, c.start, c.end)), QString::fromLatin1(c.dates));
    }
}

TEST_F(CalendarTemplateLinkTest, TitlesDetailsAndPlaces)
{
    ScheduleEvent training = onMarch7(EventType::training, QStringLiteral("18:00"));
    training.gymName = QStringLiteral("Hall A");
    training.meetingTime = QStringLiteral("17:30");
    training.notes = QStringLiteral("Bring balls");
    EXPECT_EQ(CalendarTemplateLink::title(training, en), QStringLiteral("Training \u2013 Hall A"));
    EXPECT_EQ(CalendarTemplateLink::details(training, en), QStringLiteral("Meet-up: 17:30\nBring balls"));
    EXPECT_EQ(CalendarTemplateLink::location(training), QStringLiteral("Hall A"));

    // Both gymName and matchGymName are filled, which shows that a match takes its place from the
    // match fields and joins name and address with a comma.
    ScheduleEvent match = onMarch7(EventType::match);
    match.opponent = QStringLiteral("Lions");
    match.matchGymName = QStringLiteral("Hall A");
    match.matchGymAddress = QStringLiteral("Main St 1");
    match.gymName = QStringLiteral("Not this one");
    EXPECT_EQ(CalendarTemplateLink::title(match, en), QStringLiteral("Home vs Lions"));
    EXPECT_EQ(CalendarTemplateLink::location(match), QStringLiteral("Hall A, Main St 1"));
    match.isHome = false;
    match.opponent.reset();
    // A missing opponent leaves the "vs " with its trailing space in place.
    EXPECT_EQ(CalendarTemplateLink::title(match, en), QStringLiteral("Away vs "));

    ScheduleEvent party = onMarch7(EventType::other);
    party.title = QStringLiteral("Party");
    party.gymName = QStringLiteral("Hall A");
    EXPECT_EQ(CalendarTemplateLink::title(party, en), QStringLiteral("Party"));
    // The same event reads differently elsewhere: the label puts the type in front, while the link
    // title is the bare event title.
    EXPECT_EQ(EventLook::label(party, en), QStringLiteral("Other \u2013 Party"));
    // The gym name is set on purpose: an event of type other has no location even so.
    EXPECT_EQ(CalendarTemplateLink::location(party), QString());
    EXPECT_EQ(CalendarTemplateLink::details(party, en), QString());
    party.title.reset();
    EXPECT_EQ(CalendarTemplateLink::title(party, en), QStringLiteral("Event"));
    EXPECT_EQ(CalendarTemplateLink::title(onMarch7(EventType::weights), en), QStringLiteral("Weights"));
}

TEST_F(CalendarTemplateLinkTest, TheLinkCarriesEveryFieldEncodedInOrder)
{
    ScheduleEvent training = onMarch7(EventType::training, QStringLiteral("18:00"));
    // The ampersand, slash, percent sign, hash and accented letter each have a meaning in a URL or
    // lie outside ASCII, so a value passed on unencoded would not come back whole.
    training.gymName = QStringLiteral("Palestra & Co");
    training.gymAddress = QStringLiteral("Via Roma 1/A");
    training.notes = QStringLiteral("50% più forte #1");
    const QUrl url = CalendarTemplateLink::forEvent(training, en, QUrl(QStringLiteral("https://calendar.example/calendar/render")));
    EXPECT_EQ(url.scheme(), QStringLiteral("https"));
    EXPECT_EQ(url.host(), QStringLiteral("calendar.example"));
    EXPECT_EQ(url.path(), QStringLiteral("/calendar/render"));
    const QString query = url.query(QUrl::FullyEncoded);
    // Checked in encoded form: spaces become "+", the en dash its three UTF-8 bytes, and "&"
    // becomes %26. A bare "&" would end the text value early and start a new parameter.
    EXPECT_TRUE(query.startsWith(QStringLiteral("action=TEMPLATE&text=Training+%E2%80%93+Palestra+%26+Co&dates=")))
        << query.toStdString();
    const QUrlQuery read(url);
    QStringList names;
    for (const auto& [name, value] : read.queryItems())
        names << name;
    EXPECT_EQ(names, (QStringList { "action", "text", "dates", "details", "location" }));
    EXPECT_EQ(read.queryItemValue(QStringLiteral("dates"), QUrl::FullyDecoded), QStringLiteral("20250307T180000/20250307T200000"));
    // QUrlQuery leaves "+" as it is when decoding, so the spaces are restored by hand. This works
    // because the original texts contain no plus sign of their own.
    EXPECT_EQ(read.queryItemValue(QStringLiteral("details"), QUrl::FullyDecoded).replace(u'+', u' '),
        QStringLiteral("50% più forte #1"));
    EXPECT_EQ(read.queryItemValue(QStringLiteral("location"), QUrl::FullyDecoded).replace(u'+', u' '),
        QStringLiteral("Palestra & Co, Via Roma 1/A"));
    // An empty field is still there.
    const QUrl other = CalendarTemplateLink::forEvent(onMarch7(EventType::other), en, QUrl(QStringLiteral("https://c.example/calendar/render")));
    EXPECT_TRUE(other.query(QUrl::FullyEncoded).endsWith(QStringLiteral("&details=&location="))) << other.toString().toStdString();
}

} // namespace
