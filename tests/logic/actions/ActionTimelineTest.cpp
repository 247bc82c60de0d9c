/*
 * Checks the list of a match's actions and point events, and the texts of its rows. ActionTimeline
 * merges both kinds into one list, newest first, after applying a filter and the viewer's rights;
 * the same rights govern the set and rotation choices. ActionListLabels then turns items into
 * titles, subtitles and rating choices. Most tests start from a fresh Recorded match, so they can
 * change it without affecting one another.
 */
#include "logic/actions/ActionTimeline.h"

#include "l10n/AppLocalizations.h"
#include "logic/actions/ActionListLabels.h"

#include <gtest/gtest.h>

namespace {

const AppLocalizations& en()
{
    return lookupAppLocalizations(QStringLiteral("en"));
}

// The tests below show how the two flags combine: { true, false } sees nothing, while { false,
// false } and { true, true } see the whole list.
const ActionVisibility kEveryone { false, false };

// All times fall within one hour of one day, so a higher minute means a newer item.
DateTime at(int minute, int second = 0)
{
    return DateTime::fromParts(2025, 11, 14, 20, minute, second);
}

// Returns the pointer handed back by the match, so that tests can recognise the same action in a
// built list by its address.
ActionPtr addAction(Match& match, qint64 player, Skill skill, Evaluation rating, int set, DateTime time,
    std::optional<int> rotation = std::nullopt, std::optional<int> second = std::nullopt)
{
    VolleyballAction action;
    action.playerId = player;
    action.skill = skill;
    action.evaluation = rating;
    action.setId = set;
    action.timestamp = time;
    action.rotationIndex = rotation;
    action.videoSeconds = second;
    return match.addAction(action);
}

// Unlike addAction, this returns a copy; point events are therefore compared by value.
GenericEvent addPoint(Match& match, GenericKind kind, int set, DateTime time, std::optional<int> second = std::nullopt)
{
    GenericEvent event;
    event.kind = kind;
    event.setId = set;
    event.timestamp = time;
    event.videoSeconds = second;
    match.genericEvents.push_back(event);
    return event;
}

// Two players over three sets, actions out of time order in the list, and two
// point events (one in a set without actions).
struct Recorded {
    // The match is declared first because the constructor fills it before it sets the other
    // members, which refer to what was added.
    Match match;
    ActionPtr serve1, reception1, attack2, block2, attack3;
    GenericEvent point1, point4;

    Recorded()
    {
        // Ids 1 and 2 differ from shirt numbers 7 and 12, so a label that showed the id would be
        // noticed.
        match.players.emplace_back(1, QStringLiteral("Rossi"), 7);
        match.players.emplace_back(2, QStringLiteral("Bianchi"), 12);
        // The trailing numbers are the rotation index and the video second. The set 2 attack is
        // added before the set 1 serve, so a list in insertion order would fail the sorting test.
        attack2 = addAction(match, 2, Skill::attack, Evaluation::perfect, 2, at(40), 2, 95);
        serve1 = addAction(match, 1, Skill::serve, Evaluation::error, 1, at(10), 0);
        // This action has no rotation, so a rotation filter has to skip it and the rotation
        // choices must not count it.
        reception1 = addAction(match, 2, Skill::reception, Evaluation::plus, 1, at(11));
        block2 = addAction(match, 1, Skill::block, Evaluation::perfect, 2, at(41), 4);
        attack3 = addAction(match, 1, Skill::attack, Evaluation::plus, 3, at(55));
        point1 = addPoint(match, GenericKind::oppError, 1, at(12));
        point4 = addPoint(match, GenericKind::ourError, 4, at(58), 300);
    }
};

// Reduces a list to addresses so that it can be compared in one step. A point event has no action
// and becomes a null entry, which would also reveal a point that should have been left out.
std::vector<const void*> identities(const std::vector<ActionListItem>& items)
{
    std::vector<const void*> ids;
    for (const auto& item : items)
        ids.push_back(item.isAction() ? static_cast<const void*>(item.action.get()) : nullptr);
    return ids;
}

} // namespace

TEST(ActionTimelineTest, ListsActionsNewestFirstAndPointsOnlyOnRequest)
{
    Recorded r;
    ActionListFilter filter;
    auto items = ActionTimeline::build(r.match, filter, kEveryone);
    EXPECT_EQ(identities(items),
        (std::vector<const void*> {
            r.attack3.get(), r.block2.get(), r.attack2.get(), r.reception1.get(), r.serve1.get() }));

    filter.showGenericPoints = true;
    // By minute the order is 58, 55, 41, 40, 12, 11, 10, which puts the points at positions 0 and
    // 4 among the actions.
    items = ActionTimeline::build(r.match, filter, kEveryone);
    ASSERT_EQ(items.size(), 7u);
    EXPECT_FALSE(items[0].isAction());
    EXPECT_EQ(*items[0].generic, r.point4);
    EXPECT_EQ(items[0].videoSeconds(), 300);
    EXPECT_EQ(items[1].action, r.attack3);
    EXPECT_EQ(*items[4].generic, r.point1);
    EXPECT_EQ(items[5].action, r.reception1);
}

TEST(ActionTimelineTest, FiltersCombineAndPointsListenOnlyToTheSet)
{
    Recorded r;
    struct Case {
        const char* name;
        ActionListFilter filter;
        std::vector<const void*> expected;
        size_t points;
    };
    // Every case starts with points switched on, then applies its own change, so the expected
    // point counts show which filters affect them.
    auto f = [](auto change) {
        ActionListFilter filter;
        filter.showGenericPoints = true;
        change(filter);
        return filter;
    };
    // One point lies in set 1 and one in set 4. A set filter therefore leaves one or none, while
    // player, skill, rating and rotation filters leave both.
    const Case cases[] = {
        { "set 1", f([](auto& x) { x.setNumber = 1; }), { r.reception1.get(), r.serve1.get() }, 1 },
        { "set 4 holds only a point", f([](auto& x) { x.setNumber = 4; }), {}, 1 },
        { "player", f([](auto& x) { x.playerId = 1; }), { r.attack3.get(), r.block2.get(), r.serve1.get() }, 2 },
        { "skill", f([](auto& x) { x.skill = Skill::attack; }), { r.attack3.get(), r.attack2.get() }, 2 },
        { "rating", f([](auto& x) { x.rating = Evaluation::perfect; }), { r.block2.get(), r.attack2.get() }, 2 },
        { "rotation skips actions without one", f([](auto& x) { x.rotation = 0; }), { r.serve1.get() }, 2 },
        { "all together", f([](auto& x) {
             // The set 2 block is the only action that meets all five conditions. No point
             // remains, because set 2 has none.
             x.setNumber = 2;
             x.playerId = 1;
             x.skill = Skill::block;
             x.rating = Evaluation::perfect;
             x.rotation = 4;
         }),
            { r.block2.get() }, 0 },
        { "nothing matches", f([](auto& x) { x.skill = Skill::serve, x.rating = Evaluation::plus; }), {}, 2 },
    };
    for (const auto& c : cases) {
        const auto items = ActionTimeline::build(r.match, c.filter, kEveryone);
        std::vector<const void*> actions;
        size_t points = 0;
        // Actions and points are separated again so that the order of the actions and the number
        // of points can be checked independently.
        for (const auto& item : items) {
            if (item.isAction())
                actions.push_back(item.action.get());
            else
                ++points;
        }
        EXPECT_EQ(actions, c.expected) << c.name;
        EXPECT_EQ(points, c.points) << c.name;
    }
}

TEST(ActionTimelineTest, ChoicesComeFromTheWholeMatch)
{
    Recorded r;
    // Set 4 holds only a point, so it is offered only when points are shown.
    EXPECT_EQ(ActionTimeline::setChoices(r.match, false, kEveryone), (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ(ActionTimeline::setChoices(r.match, true, kEveryone), (std::vector<int> { 1, 2, 3, 4 }));
    // These are player ids, not shirt numbers; playerChoiceLabel makes them readable.
    EXPECT_EQ(ActionTimeline::playerChoices(r.match), (std::vector<qint64> { 1, 2 }));
    // The actions were added with rotations 2, 0 and 4; the choices come back sorted, without an
    // entry for the actions that have none.
    EXPECT_EQ(ActionTimeline::rotationsPresent(r.match, kEveryone), (std::vector<int> { 0, 2, 4 }));
    EXPECT_TRUE(ActionTimeline::holdsAnyItem(r.match, kEveryone));
    EXPECT_TRUE(ActionTimeline::holdsGenericPoints(r.match, kEveryone));

    Match empty;
    EXPECT_TRUE(ActionTimeline::rotationsPresent(empty, kEveryone).empty());
    EXPECT_FALSE(ActionTimeline::holdsAnyItem(empty, kEveryone));
    // Even a default point event counts as an item, although the match has no actions.
    empty.genericEvents.push_back({});
    EXPECT_TRUE(ActionTimeline::holdsAnyItem(empty, kEveryone));
}

TEST(ActionTimelineTest, ViewersWithoutTheRightToSeeActionsSeeNothing)
{
    Recorded r;
    ActionListFilter filter;
    filter.showGenericPoints = true;
    // This viewer is subject to the check and lacks the right. Every query has to honour that,
    // since a leftover set or rotation choice would reveal that something was recorded.
    const ActionVisibility restricted { true, false };
    // With or without a video link, and whether or not items carry a video second.
    for (const bool video : { false, true }) {
        r.match.videoUrl
            = video ? std::optional<QString>(QStringLiteral("https://youtu.be/dQw4w9WgXcQ")) : std::nullopt;
        EXPECT_TRUE(ActionTimeline::build(r.match, filter, restricted).empty()) << video;
        EXPECT_FALSE(ActionTimeline::holdsAnyItem(r.match, restricted));
        EXPECT_FALSE(ActionTimeline::holdsGenericPoints(r.match, restricted));
        EXPECT_TRUE(ActionTimeline::setChoices(r.match, true, restricted).empty());
        EXPECT_TRUE(ActionTimeline::rotationsPresent(r.match, restricted).empty());
    }
    // Viewers with the right, and members, see everything.
    EXPECT_EQ(ActionTimeline::build(r.match, filter, ActionVisibility { true, true }).size(), 7u);
    EXPECT_EQ(ActionTimeline::build(r.match, filter, ActionVisibility { false, false }).size(), 7u);
}

TEST(ActionListLabelsTest, RowTextsAndSides)
{
    Recorded r;
    EXPECT_EQ(ActionListLabels::actionTitle(en(), r.match, *r.attack2), QStringLiteral("12 · Attack"));
    EXPECT_EQ(
        ActionListLabels::actionSubtitle(en(), r.match, *r.attack2), QStringLiteral("Bianchi · Set 2 · Rotation 3"));
    // Without a rotation that part is left out together with its separator.
    EXPECT_EQ(ActionListLabels::actionSubtitle(en(), r.match, *r.reception1), QStringLiteral("Bianchi · Set 1"));
    // A copy is changed so that the recorded action keeps its real player.
    VolleyballAction stranger = *r.attack3;
    stranger.playerId = 99;
    EXPECT_EQ(ActionListLabels::actionTitle(en(), r.match, stranger), QStringLiteral("? · Attack"));
    EXPECT_EQ(ActionListLabels::actionSubtitle(en(), r.match, stranger), QStringLiteral("unknown · Set 3"));
    // The title here has no separators, and the rating appears as its symbol, "=" for an error.
    EXPECT_EQ(ActionListLabels::actionDeleted(en(), r.match, *r.serve1), QStringLiteral("Deleted: 7 Serve ="));

    EXPECT_EQ(ActionListLabels::playerChoiceLabel(r.match, 2), QStringLiteral("12 Bianchi"));
    // An id without a player in the match is shown as the id itself after a hash sign.
    EXPECT_EQ(ActionListLabels::playerChoiceLabel(r.match, 55), QStringLiteral("#55"));

    struct SideCase {
        std::optional<bool> myTeamIsHome;
        bool forUs;
        const char* label;
    };
    // With the home side unknown the label is relative, US or THEM. Once known, it is HOME when
    // forUs equals myTeamIsHome and AWAY otherwise: false with false gives HOME, as the opponent
    // is at home.
    const SideCase sides[] = { { std::nullopt, true, "US" }, { std::nullopt, false, "THEM" }, { true, true, "HOME" },
        { true, false, "AWAY" }, { false, true, "AWAY" }, { false, false, "HOME" } };
    for (const auto& c : sides) {
        r.match.myTeamIsHome = c.myTeamIsHome;
        EXPECT_EQ(ActionListLabels::sideLabel(en(), r.match, c.forUs), QString::fromLatin1(c.label));
    }
    // The loop leaves the flag at false, which would give AWAY and HOME in the texts below instead
    // of US and THEM.
    r.match.myTeamIsHome.reset();
    // An opponent's error is a point for us, and our own error is a point for them.
    EXPECT_EQ(ActionListLabels::genericTitle(en(), r.match, r.point1), QStringLiteral("Point US"));
    EXPECT_EQ(ActionListLabels::pointDeleted(en(), r.match, r.point4), QStringLiteral("Deleted: point THEM"));
    EXPECT_EQ(ActionListLabels::genericSubtitle(en(), r.point4), QStringLiteral("Generic point · Set 4"));
}

TEST(ActionListLabelsTest, RatingChoicesPerSkill)
{
    using E = Evaluation;
    // The current rating is already among the choices for a serve, so it keeps its place and isn't
    // listed twice.
    EXPECT_EQ(ActionListLabels::ratingChoices(Skill::serve, E::plus),
        (std::vector<E> { E::perfect, E::plus, E::slash, E::minus, E::error }));
    // Reception also offers the neutral rating and places slash after minus, so the order belongs
    // to the skill and not to the enumeration.
    EXPECT_EQ(ActionListLabels::ratingChoices(Skill::reception, E::error),
        (std::vector<E> { E::perfect, E::plus, E::neutral, E::minus, E::slash, E::error }));
    // A stored rating the skill does not offer comes first.
    EXPECT_EQ(ActionListLabels::ratingChoices(Skill::attack, E::neutral),
        (std::vector<E> { E::neutral, E::perfect, E::plus, E::slash, E::minus, E::error }));
    EXPECT_TRUE(ActionListLabels::ratingCanChange(Skill::serve));
    EXPECT_TRUE(ActionListLabels::ratingCanChange(Skill::reception));
    EXPECT_TRUE(ActionListLabels::ratingCanChange(Skill::attack));
    // A block's rating can't be changed, so callers should ask this before offering choices.
    EXPECT_FALSE(ActionListLabels::ratingCanChange(Skill::block));
    EXPECT_EQ(ActionListLabels::ratingName(en(), E::slash), QStringLiteral("Adequate"));
    EXPECT_EQ(ActionListLabels::ratingColor(E::minus), QColor(0xFF, 0xA7, 0x26));
}
