/*
 * Checks the figures derived from a player's body data and the banner that warns about medical
 * certificates. BodyFigures goes from numbers or typed texts to a BMI, then to a band with its
 * label and colour. CertificateBanner filters and sorts players by the days left until expiry, so
 * its test data is set relative to today and not to fixed dates.
 */
#include "logic/roster/BodyFigures.h"
#include "logic/roster/CertificateBanner.h"

#include "core/Clock.h"
#include "l10n/AppLocalizations.h"
#include "support/TestEnvironment.h"

#include <limits>

using RosterFiguresTest = VkTest;

// Each limit belongs to the band above it: 24.99 is still normal and 25 is already overweight. A
// NaN compares as less than nothing, so it ends up in the topmost band.
TEST_F(RosterFiguresTest, BmiBandsHaveInclusiveLowerBounds)
{
    const AppLocalizations& it = lookupAppLocalizations(QStringLiteral("it"));
    struct Case {
        double bmi;
        BmiBand band;
        const char* label;
    };
    const Case cases[] = {
        { 18.49, BmiBand::underweight, "Sottopeso" },
        { 18.5, BmiBand::normal, "Normale" },
        { 24.99, BmiBand::normal, "Normale" },
        { 25, BmiBand::overweight, "Sovrappeso" },
        { 30, BmiBand::obese1, "Obesità I°" },
        { 35, BmiBand::obese2, "Obesità II°" },
        { 40, BmiBand::obese3, "Obesità III°" },
        { std::numeric_limits<double>::quiet_NaN(), BmiBand::obese3, "Obesità III°" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BodyFigures::band(c.bmi), c.band) << c.bmi;
        EXPECT_EQ(BodyFigures::label(it, c.band), QString::fromUtf8(c.label)) << c.bmi;
    }
    EXPECT_EQ(BodyFigures::color(BmiBand::normal), QColor::fromRgb(0xFF43A047));
}

TEST_F(RosterFiguresTest, BmiNeedsBothFiguresAndAHeightAboveZero)
{
    // 80 / (1.80 * 1.80) = 24.69, shown with one decimal as 24.7.
    EXPECT_EQ(BodyFigures::bmiText(*BodyFigures::bmi(80.0, 1.80)), QStringLiteral("24.7"));
    // The text variant trims blanks and reads a decimal comma, so it reaches the same result as
    // the numbers above.
    EXPECT_EQ(BodyFigures::bmiText(*BodyFigures::bmiOfTexts(QStringLiteral(" 80 "), QStringLiteral("1,80"))),
        QStringLiteral("24.7"));
    // A height of zero would mean dividing by zero, so no BMI is given.
    EXPECT_FALSE(BodyFigures::bmi(80.0, 0.0));
    EXPECT_FALSE(BodyFigures::bmi(std::nullopt, 1.80));
    EXPECT_FALSE(BodyFigures::bmiOfTexts(QStringLiteral("80"), QStringLiteral("abc")));
    // Cut to whole centimetres, not rounded to 56.
    EXPECT_EQ(BodyFigures::jumpText(55.9), QStringLiteral("55 cm"));
}

TEST_F(RosterFiguresTest, BannerListsExpiredThenCriticalThenExpiringByDate)
{
    const AppLocalizations& it = lookupAppLocalizations(QStringLiteral("it"));
    const QDate today = Clock::now().date();
    // Builds a player whose certificate runs out the given number of days from today; a negative
    // number means it has expired, and nullopt means no certificate date.
    auto withCert = [&](const char* id, std::optional<int> days) {
        TeamPlayer p;
        p.id = QString::fromLatin1(id);
        p.firstName = QString::fromLatin1(id);
        if (days)
            p.medCertExpiry = DateTime::fromDate(today.addDays(*days));
        return p;
    };
    // Listed out of order on purpose, so the expected order can only come from the banner's own
    // sorting. "valid120" and "none" must be left out.
    const QList<TeamPlayer> players = { withCert("expiring60", 60), withCert("valid120", 120),
        withCert("expiredLate", -2), withCert("critical10", 10), withCert("none", std::nullopt),
        withCert("expiredEarly", -30), withCert("today", 0) };
    const auto banner = CertificateBanner::build(players, it, QStringLiteral("it"));
    ASSERT_TRUE(banner);
    EXPECT_TRUE(banner->red);
    QStringList ids;
    for (const auto& line : banner->lines)
        ids << line.player.id;
    EXPECT_EQ(ids, (QStringList { "expiredEarly", "expiredLate", "today", "critical10", "expiring60" }));
    EXPECT_TRUE(banner->lines.at(0).text.startsWith(QStringLiteral("scaduto il ")));
    // Day 0 is not expired yet: it follows the expired lines and has its own wording.
    EXPECT_EQ(banner->lines.at(2).text, QStringLiteral("scade oggi"));
    EXPECT_TRUE(banner->lines.at(3).text.endsWith(QStringLiteral("(tra 10 giorni)")));

    // With nothing expired or critical the banner still appears, but it is not red.
    const auto amber = CertificateBanner::build({ withCert("expiring60", 60) }, it, QStringLiteral("it"));
    ASSERT_TRUE(amber);
    EXPECT_FALSE(amber->red);
    // When no player needs a warning, build returns no banner at all instead of an empty one.
    EXPECT_FALSE(CertificateBanner::build({ withCert("valid120", 120), withCert("none", std::nullopt) }, it,
        QStringLiteral("it")));
}
