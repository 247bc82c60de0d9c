/*
 * Checks the built-in changelog against the application's version and reads its lines in several
 * languages. The first test pins totals over all entries, so adding a version means changing its
 * numbers and version text together; the second compares single lines with the localised texts
 * they stand for.
 */
#include "logic/settings/AppChangelog.h"

#include "l10n/AppLocalizations.h"
#include "logic/settings/AppVersion.h"

#include <gtest/gtest.h>

namespace {

TEST(AppChangelog, TheNewestEntryIsTheApplicationsVersionAndTheBuildsOwn)
{
    const auto& log = AppChangelog::entries();
    ASSERT_EQ(log.size(), 33u);
    EXPECT_EQ(AppVersion::current(), QStringLiteral("1.8.8"));
    EXPECT_EQ(AppVersion::current(), QStringLiteral(VK_VERSION));
    int current = 0, lines = 0;
    for (const VersionLog& entry : log) {
        current += entry.isCurrent() ? 1 : 0;
        lines += entry.changeCount();
    }
    // Exactly one entry may count as current, and the next check requires it to be the first, so
    // the list runs from newest to oldest.
    EXPECT_EQ(current, 1);
    EXPECT_TRUE(log.front().isCurrent());
    EXPECT_EQ(lines, 324);
    EXPECT_EQ(log.back().version(), QStringLiteral("1.0.0"));
}

TEST(AppChangelog, ChangeLinesAreReadInTheGivenLanguageInKeyOrder)
{
    const auto& log = AppChangelog::entries();
    const auto find = [&log](const char* version) {
        return *std::find_if(log.begin(), log.end(),
                             [version](const VersionLog& e) { return e.version() == QLatin1String(version); });
    };
    const AppLocalizations& en = lookupAppLocalizations(QStringLiteral("en"));
    const AppLocalizations& ja = lookupAppLocalizations(QStringLiteral("ja"));
    const QStringList lines = find("1.8.0").changesFor(en);
    ASSERT_EQ(lines.size(), 47);
    EXPECT_EQ(lines[0], en.infoLogV180n1());
    // Index 9 must be text 10: sorting the keys as text would put n10 directly after n1.
    EXPECT_EQ(lines[9], en.infoLogV180n10());
    EXPECT_EQ(lines[46], en.infoLogV180n47());
    EXPECT_EQ(find("1.8.8").changesFor(ja).front(), ja.infoLogV188n1());
    EXPECT_NE(find("1.8.8").changesFor(ja).front(), find("1.8.8").changesFor(en).front());
    // Versions 1.7.2 and 1.7.3 share the same single line in each supported language.
    for (const QString& code : supportedLanguageCodes()) {
        const AppLocalizations& t = lookupAppLocalizations(code);
        EXPECT_EQ(find("1.7.3").changesFor(t), find("1.7.2").changesFor(t)) << code.toStdString();
        EXPECT_EQ(find("1.7.3").changesFor(t).size(), 1);
    }
}

} // namespace
