/*
 * Checks the lookups that turn stored words, stored keys and enumeration values into text for a
 * chosen language. The word tables run through the English texts from en(), and each result is
 * compared as a whole string. A second test reaches the skill, serve type and attendance lookups
 * through numeric positions, with Italian and Japanese texts mixed in.
 */
#include "l10n/DomainLabels.h"

#include <gtest/gtest.h>

namespace {

const AppLocalizations& en() { return lookupAppLocalizations(QStringLiteral("en")); }

struct WordCase {
    const char* stored;
    const char* english;
};

} // namespace

TEST(DomainLabelsTest, StoredWordsShowTheirLabels)
{
    // The match is exact: "banda" in lower case and "Banda " with a trailing space come back
    // unchanged, as does the unlisted "Schiacciatore". A lookup that trimmed or folded case would
    // fail here.
    const WordCase roles[] = {{"Banda", "Outside hitter"}, {"Centrale", "Middle blocker"}, {"Libero", "Libero"},
        {"Opposto", "Opposite"}, {"Palleggiatore", "Setter"}, {"banda", "banda"}, {"Banda ", "Banda "},
        {"Schiacciatore", "Schiacciatore"}, {"", ""}};
    for (const auto& c : roles)
        EXPECT_EQ(DomainLabels::role(en(), QString::fromUtf8(c.stored)), QString::fromUtf8(c.english)) << c.stored;

    const WordCase staff[] = {{"Presidente", "President"}, {"Team manager", "Team manager"},
        {"Preparatore atletico", "Strength & conditioning coach"}, {"Medico sociale", "Team doctor"},
        {"Scoutman", "Scout"}, {"Segnapunti", "Scorekeeper"}, {"Magazziniere", "Magazziniere"}};
    for (const auto& c : staff)
        EXPECT_EQ(DomainLabels::staffRole(en(), QString::fromUtf8(c.stored)), QString::fromUtf8(c.english)) << c.stored;

    // Two stored words may share a label, as "Allungamento" and "Stretching" do, so a label can't
    // be mapped back to its stored word.
    const WordCase phases[] = {{"Riscaldamento", "Warm-up"}, {"Allungamento", "Stretching"}, {"Stretching", "Stretching"},
        {"Gioco", "Game play"}, {"Pesi", "Weights"}, {"Defense drills", "Defense drills"}};
    for (const auto& c : phases)
        EXPECT_EQ(DomainLabels::trainingPhase(en(), QString::fromUtf8(c.stored)), QString::fromUtf8(c.english))
            << c.stored;

    const WordCase sorts[] = {{"personalizzato", "Custom (drag)"}, {"data_desc", "Date"}, {"nome_asc", "Name"},
        {"esercizi_desc", "Number of exercises"}, {"titolo_asc", "titolo_asc"}};
    for (const auto& c : sorts)
        EXPECT_EQ(DomainLabels::sheetSort(en(), QString::fromUtf8(c.stored)), QString::fromUtf8(c.english)) << c.stored;

    EXPECT_EQ(DomainLabels::attendance(en(), QStringLiteral("infortunio")), QStringLiteral("Injured"));
    EXPECT_EQ(DomainLabels::serveType(en(), QStringLiteral("floatGround")), QStringLiteral("Standing float"));
    EXPECT_EQ(DomainLabels::muscle(en(), QStringLiteral("lowerBack")), QStringLiteral("Lower back"));
    // An unlisted muscle gives nullopt instead of echoing the stored word, so the caller has to
    // choose the fallback.
    EXPECT_EQ(DomainLabels::muscle(en(), QStringLiteral("neck")), std::nullopt);
}

TEST(DomainLabelsTest, EnumerationsByTheirStoredPosition)
{
    const auto& it = lookupAppLocalizations(QStringLiteral("it"));
    const auto& ja = lookupAppLocalizations(QStringLiteral("ja"));
    // The casts pin the numbers themselves: reordering the enumerators would change what 0, 1 or 3
    // shows and fail this test.
    EXPECT_EQ(DomainLabels::skill(en(), static_cast<Skill>(0)), QStringLiteral("Serve"));
    EXPECT_EQ(DomainLabels::skill(it, static_cast<Skill>(1)), QStringLiteral("Ricezione"));
    EXPECT_EQ(DomainLabels::skill(it, static_cast<Skill>(3)), QStringLiteral("Muro"));
    EXPECT_EQ(DomainLabels::serveType(en(), static_cast<ServeType>(0)), QStringLiteral("Jump float"));
    EXPECT_EQ(DomainLabels::serveType(it, static_cast<ServeType>(3)), QStringLiteral("Dal basso"));
    EXPECT_EQ(DomainLabels::attendance(en(), static_cast<AttendanceStatus>(3)), QStringLiteral("Sick"));
    EXPECT_EQ(DomainLabels::role(ja, QStringLiteral("Libero")), QStringLiteral("リベロ"));
    // Position 4 has no skill label and gives an empty string.
    EXPECT_EQ(DomainLabels::skill(en(), static_cast<Skill>(4)), QString());
}
