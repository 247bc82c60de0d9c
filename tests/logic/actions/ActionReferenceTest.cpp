/*
 * Checks how a recorded action or point event is identified and described when people comment on
 * it or suggest another rating. The identity path joins kind, team, match and item parts into a
 * text with keyText, then hashes it into a key that has to stay the same while ratings, names or
 * video seconds change. The label path builds readable text from the match, which goes into
 * comment headers and suggestion bodies and is cut to a fixed length by targetLabel.
 */
#include "logic/actions/ActionReference.h"

#include "l10n/AppLocalizations.h"
#include "models/Match.h"

#include <gtest/gtest.h>

namespace {

const AppLocalizations& en()
{
    return lookupAppLocalizations(QStringLiteral("en"));
}

const QString kUid = QStringLiteral("0b7e3c1a-5d2f-4e6b-9a8c-7f1e2d3c4b5a");

// One player and one action, with the player's id (17) different from the shirt number (7) so that
// a mix-up shows: keys use the id, labels the number.
Match attackMatch()
{
    Match match;
    match.uid = kUid;
    match.date = DateTime::fromParts(2024, 3, 9, 18, 0);
    match.players.emplace_back(17, QStringLiteral("Rossi"), 7);
    VolleyballAction attack;
    attack.skill = Skill::attack;
    attack.evaluation = Evaluation::plus;
    // The microseconds are part of the key text, written as .123456, so two actions within the
    // same second still get different keys.
    attack.timestamp = DateTime::fromParts(2024, 3, 9, 18, 42, 7, 123456);
    attack.playerId = 17;
    attack.setId = 2;
    match.addAction(attack);
    return match;
}

} // namespace

TEST(ActionReferenceTest, KeyOfAKnownAction)
{
    const Match match = attackMatch();
    const VolleyballAction& attack = *match.allActions.front();
    // The parts are joined with "|" in a fixed order. Changing the order, the separator or the
    // time format would change the hash of every such action, and keys stored earlier would no
    // longer match.
    EXPECT_EQ(ActionReference::keyText(QStringLiteral("action"), QStringLiteral("t5"),
                  ActionReference::matchIdentity(match), ActionReference::actionItemPart(attack)),
        QStringLiteral("action|t5|0b7e3c1a-5d2f-4e6b-9a8c-7f1e2d3c4b5a|2|2024-03-09T18:42:07.123456|17|2"));
    // SHA-1 of the text above, worked out independently of this code.
    EXPECT_EQ(ActionReference::actionKey(QStringLiteral("t5"), match, attack),
        QStringLiteral("eee012e89878142b0fc74f42791e31990dea5fd0"));
}

TEST(ActionReferenceTest, KeyIgnoresRatingVideoAndLabelsButNotIdentity)
{
    Match match = attackMatch();
    const ActionPtr attack = match.allActions.front();
    const QString key = ActionReference::actionKey(QStringLiteral("t5"), match, *attack);

    // A suggestion and a comment on the same action carry the same key.
    attack->evaluation = Evaluation::error;
    // The pointer refers to the action held by the match, so these edits change the recorded
    // action itself.
    attack->videoSeconds = 754;
    match.players[0].name = QStringLiteral("Bianchi");
    match.players[0].number = 99;
    EXPECT_EQ(ActionReference::actionKey(QStringLiteral("t5"), match, *attack), key);

    // Another team copy, match, set, time, player or skill is another item.
    EXPECT_NE(ActionReference::actionKey(QStringLiteral("t6"), match, *attack), key);
    // The copy differs only in its uid, so a different key can come only from the match identity.
    Match otherMatch = match;
    otherMatch.uid = QStringLiteral("11111111-2222-4333-8444-555555555555");
    EXPECT_NE(ActionReference::actionKey(QStringLiteral("t5"), otherMatch, *otherMatch.allActions.front()), key);
    // The unary plus turns each lambda into a plain function pointer; without it the lambdas have
    // different types and the braced list can't be deduced.
    for (auto change : { +[](VolleyballAction& a) { a.setId = 3; },
             +[](VolleyballAction& a) { a.timestamp = a.timestamp.addMicros(1); },
             +[](VolleyballAction& a) { a.playerId = 18; }, +[](VolleyballAction& a) { a.skill = Skill::serve; } }) {
        // Each change is made to a fresh copy, so every case differs from the original in one
        // field only.
        VolleyballAction changed = *attack;
        change(changed);
        EXPECT_NE(ActionReference::actionKey(QStringLiteral("t5"), match, changed), key);
    }
}

TEST(ActionReferenceTest, MatchWithoutUidFallsBackToItsDate)
{
    Match match;
    match.date = DateTime::fromParts(2024, 3, 9, 18, 0);
    GenericEvent point;
    point.kind = GenericKind::oppError;
    point.setId = 3;
    // The last argument makes this a UTC time, which is why the key text ends in Z. With no
    // microseconds left over, the fraction has three digits instead of six.
    point.timestamp = DateTime::fromParts(2024, 3, 9, 19, 5, 0, 500000, true);
    EXPECT_EQ(ActionReference::matchIdentity(match), QStringLiteral("2024-03-09T18:00:00.000"));
    // Assigning a null string as the uid gives the same fallback as leaving it unset.
    match.uid = QString();
    EXPECT_EQ(ActionReference::matchIdentity(match), QStringLiteral("2024-03-09T18:00:00.000"));
    EXPECT_EQ(ActionReference::keyText(QStringLiteral("generic"), QStringLiteral("t5"),
                  ActionReference::matchIdentity(match), ActionReference::genericItemPart(point)),
        QStringLiteral("generic|t5|2024-03-09T18:00:00.000|3|2024-03-09T19:05:00.500Z|3"));
    EXPECT_EQ(ActionReference::genericKey(QStringLiteral("t5"), match, point),
        QStringLiteral("0adb6d847dd7377b5adc668fd3e66dde4931776d"));
    // Neither the video second nor the label takes part.
    point.videoSeconds = 12;
    // Which side is at home alters the point's label but not its key.
    match.myTeamIsHome = true;
    EXPECT_EQ(ActionReference::genericKey(QStringLiteral("t5"), match, point),
        QStringLiteral("0adb6d847dd7377b5adc668fd3e66dde4931776d"));
}

TEST(ActionReferenceTest, LabelsAndCommentHeader)
{
    Match match = attackMatch();
    const VolleyballAction& attack = *match.allActions.front();
    EXPECT_EQ(ActionReference::actionLabel(en(), match, attack), QStringLiteral("7 · Attack · Set 2"));
    // Id 404 isn't among the match's players, so a question mark takes the place of the shirt
    // number.
    VolleyballAction stranger = attack;
    stranger.playerId = 404;
    EXPECT_EQ(ActionReference::actionLabel(en(), match, stranger), QStringLiteral("? · Attack · Set 2"));

    GenericEvent point;
    point.kind = GenericKind::oppPoint;
    point.setId = 1;
    EXPECT_EQ(ActionReference::genericLabel(en(), match, point), QStringLiteral("Point THEM · Set 1"));
    // Once the home side is known, HOME and AWAY replace US and THEM.
    match.myTeamIsHome = false; // the opponent is at home
    EXPECT_EQ(ActionReference::genericLabel(en(), match, point), QStringLiteral("Point HOME · Set 1"));

    EXPECT_EQ(ActionReference::commentHeader(QStringLiteral("7 · Attack · Set 2"), std::nullopt),
        QStringLiteral("7 · Attack · Set 2"));
    // 754 seconds is 12 minutes and 34 seconds; without a second the header is the label alone.
    EXPECT_EQ(ActionReference::commentHeader(QStringLiteral("7 · Attack · Set 2"), 754),
        QStringLiteral("7 · Attack · Set 2 · 12:34"));
    EXPECT_EQ(ActionReference::suggestionBody(
                  en(), QStringLiteral("7 · Attack · Set 2"), Evaluation::plus, Evaluation::perfect, QString()),
        QStringLiteral("I would correct the rating of 7 · Attack · Set 2: + → #"));
    // A note goes on a line of its own below the sentence; with an empty note, as above, no line
    // break is added.
    EXPECT_EQ(ActionReference::suggestionBody(
                  en(), QStringLiteral("L"), Evaluation::slash, Evaluation::minus, QStringLiteral("net touch")),
        QStringLiteral("I would correct the rating of L: / → -\nnet touch"));
}

TEST(ActionReferenceTest, TargetLabelIsCutWithoutSplittingACharacter)
{
    const QString shortLabel = QStringLiteral("7 · Attack · Set 2");
    EXPECT_EQ(ActionReference::targetLabel(shortLabel), shortLabel);

    // The limit is 120 UTF-16 units: a text of exactly that length is kept, and the 121st unit is
    // dropped.
    const QString exact(120, u'a');
    EXPECT_EQ(ActionReference::targetLabel(exact), exact);
    EXPECT_EQ(ActionReference::targetLabel(exact + u'b'), exact);

    // An emoji (two code units) straddling the limit is left out whole, so the label
    // stays valid text when it is encoded for the chat.
    const QString emoji = QString::fromUtf8("🏐");
    ASSERT_EQ(emoji.size(), 2);
    // The emoji takes units 120 and 121, so a plain cut at 120 would keep half of it.
    const QString straddling = QString(119, u'a') + emoji + QStringLiteral("tail");
    const QString cut = ActionReference::targetLabel(straddling);
    EXPECT_EQ(cut, QString(119, u'a'));
    // Half a surrogate pair wouldn't survive the trip through UTF-8, so equality shows that the
    // cut text is well formed.
    EXPECT_EQ(QString::fromUtf8(cut.toUtf8()), cut);

    // Here 118 + 2 is exactly 120, so the emoji fits and only the tail goes.
    const QString fits = QString(118, u'a') + emoji + QStringLiteral("tail");
    EXPECT_EQ(ActionReference::targetLabel(fits), QString(118, u'a') + emoji);

    // The cut moves back, never forward: one unit of a two-unit character leaves nothing.
    EXPECT_EQ(ActionReference::cutAtCodePoint(emoji, 1), QString());
    EXPECT_EQ(ActionReference::cutAtCodePoint(QStringLiteral("abc"), 0), QString());
}
