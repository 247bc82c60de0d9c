#include "logic/scouting/ScoutingKeys.h"

#include "l10n/AppLocalizations.h"
#include "logic/scouting/ScoutingInputRules.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

TEST(ScoutingKeys, EveryLanguageHasFourDistinctTypeableSkillLetters)
{
    for (const char* language : {"de", "en", "es", "fr", "it", "ja", "pl", "tr"}) {
        const AppLocalizations& t = lookupAppLocalizations(QString::fromLatin1(language));
        QSet<QString> letters;
        for (Skill skill : ScoutingInputRules::skills()) {
            const QString key = ScoutingKeys::skillKey(t, skill);
            ASSERT_EQ(key.size(), 1) << language;
            EXPECT_TRUE(key.at(0).unicode() < 0x80 && key.at(0).isLetter()) << language;
            letters.insert(key);
            EXPECT_EQ(ScoutingKeys::skillOfKey(t, key), skill) << language;
            EXPECT_EQ(ScoutingKeys::skillOfKey(t, key.toLower()), skill) << language;
        }
        EXPECT_EQ(letters.size(), 4) << language;
    }
    const AppLocalizations& it = lookupAppLocalizations(QStringLiteral("it"));
    EXPECT_EQ(ScoutingKeys::skillKey(it, Skill::serve), QStringLiteral("B")) << "battuta";
    EXPECT_EQ(ScoutingKeys::skillOfKey(it, QStringLiteral("S")), std::nullopt);
    EXPECT_EQ(ScoutingKeys::skillOfKey(it, QStringLiteral("#")), std::nullopt);
}

TEST(ScoutingKeys, ARatingKeyCountsOnlyForTheRatingsTheSkillOffers)
{
    EXPECT_EQ(ScoutingKeys::ratingOfKey(Skill::reception, QStringLiteral("!")), Evaluation::neutral);
    EXPECT_EQ(ScoutingKeys::ratingOfKey(Skill::attack, QStringLiteral("!")), std::nullopt);
    EXPECT_EQ(ScoutingKeys::ratingOfKey(Skill::serve, QStringLiteral("=")), Evaluation::error);
    EXPECT_EQ(ScoutingKeys::ratingOfKey(Skill::block, QStringLiteral("#")), Evaluation::perfect);
    EXPECT_EQ(ScoutingKeys::ratingOfKey(Skill::block, QStringLiteral("+")), std::nullopt);
}

TEST(ScoutingKeys, AShirtNumberIsChosenOnceNoOtherShownNumberStartsWithIt)
{
    using O = ShirtNumberTyping::Outcome;
    const std::vector<int> court = {1, 4, 11, 13, 7, 22};
    struct Case {
        const char* typed;
        std::vector<O> outcomes;
        int chosen;            // 0: none
        const char* rejected;  // the number that named nobody
    };
    const std::vector<Case> cases = {
        {"4", {O::chosen}, 4, ""},
        {"13", {O::waiting, O::chosen}, 13, ""},
        {"22", {O::waiting, O::chosen}, 22, ""},
        {"9", {O::nobody}, 0, "9"},
        {"15", {O::waiting, O::nobody}, 0, "15"},
        {"2", {O::waiting}, 0, ""},
        // The digits after a number that names nobody are still that number.
        {"91", {O::nobody, O::nobody}, 0, "91"},
        {"074", {O::nobody, O::nobody, O::nobody}, 0, "074"},
        // A number chosen is complete: the next digit starts another.
        {"47", {O::chosen, O::chosen}, 7, ""},
    };
    for (const Case& c : cases) {
        ShirtNumberTyping typing;
        const QString typed = QString::fromLatin1(c.typed);
        std::vector<O> outcomes;
        for (QChar digit : typed)
            outcomes.push_back(typing.type(digit, court));
        EXPECT_EQ(outcomes, c.outcomes) << c.typed;
        if (c.chosen)
            EXPECT_EQ(typing.chosen(), c.chosen) << c.typed;
        EXPECT_EQ(typing.rejected(), QString::fromLatin1(c.rejected)) << c.typed;
    }

    // "1" could still become 11 or 13: the next key or a pause decides for 1.
    ShirtNumberTyping typing;
    EXPECT_EQ(typing.type(u'1', court), O::waiting);
    EXPECT_EQ(typing.digits(), QStringLiteral("1"));
    EXPECT_EQ(typing.finish(court), O::chosen);
    EXPECT_EQ(typing.chosen(), 1);
    EXPECT_TRUE(typing.digits().isEmpty());
    EXPECT_EQ(typing.finish(court), O::none) << "nothing left to decide";
    EXPECT_EQ(typing.type(u'2', court), O::waiting);
    EXPECT_EQ(typing.finish(court), O::nobody) << "2 alone is nobody";
    EXPECT_EQ(typing.rejected(), QStringLiteral("2"));

    // Once the number that named nobody ended, the next digit starts a new number.
    EXPECT_EQ(typing.type(u'9', court), O::nobody);
    EXPECT_EQ(typing.finish(court), O::none) << "reported as it was typed";
    EXPECT_EQ(typing.type(u'4', court), O::chosen);
    EXPECT_EQ(typing.chosen(), 4);
}

}  // namespace
