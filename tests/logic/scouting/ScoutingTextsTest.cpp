/*
 * Checks the wording and colours the scouting screen shows for touches, points, undo steps and
 * failed saves, against literal English and some Turkish strings. Most tests fill a
 * ScoutingMatchBuilder, change its public match field directly and pass that match to
 * ScoutingTexts, so expected values depend on the builder's defaults, such as shirt numbers of
 * twice the id plus one. The notice test needs no match, because ScoutingNotice is built from
 * plain values. The tests share no state except the catalogs fetched by language code.
 */
#include "logic/scouting/ScoutingTexts.h"

#include "l10n/AppLocalizations.h"
#include "logic/scouting/ScoutingMatchBuilder.h"
#include "logic/scouting/ScoutingNotice.h"

#include <gtest/gtest.h>

namespace {

const AppLocalizations& en() { return lookupAppLocalizations(QStringLiteral("en")); }

TEST(ScoutingTexts, ActionLineAndRatingWords)
{
    EXPECT_EQ(ScoutingTexts::actionLine(en(), 7, Skill::attack, Evaluation::perfect), QStringLiteral("7 - ATTACK #"));
    EXPECT_EQ(ScoutingTexts::actionLine(en(), 12, Skill::reception, Evaluation::slash),
              QStringLiteral("12 - RECEPTION /"));
    // Capitals in the catalog's language: Turkish dotted i.
    const AppLocalizations& tr = lookupAppLocalizations(QStringLiteral("tr"));
    EXPECT_EQ(ScoutingTexts::capitals(tr, QStringLiteral("servis i")), QStringLiteral("SERVİS İ"));

    // Paired by index with kAllEvaluations, so a change in that order or an added rating needs the
    // same change here; words[i] has no bounds check.
    const std::vector<QString> words = {QStringLiteral("Perfect"),  QStringLiteral("Positive"),
                                        QStringLiteral("Neutral"),  QStringLiteral("Adequate"),
                                        QStringLiteral("Negative"), QStringLiteral("Error")};
    for (size_t i = 0; i < kAllEvaluations.size(); ++i)
        EXPECT_EQ(ScoutingTexts::ratingWord(en(), kAllEvaluations[i]), words[i]);
    // Every language gives one word (the text before the first space) for every rating.
    for (const char* code : {"de", "en", "es", "fr", "it", "ja", "pl", "tr"})
        for (Evaluation e : kAllEvaluations) {
            const QString word = ScoutingTexts::ratingWord(lookupAppLocalizations(QString::fromLatin1(code)), e);
            EXPECT_FALSE(word.isEmpty()) << code;
            EXPECT_FALSE(word.contains(QLatin1Char(' '))) << code;
        }
}

TEST(ScoutingTexts, SideCaptionsFollowTheKnownSide)
{
    ScoutingMatchBuilder b;
    // The builder leaves myTeamIsHome unset, and with no known side the captions fall back to US
    // and THEM.
    EXPECT_EQ(ScoutingTexts::sideLabel(en(), b.match, true), QStringLiteral("US"));
    EXPECT_EQ(ScoutingTexts::sideLabel(en(), b.match, false), QStringLiteral("THEM"));
    b.match.myTeamIsHome = true;
    EXPECT_EQ(ScoutingTexts::sideLabel(en(), b.match, true), QStringLiteral("HOME"));
    EXPECT_EQ(ScoutingTexts::sideLabel(en(), b.match, false), QStringLiteral("AWAY"));
    b.match.myTeamIsHome = false;
    EXPECT_EQ(ScoutingTexts::sideLabel(en(), b.match, true), QStringLiteral("AWAY"));
    EXPECT_EQ(ScoutingTexts::sideLabel(en(), b.match, false), QStringLiteral("HOME"));
}

TEST(ScoutingTexts, UndoneMessagesNameWhatWasRemoved)
{
    ScoutingMatchBuilder b;
    // Player 4 wears shirt 4 * 2 + 1 = 9, which is the number the message must show, not the id.
    b.act(2, Skill::serve, Evaluation::error, 4);  // shirt 9
    b.point(2, GenericKind::oppError);
    b.match.myTeamIsHome = false;

    // The builder stamps each event one second after the last, so the point is the newest and goes
    // first. An opponents' error scores for the user's team, which is the away side here, hence
    // "point AWAY".
    const UndoneEvent point = b.match.undoLastEventOfSet(2);
    EXPECT_EQ(ScoutingTexts::undoneMessage(en(), b.match, point, 2), QStringLiteral("DELETED (set 2): point AWAY"));
    const UndoneEvent action = b.match.undoLastEventOfSet(2);
    EXPECT_EQ(ScoutingTexts::undoneMessage(en(), b.match, action, 2), QStringLiteral("DELETED (set 2): 9 - SERVE ="));
    // Both events are gone by now, so the undo finds nothing and there is no message at all, not
    // an empty one.
    const UndoneEvent nothing = b.match.undoLastEventOfSet(2);
    EXPECT_EQ(ScoutingTexts::undoneMessage(en(), b.match, nothing, 2), std::nullopt);
}

TEST(ScoutingTexts, TitlesOfTheScreen)
{
    ScoutingMatchBuilder b;
    EXPECT_EQ(ScoutingTexts::screenTitle(en(), b.match), QStringLiteral("Scouting"));
    b.match.liveScouting = true;
    EXPECT_EQ(ScoutingTexts::screenTitle(en(), b.match), QStringLiteral("Live scouting"));
    EXPECT_EQ(ScoutingTexts::matchTitle(en(), b.match), QStringLiteral("Volley KELM vs Opponents"));
    EXPECT_EQ(ScoutingTexts::matchTitle(lookupAppLocalizations(QStringLiteral("tr")), b.match),
              QStringLiteral("Volley KELM - Opponents"));
}

TEST(ScoutingNotice, ColoursDurationsAndUndo)
{
    const std::vector<std::pair<Evaluation, QRgb>> colours = {
        {Evaluation::perfect, 0x2E7D32}, {Evaluation::plus, 0x66BB6A},  {Evaluation::neutral, 0x42A5F5},
        {Evaluation::slash, 0x9E9E9E},   {Evaluation::minus, 0xFFA726}, {Evaluation::error, 0xC62828}};
    for (const auto& [e, rgb] : colours) {
        const ScoutingNotice n = ScoutingNotice::confirmation(en(), 7, Skill::serve, e);
        // The table's values carry no alpha byte; QColor::fromRgb ignores alpha and gives an
        // opaque colour, so the comparison also needs an opaque background.
        EXPECT_EQ(n.background, QColor::fromRgb(rgb)) << evaluationSymbol(e).toStdString();
        EXPECT_EQ(n.background.alpha(), 255);
        EXPECT_EQ(n.textColor, QColor(Qt::white));
        EXPECT_TRUE(n.offersUndo);
        EXPECT_EQ(n.duration, std::chrono::seconds(10));
    }
    const ScoutingNotice failed = ScoutingNotice::saveFailed(en());
    EXPECT_EQ(failed.background, QColor(0xB7, 0x1C, 0x1C));
    EXPECT_FALSE(failed.offersUndo);
    EXPECT_EQ(failed.duration, std::chrono::seconds(10));
    EXPECT_TRUE(failed.text.startsWith(QStringLiteral("WARNING: saving failed")));

    // An undo cannot itself be undone from its notice, which also stays for a shorter time: 6
    // seconds, not 10.
    const ScoutingNotice undone = ScoutingNotice::undone(QStringLiteral("x"));
    EXPECT_EQ(undone.background, QColor(0x37, 0x47, 0x4F));
    EXPECT_EQ(undone.duration, std::chrono::seconds(6));
    EXPECT_FALSE(undone.offersUndo);
    EXPECT_TRUE(ScoutingNotice::pointAdded(QStringLiteral("y")).offersUndo);
}

}  // namespace
