#include "logic/scouting/ScoutingKeys.h"

#include "l10n/AppLocalizations.h"
#include "logic/scouting/ScoutingInputRules.h"
#include "logic/scouting/TypedTouchTable.h"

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

// Every row of the typed-touch table: the digits typed up to the key that ends
// them name the player of the row, or nobody with the digits as typed; digits taken
// back (Esc, Backspace down to none) leave the touch after them to nobody.
TEST(ShirtNumberTyping, ANumberIsTheWholeRunOfDigitsTypedBeforeTheSkill)
{
    using O = ShirtNumberTyping::Outcome;
    for (const typedtouch::Row& row : typedtouch::allRows()) {
        SCOPED_TRACE(std::string(row.court) + " " + row.typed);
        const std::vector<int>& shown = typedtouch::court(row.court).shown;
        ShirtNumberTyping typing;
        std::optional<O> ended;            // how the last number ended
        std::optional<bool> touchDropped;  // at the first skill or rating key
        for (const char* c = row.typed; *c; ++c) {
            if (*c == '<') {
                typing.erase();
            } else if (*c == '^') {
                typing.drop();
            } else if (QChar(*c).isDigit()) {
                typing.type(QChar(*c));
            } else {
                if (const O o = typing.finish(shown); o != O::none)
                    ended = o;
                if (*c != '\n' && !touchDropped)
                    touchDropped = typing.dropsKeys();
            }
        }
        ASSERT_TRUE(ended.has_value() || (!row.stored && !row.nobody)) << "a row that stores or refuses ends a number";
        EXPECT_TRUE(typing.digits().isEmpty());
        const bool dropped = touchDropped.value_or(typing.dropsKeys());
        if (row.stored) {
            EXPECT_EQ(*ended, O::chosen);
            EXPECT_EQ(typing.chosen(), row.stored->shirt);
            EXPECT_FALSE(dropped);
        } else if (row.nobody) {
            EXPECT_EQ(*ended, O::nobody);
            EXPECT_EQ(typing.rejected(), QString::fromLatin1(row.nobody));
            EXPECT_TRUE(dropped) << "the rest of the touch goes to nobody";
        } else {
            EXPECT_TRUE(dropped) << "the touch after digits taken back goes to nobody";
        }
    }
}

// Two shown players wearing one number (only stored or imported data allow it): the
// number keeps the selected one of them, and names nobody in particular otherwise.
TEST(ShirtNumberTyping, ANumberTwoShownPlayersWearNamesOnlyTheSelectedOne)
{
    using O = ShirtNumberTyping::Outcome;
    const std::vector<int> shown = {1, 7, 8, 7};
    struct Case {
        const char* typed;
        std::optional<int> selected;
        O outcome;
    };
    const Case cases[] = {
        {"7", 7, O::chosen},        {"7", std::nullopt, O::shared}, {"7", 8, O::shared},
        {"8", 7, O::chosen},        {"77", 7, O::nobody},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " selected " + std::to_string(c.selected.value_or(0)));
        ShirtNumberTyping typing;
        for (const char* d = c.typed; *d; ++d)
            typing.type(QChar(*d));
        EXPECT_EQ(typing.finish(shown, c.selected), c.outcome);
        EXPECT_EQ(typing.dropsKeys(), c.outcome != O::chosen);
        if (c.outcome == O::shared)
            EXPECT_EQ(typing.rejected(), QString::fromLatin1(c.typed));
    }
}

TEST(ShirtNumberTyping, NeitherAFirstDigitNorAPauseEndsANumber)
{
    using O = ShirtNumberTyping::Outcome;
    const std::vector<int> court = {1, 7, 8, 11, 14, 77};
    ShirtNumberTyping typing;
    typing.type(u'8');
    EXPECT_EQ(typing.digits(), QStringLiteral("8")) << "8 alone on court still waits";
    typing.type(u'1');
    EXPECT_EQ(typing.finish(court), O::nobody);
    EXPECT_EQ(typing.rejected(), QStringLiteral("81"));
    EXPECT_TRUE(typing.dropsKeys());
    EXPECT_EQ(typing.finish(court), O::none) << "nothing left to decide";
    EXPECT_TRUE(typing.dropsKeys()) << "until the next number";

    typing.type(u'1');
    EXPECT_FALSE(typing.dropsKeys()) << "the next number is heard";
    typing.type(u'4');
    EXPECT_TRUE(typing.erase()) << "Backspace";
    EXPECT_EQ(typing.digits(), QStringLiteral("1"));
    typing.type(u'1');
    EXPECT_EQ(typing.finish(court), O::chosen);
    EXPECT_EQ(typing.chosen(), 11);

    // A player picked drops the digits waiting and hears keys again.
    typing.type(u'9');
    typing.clear();
    EXPECT_EQ(typing.finish(court), O::none);
    EXPECT_FALSE(typing.erase()) << "no digit to erase";

    EXPECT_EQ(ShirtNumberTyping::numberOf(QStringLiteral("77"), court), 77);
    EXPECT_EQ(ShirtNumberTyping::numberOf(QStringLiteral("077"), court), std::nullopt);
    EXPECT_EQ(ShirtNumberTyping::numberOf(QString(), court), std::nullopt);
}

// Enter, Backspace and Esc belong to a number being typed and otherwise go on to the
// control with the focus; during a recording every typing key is kept, except Esc
// (the trajectory sheet's) and an Enter or Backspace with no digits kept before it.
TEST(ScoutingKeys, WhatAKeyDoesDependsOnWhereTheTypingStands)
{
    const AppLocalizations& en = lookupAppLocalizations(QStringLiteral("en"));
    using U = TypedKeyUse;
    struct Case {
        QChar key;
        bool recording;
        bool digitsWaiting;
        bool keptKeys;
        U use;
    };
    const QChar enter = ScoutingKeys::kEnter;
    const QChar back = ScoutingKeys::kBackspace;
    const QChar esc = ScoutingKeys::kEscape;
    const std::vector<Case> cases = {
        {u'8', false, false, false, U::digit},        {u'8', true, false, false, U::keep},
        {u'r', false, true, false, U::touch},         {u'R', false, false, false, U::touch},
        {u'#', false, true, false, U::touch},         {u'r', true, false, true, U::keep},
        {u'x', false, true, false, U::none},          {u' ', false, true, false, U::none},
        {enter, false, true, false, U::endNumber},    {enter, false, false, false, U::none},
        {back, false, true, false, U::eraseDigit},    {back, false, false, false, U::none},
        {esc, false, true, false, U::dropNumber},     {esc, false, false, false, U::none},
        {enter, true, false, true, U::keep},          {enter, true, false, false, U::none},
        {back, true, false, true, U::keep},           {esc, true, false, true, U::none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScoutingKeys::useOf(en, c.key, c.recording, c.digitsWaiting, c.keptKeys), c.use)
            << "key " << int(c.key.unicode()) << " recording " << c.recording << " digits " << c.digitsWaiting << " kept "
            << c.keptKeys;
}

// While the set-end question is on screen the typing keys are kept for the set its
// answer leaves the scout in; Enter, Backspace and Esc only while a number is open,
// otherwise they answer the question.
TEST(ScoutingKeys, DuringTheSetEndQuestionEnterIsTheNumbersOnlyWhileOneIsOpen)
{
    const AppLocalizations& de = lookupAppLocalizations(QStringLiteral("de"));
    using U = TypedKeyUse;
    struct Case {
        QChar key;
        bool numberOpen;
        U use;
    };
    const QChar skill = ScoutingKeys::skillKey(de, Skill::reception).at(0);
    const std::vector<Case> cases = {
        {u'8', false, U::keep},
        {skill, false, U::keep},
        {u'+', true, U::keep},
        {u' ', true, U::none},
        {ScoutingKeys::kEnter, true, U::keep},
        {ScoutingKeys::kEnter, false, U::none},
        {ScoutingKeys::kBackspace, true, U::keep},
        {ScoutingKeys::kBackspace, false, U::none},
        {ScoutingKeys::kEscape, true, U::keep},
        {ScoutingKeys::kEscape, false, U::none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScoutingKeys::useDuringQuestion(de, c.key, c.numberOpen), c.use)
            << "key " << int(c.key.unicode()) << " number open " << c.numberOpen;
}

TEST(TypedAhead, TheNumberStillOpenAfterTheKeptKeys)
{
    struct Case {
        const char* before;
        const char* kept;
        const char* open;
    };
    const Case cases[] = {
        {"", "8", "8"},     {"", "8\r", ""},  {"", "8r+", ""},     {"", "8r+11", "11"}, {"", "11\b", "1"},
        {"1", "4", "14"},   {"1", "\b", ""},  {"1", "\x1b", ""},   {"7", "", "7"},
    };
    for (const Case& c : cases) {
        TypedAhead ahead;
        for (QChar k : QString::fromLatin1(c.kept))
            ahead.keep(k, 0);
        EXPECT_EQ(ahead.digitsAfter(QString::fromLatin1(c.before)), QString::fromLatin1(c.open))
            << c.before << " then " << c.kept;
    }
}

// Keys kept while a touch is recorded come out in order, each with the moment it
// was typed; a key that starts another recording keeps the rest, and their moments,
// for the replay after it.
TEST(TypedAhead, KeysArePlayedInOrderAndWaitForTheNextRecording)
{
    TypedAhead ahead;
    qint64 typedAt = 1'000;
    for (QChar c : QStringLiteral("2a=4r+"))
        ahead.keep(c, typedAt += 100);
    QString played;
    std::vector<qint64> times;
    bool busy = false;
    const auto play = [&](QChar c, qint64 at) {
        played += c;
        times.push_back(at);
        if (c == u'=')
            busy = true;  // a rating records: the screen is busy until its save ends
    };
    ahead.replay([&] { return busy; }, play);
    EXPECT_EQ(played, QStringLiteral("2a="));
    EXPECT_EQ(ahead.keys(), QStringLiteral("4r+"));
    ahead.keep(u'5', 9'000);  // typed during the second recording
    busy = false;
    ahead.replay([&] { return busy; }, play);
    EXPECT_EQ(played, QStringLiteral("2a=4r+5"));
    EXPECT_EQ(times, (std::vector<qint64>{1'100, 1'200, 1'300, 1'400, 1'500, 1'600, 9'000}));
    EXPECT_TRUE(ahead.empty());

    ahead.keep(u'7', 1);
    ahead.clear();
    ahead.keep(u'8', 2);
    times.clear();
    ahead.replay([] { return false; }, play);
    EXPECT_EQ(times, (std::vector<qint64>{2})) << "a cleared key leaves no moment behind";
}

}  // namespace
