/*
 * Checks the texts shown for a team's people: how long a medical certificate still runs, which
 * roles someone holds, and dates in a language's short form. Certificate cases set the expiry
 * relative to the start of the current day, so the expected texts aren't tied to a calendar date.
 */
#include "l10n/TeamLabels.h"

#include "core/Clock.h"
#include "l10n/AppLocalizations.h"
#include "support/TestEnvironment.h"

namespace {

class TeamLabelsTest : public VkTest { };

TEST_F(TeamLabelsTest, CertificateLabels)
{
    const AppLocalizations& en = lookupAppLocalizations(QStringLiteral("en"));
    const DateTime today = Clock::now().startOfDay();
    // One day has its own singular form on both sides of zero. 31 days still shows a count while
    // 91 shows "Valid", so the change lies after 31 and no later than 91.
    struct Case {
        std::optional<int> days;
        const char* label;
    } cases[] = {
        { std::nullopt, "" },
        { 0, "Expires today" },
        { 1, "Expires in 1 day" },
        { 30, "Expires in 30 days" },
        { 31, "Expires in 31 days" },
        { 91, "Valid" },
        { -1, "Expired 1 day ago" },
        { -12, "Expired 12 days ago" },
    };
    for (const Case& c : cases) {
        TeamPlayer p;
        if (c.days)
            p.medCertExpiry = today.addDays(*c.days);
        // 999 only marks the case without an expiry date in a failure message.
        EXPECT_EQ(TeamLabels::medCertStatusLabel(p, en), QString::fromUtf8(c.label)) << c.days.value_or(999);
    }
    TeamPlayer p;
    p.medCertExpiry = today;
    EXPECT_EQ(
        TeamLabels::medCertStatusLabel(p, lookupAppLocalizations(QStringLiteral("it"))), QStringLiteral("Scade oggi"));
}

TEST_F(TeamLabelsTest, RoleLabels)
{
    const AppLocalizations& en = lookupAppLocalizations(QStringLiteral("en"));
    TeamPlayer p;
    // Without roles the label is an em dash, not an empty string.
    EXPECT_EQ(TeamLabels::rolesLabelFor(p, en), QStringLiteral("\u2014"));
    // Roles keep their stored order. The lower-case "libero" isn't a known word, so it is shown as
    // stored and not merged with "Libero".
    p.roles = { QStringLiteral("Banda"), QStringLiteral("libero"), QStringLiteral("Libero") };
    EXPECT_EQ(TeamLabels::rolesLabelFor(p, en), QStringLiteral("Outside hitter, libero, Libero"));
    EXPECT_EQ(TeamLabels::staffRoleLabel(en, QStringLiteral("Allenatore")), QStringLiteral("Head coach"));
    EXPECT_EQ(TeamLabels::staffRoleLabel(en, QStringLiteral("allenatore")), QStringLiteral("allenatore"));
}

TEST_F(TeamLabelsTest, DatesInTheLanguagesShortForm)
{
    // The late hour shows that the time of day doesn't push the date on to the next day.
    const DateTime day = DateTime::fromParts(2005, 3, 14, 23, 30);
    EXPECT_EQ(TeamLabels::teamDateText(day, QStringLiteral("it")), QStringLiteral("14/3/2005"));
    EXPECT_EQ(TeamLabels::teamDateText(day, QStringLiteral("en")), QStringLiteral("3/14/2005"));
    EXPECT_EQ(TeamLabels::teamDateText(day, QStringLiteral("de")), QStringLiteral("14.3.2005"));
    EXPECT_EQ(TeamLabels::teamDateText(day, QStringLiteral("ja")), QStringLiteral("2005/3/14"));
    EXPECT_EQ(TeamLabels::monthDayText(day, QStringLiteral("it")), QStringLiteral("14/3"));
    EXPECT_EQ(TeamLabels::monthDayText(day, QStringLiteral("de")), QStringLiteral("14.3."));
    EXPECT_EQ(TeamLabels::monthDayText(day, QStringLiteral("ja")), QStringLiteral("3/14"));
}

} // namespace
