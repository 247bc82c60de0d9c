/*
 * Tests the season report as a finished PDF: a report is built from the season fixture, turned
 * into bytes, stored in a temporary directory and read back through pdftools as text, page sizes,
 * fonts and pictures. Other tests check the suggested file name and the export, where a scripted
 * file dialog stands in for the real one. That dialog is shared by the whole process, so each test
 * must leave it cleared.
 */
#include "logic/season/SeasonReportPdfService.h"

#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "logic/season/SeasonFixture.h"
#include "support/PdfTools.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QRegularExpression>

namespace {

using namespace seasonfixture;

QString withoutBlanks(QString text)
{
    // Works on the by-value copy, so the caller's string stays as it was.
    return text.remove(QRegularExpression(QStringLiteral("\\s+")));
}

class SeasonReportPdfServiceTest : public VkTest {
protected:
    void TearDown() override
    {
        // Drops any scripted dialog before the base class cleans up, even when a failed ASSERT
        // left the test early, so the next test does not inherit it.
        FileDialogs::setInstance(nullptr);
        VkTest::TearDown();
    }

    QString render(const SeasonReport& report, const QString& language, const QString& name)
    {
        QString error;
        // A failed generation is recorded with its error text and gives an empty path; the test
        // then stops at its own ASSERT on the PDF info.
        const auto bytes = SeasonReportPdfService::generate(report, lookupAppLocalizations(language), kToday, &error);
        EXPECT_TRUE(bytes) << error.toStdString();
        return bytes ? pdftools::store(dir, *bytes, name) : QString();
    }

    // The seeded season with enough further matches to need a second page.
    static SeasonReport longSeason()
    {
        // The 40 added games are all 3-1 wins. Their days run from 12 to 12 + 17 = 29 September,
        // so no date leaves the month or the season, though several games share a day.
        std::vector<MatchSummary> games = matches();
        for (int i = 0; i < 40; ++i)
            games.push_back(match(QStringLiteral("Volley Kelm"), QStringLiteral("Rakip %1 Gençlik").arg(i + 1),
                DateTime::fromParts(2025, 9, 12 + i % 18, 18), { { 25, 20 }, { 20, 25 }, { 25, 23 }, { 15, 13 } }, true));
        return SeasonReport::build(team(), games, events());
    }

    // A fixed day keeps the document and the file name independent of the clock.
    static inline const QDate kToday { 2026, 4, 2 };
    QTemporaryDir dir;
};

TEST_F(SeasonReportPdfServiceTest, ALongSeasonIsAnA4DocumentWithItsHeaderAndFooterOnEveryPage)
{
    for (const QString& language : { QStringLiteral("ja"), QStringLiteral("tr") }) {
        const AppLocalizations& t = lookupAppLocalizations(language);
        const QString path = render(longSeason(), language, language + QStringLiteral(".pdf"));
        const auto info = pdftools::info(path);
        ASSERT_TRUE(info);
        // With a single page the checks for a repeated header and footer would prove nothing.
        ASSERT_GE(info->pages, 2) << language.toStdString();
        EXPECT_EQ(info->title, t.archReportDocTitle());
        EXPECT_EQ(info->author, QStringLiteral("Volley KELM"));
        for (const QSizeF& size : info->pageSizes) {
            // A4 is 210 x 297 mm, which at 72 points to the inch is 595.28 x 841.89 points.
            EXPECT_NEAR(size.width(), 595.28, 0.05);
            EXPECT_NEAR(size.height(), 841.89, 0.05);
        }
        QString all;
        for (int page = 1; page <= info->pages; ++page) {
            const QString text = pdftools::pageText(path, page);
            all += text;
            // The opponent column's caption stands for the table header, which must be repeated on
            // each page.
            EXPECT_TRUE(text.contains(t.archPdfColOpponent())) << language.toStdString() << " page " << page;
            const QRegularExpression footer(
                QStringLiteral("Volley KELM\\s+·\\s+%1/%2").arg(page).arg(info->pages));
            EXPECT_TRUE(footer.match(text).hasMatch()) << language.toStdString() << " page " << page;
        }
        // The score line is the away match at Orsi, stored as 25-20, 23-25, 25-22, 25-19 and
        // turned round so that the user's team comes first. The 40 equals the number of games
        // longSeason() adds.
        for (const QString& expected : { QStringLiteral("Ayşe Yıldız"), QStringLiteral("花子 佐藤"),
                 QStringLiteral("Jan Kowalski  (C)"), QStringLiteral("İzmir Şahinleri"), QStringLiteral("Rakip 40 Gençlik"),
                 t.archPdfSeason(QStringLiteral("2025-2026")), t.archPdfAttendanceTitle(), t.archReportTimes(40),
                 QStringLiteral("20-25  25-23  22-25  19-25") }) {
            // Letter-spaced titles come back with a blank between the letters.
            const QString squeezed = withoutBlanks(all);
            const QString wanted = withoutBlanks(expected);
            EXPECT_TRUE(squeezed.contains(wanted)) << language.toStdString() << ": " << expected.toStdString();
        }
        const QStringList fonts = pdftools::fonts(path);
        for (const QString& font : fonts)
            EXPECT_TRUE(font.contains(QStringLiteral(" yes "))) << "not embedded: " << font.toStdString();
        // A page to look at.
        const QString looks = qEnvironmentVariable("VK_SCREENSHOT_DIR", dir.path());
        // Without VK_SCREENSHOT_DIR the pictures go into dir, which QTemporaryDir deletes after
        // the test. The language and page in the name keep one picture from overwriting another.
        for (const int page : { 1, info->pages }) {
            const QString png = pdftools::pagePng(
                path, page, QDir(looks).filePath(QStringLiteral("season-report-%1-%2").arg(language).arg(page)), 60);
            EXPECT_FALSE(png.isEmpty());
        }
    }
}

TEST_F(SeasonReportPdfServiceTest, NoMatchesAndNoTeamGiveOnePageWithTheEmptyListOnly)
{
    const AppLocalizations& t = lookupAppLocalizations(QStringLiteral("en"));
    // No team, no matches and no events: the list's title and its "no matches" text stay, while
    // the summary and attendance parts disappear.
    const SeasonReport empty = SeasonReport::build(std::nullopt, {}, {});
    const QString path = render(empty, QStringLiteral("en"), QStringLiteral("empty.pdf"));
    const auto info = pdftools::info(path);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->pages, 1);
    const QString text = pdftools::text(path);
    EXPECT_TRUE(text.contains(t.archPdfNoMatches()));
    EXPECT_TRUE(withoutBlanks(text).contains(withoutBlanks(t.archReportMatchesTitle())));
    for (const QString& absent : { t.archReportWins(), t.archReportSummaryTitle(), t.archPdfAttendanceTitle() })
        EXPECT_FALSE(withoutBlanks(text).contains(withoutBlanks(absent))) << absent.toStdString();
    // With no match to give a season, the name falls back to the year of kToday, and with no team
    // to the word Squadra.
    EXPECT_EQ(SeasonReportPdfService::fileName(empty, kToday), QStringLiteral("VolleyKELM_Report_Squadra_2026.pdf"));
}

TEST_F(SeasonReportPdfServiceTest, TheFileNameCarriesTheCleanedTeamNameAndTheSeason)
{
    // In the second case the Ü and the outer blanks leave no trace and the slash becomes an
    // underscore. In the third nothing usable is left, so the name falls back to Squadra just as
    // with no team.
    const std::pair<QString, QString> cases[] = {
        { QStringLiteral("Volley Kelm"), QStringLiteral("VolleyKELM_Report_Volley_Kelm_2025-2026.pdf") },
        { QStringLiteral("  Ünye/Spor  "), QStringLiteral("VolleyKELM_Report_nye_Spor_2025-2026.pdf") },
        { QStringLiteral("東京"), QStringLiteral("VolleyKELM_Report_Squadra_2025-2026.pdf") },
    };
    for (const auto& [name, expected] : cases) {
        TeamProfile named = team();
        named.label = name; // the shown name, not the name in the matches
        EXPECT_EQ(SeasonReportPdfService::fileName(SeasonReport::build(named, matches(), {}), kToday), expected);
    }
}

TEST_F(SeasonReportPdfServiceTest, ExportOffersTheDocumentInTheEffectiveLanguageThroughTheSaveDialog)
{
    // exportAndShare takes no language, so it must find German through AppLocale; the title read
    // back below proves that it did.
    AppLocale::adopt(QStringLiteral("de"));
    auto owned = std::make_unique<ScriptedFileDialogs>();
    // setInstance takes over ownership, so this plain pointer is kept to read what the dialog
    // received. It must not be used once the instance is cleared.
    ScriptedFileDialogs* dialogs = owned.get();
    FileDialogs::setInstance(std::move(owned));

    const SeasonReport report = SeasonReport::build(team(), matches(), events());
    // Unless told otherwise the scripted dialog answers dismissed, yet it has already been handed
    // the name and the complete bytes, which the next checks read.
    const FileSaveOutcome dismissed = SeasonReportPdfService::exportAndShare(nullptr, report);
    EXPECT_EQ(dismissed.status, FileSaveOutcome::Status::dismissed);
    EXPECT_TRUE(dialogs->lastSuggestedName.startsWith(QStringLiteral("VolleyKELM_Report_Volley_Kelm_")));
    ASSERT_TRUE(dialogs->lastBytes.startsWith("%PDF-"));
    const auto info = pdftools::info(pdftools::store(dir, dialogs->lastBytes));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->title, lookupAppLocalizations(QStringLiteral("de")).archReportDocTitle());

    // Scripts the next answer: a failed save must come back with its status and error text
    // unchanged.
    dialogs->nextSave = { FileSaveOutcome::Status::failed, QString(), QStringLiteral("disk full") };
    const FileSaveOutcome failed = SeasonReportPdfService::exportAndShare(nullptr, report);
    EXPECT_EQ(failed.status, FileSaveOutcome::Status::failed);
    EXPECT_EQ(failed.error, QStringLiteral("disk full"));

    FileDialogs::setInstance(nullptr);
    // With no dialog set, the export must report a failure instead of crashing.
    EXPECT_EQ(SeasonReportPdfService::exportAndShare(nullptr, report).status, FileSaveOutcome::Status::failed);
}

} // namespace
