/*
 * Builds statistics PDFs and inspects them from outside with the PDF tools: page count and sizes,
 * title and author, searchable text and fonts. StatsPdfExport turns a source into scopes, the
 * whole match first and then each set with actions, has a capture function paint one picture per
 * scope, and gives each page the proportions of its picture. Tests pass their own capture to make
 * painting cheap, to make it fail or to watch how many run at once. A result carries its bytes
 * only if at least one page was made, so they are checked before use.
 */
#include "logic/exports/StatsPdfExport.h"

#include "l10n/AppLocalizations.h"
#include "logic/exports/ExportPicture.h"
#include "logic/exports/StatsImageLayout.h"
#include "logic/stats/StatsFixtureMatch.h"
#include "support/PdfTools.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"

#include <QDir>
#include <QImage>
#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

const AppLocalizations& texts(const char* code)
{
    return lookupAppLocalizations(QString::fromLatin1(code));
}

StatsExportSource fixtureSource()
{
    StatsExportSource source { statsfixture::match() };
    // A fourth set with a score and no actions: no page of its own.
    source.match.sets.push_back(MatchSet { 4, 25, 23, std::nullopt });
    // Taken after set 4 was added, so its number is on offer and the set is left out only because
    // it has no actions.
    source.setNumbers = statsfixture::setNumbers(source.match);
    return source;
}

// Small pictures: enough where the pages' pixels are not the point.
QImage quickCapture(const ExportPicture& picture)
{
    // A quarter of the size, about 319 pixels across for a picture 1277 wide.
    return ExportRendering::render(picture, 0.25);
}

class StatsPdfExportTest : public VkTest {
protected:
    // Each test has its own directory, deleted with the fixture. Pictures meant to be kept go to
    // the screenshot directory instead.
    QTemporaryDir dir;
};

TEST_F(StatsPdfExportTest, PagesHaveTheLongSideOf1400PointsAndThePictureProportions)
{
    const struct {
        QSizeF picture;
        QSizeF page;
    } cases[] = {
        { { 1277, 2554 }, { 700, 1400 } },
        { { 1277, 900 }, { 1400, 900.0 / 1277 * 1400 } },
        { { 1000, 1000 }, { 1400, 1400 } },
    };
    for (const auto& c : cases) {
        const QSizeF page = StatsPdfExport::pageSizeFor(c.picture);
        EXPECT_DOUBLE_EQ(page.width(), c.page.width());
        EXPECT_DOUBLE_EQ(page.height(), c.page.height());
    }
    EXPECT_NEAR(StatsPdfExport::pageSizeFor({ 1277, 900 }).height(), 986.69, 0.01);
    // A picture without width has no proportions to keep, so it gives an empty size.
    EXPECT_TRUE(StatsPdfExport::pageSizeFor({ 0, 900 }).isEmpty());
}

TEST_F(StatsPdfExportTest, OnePagePerScopeWholeMatchFirst)
{
    const StatsExportSource source = fixtureSource();
    // Sets 3 and 4 are missing for want of actions, although set 4 has a score.
    ASSERT_EQ(StatsPdfExport::scopes(source), (std::vector<std::optional<int>> { std::nullopt, 1, 2 }));
    const AppLocalizations& it = texts("it");
    // No capture is passed, so this build paints with the default one.
    const StatsPdfExport::Result result = StatsPdfExport::build(source, it);
    ASSERT_TRUE(result.bytes) << result.error.toStdString();
    EXPECT_EQ(result.pages, 3);

    const QString path = pdftools::store(dir, *result.bytes);
    const auto info = pdftools::info(path);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->pages, 3);
    EXPECT_EQ(info->title, it.statsPdfDocTitle());
    EXPECT_EQ(info->author, QStringLiteral("Volley KELM"));
    // Fatal, since the loop below and the check on the rendered page index into the sizes.
    ASSERT_EQ(info->pageSizes.size(), 3u);
    const std::optional<int> scopes[] = { std::nullopt, 1, 2 };
    for (size_t i = 0; i < 3; ++i) {
        // The same layout is built again with the panel switched on, so the comparison also fixes
        // that each page includes the panel and that pages follow the order of the scopes.
        const StatsImageLayout layout(source, { scopes[i], true }, it, it);
        const QSizeF expected = StatsPdfExport::pageSizeFor(layout.size());
        EXPECT_NEAR(info->pageSizes[i].width(), expected.width(), 0.01) << i;
        EXPECT_NEAR(info->pageSizes[i].height(), expected.height(), 0.01) << i;
        EXPECT_NEAR(std::max(info->pageSizes[i].width(), info->pageSizes[i].height()), 1400, 0.01);
    }

    // A page as a person sees it.
    const QString png = pdftools::pagePng(path, 2, QDir(uitest::screenshotDir()).filePath(QStringLiteral("stats-pdf-it-p2")));
    ASSERT_FALSE(png.isEmpty());
    const QImage page(png);
    ASSERT_FALSE(page.isNull());
    // The tolerance leaves room for rounding to whole pixels.
    EXPECT_NEAR(double(page.width()) / page.height(), info->pageSizes[1].width() / info->pageSizes[1].height(), 0.02);
}

TEST_F(StatsPdfExportTest, TeamNamesOfEveryLanguageCanBeFoundInTheDocument)
{
    const struct {
        const char* language;
        QString ours;
        QString theirs;
        QString player;
    } cases[] = {
        { "ja", QStringLiteral("東京ヴォレー"), QStringLiteral("大阪ブルース"), QStringLiteral("山田 太郎") },
        { "pl", QStringLiteral("Łódzkie Żubry"), QStringLiteral("Gdańsk Śląsk"), QStringLiteral("Paweł Źdźbło") },
        { "tr", QStringLiteral("İstanbul Şahinleri"), QStringLiteral("Ağrı Dağı"), QStringLiteral("Işıl Güneş") },
    };
    for (const auto& c : cases) {
        StatsExportSource source = fixtureSource();
        source.match.ourTeamName = c.ours;
        source.match.opponentName = c.theirs;
        // Each name has letters outside ASCII, and the player's goes in through the match, so it
        // has to reach the document by way of the table.
        source.match.players[0].name = c.player;
        // Small pictures are enough here because names are looked up as text in the document, not
        // read from its pixels.
        const StatsPdfExport::Result result = StatsPdfExport::build(source, texts(c.language), quickCapture);
        ASSERT_TRUE(result.bytes) << c.language;
        // One file per language, so a document does not overwrite the one before it.
        const QString path
            = pdftools::store(dir, *result.bytes, QStringLiteral("%1.pdf").arg(QString::fromLatin1(c.language)));
        const QString text = pdftools::text(path);
        for (const QString& name : { c.ours, c.theirs, c.player })
            EXPECT_TRUE(text.contains(name)) << c.language << ": " << name.toStdString();
        // The label may be set in capitals or as translated; either form counts.
        EXPECT_TRUE(text.contains(texts(c.language).statsSetN(2).toUpper()) || text.contains(texts(c.language).statsSetN(2)))
            << c.language;
        for (const QString& font : pdftools::fonts(path))
            EXPECT_TRUE(font.contains(QStringLiteral(" yes "))) << "not embedded: " << font.toStdString();
    }
}

TEST_F(StatsPdfExportTest, ScopesThatCannotBeCapturedAreLeftOutAndNoPageAtAllIsAFailure)
{
    const StatsExportSource source = fixtureSource();
    int calls = 0;
    const StatsPdfExport::Capture failSecond = [&calls](const ExportPicture& picture) {
        return ++calls == 2 ? QImage() : quickCapture(picture);
    };
    // One of three captures gives a null image. Its page is dropped and the other two still make a
    // document; which scope is missing is not checked, only the number.
    const StatsPdfExport::Result partial = StatsPdfExport::build(source, texts("en"), failSecond);
    ASSERT_TRUE(partial.bytes);
    EXPECT_EQ(partial.pages, 2);
    EXPECT_EQ(pdftools::info(pdftools::store(dir, *partial.bytes))->pages, 2);

    std::vector<std::pair<int, int>> progress;
    const StatsPdfExport::Result none = StatsPdfExport::build(
        source, texts("en"), [](const ExportPicture&) { return QImage(); },
        [&progress](int done, int total) { progress.emplace_back(done, total); });
    EXPECT_FALSE(none.bytes);
    EXPECT_EQ(none.pages, 0);
    EXPECT_FALSE(none.error.isEmpty());
    // Progress counts scopes dealt with, not pages made: it reaches 3 of 3 although no capture
    // succeeded.
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>> { { 1, 3 }, { 2, 3 }, { 3, 3 } }));
}

TEST_F(StatsPdfExportTest, EveryPictureIsPaintedOnceAndNeverMoreThanTwoAtATime)
{
    std::mutex lock;
    std::vector<std::optional<int>> order;
    std::atomic<int> running { 0 };
    std::atomic<int> mostAtOnce { 0 };
    const StatsPdfExport::Capture watched = [&](const ExportPicture& picture) {
        const int now = ++running;
        // Raises the highest count seen without a lock. When the exchange fails, seen is reloaded
        // and compared again: with a stored 1 and now at 2 the thread writes 2, but if another
        // thread wrote 2 first, now > seen no longer holds and the loop ends.
        for (int seen = mostAtOnce; now > seen && !mostAtOnce.compare_exchange_weak(seen, now);) {
        }
        {
            // Captures may run on several threads, so the list needs the lock. It is released
            // before painting, since holding it longer would force the pictures one after another
            // and hide any overlap.
            const std::lock_guard<std::mutex> hold(lock);
            // The capture sees only the general picture type; the cast reaches the scope and
            // throws if the picture is of another kind.
            order.push_back(dynamic_cast<const StatsImageLayout&>(picture).scope().set);
        }
        const QImage image = quickCapture(picture);
        // Counted down only once the picture is painted, so running covers the whole of the work.
        --running;
        return image;
    };
    const StatsExportSource source = fixtureSource();
    const StatsPdfExport::Result result = StatsPdfExport::build(source, texts("en"), watched);
    ASSERT_TRUE(result.bytes);
    EXPECT_EQ(result.pages, 3);
    std::vector<std::optional<int>> expected = StatsPdfExport::scopes(source);
    // Captures may start in any order, so both lists are sorted before comparing. An empty
    // optional sorts before any number, giving whole match, 1, 2. A scope painted twice or left
    // out would still show.
    std::sort(order.begin(), order.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(order, expected);
    // The upper bound is the rule. Reaching it is not required, because a machine may happen to
    // run the captures one by one.
    EXPECT_GE(mostAtOnce.load(), 1);
    EXPECT_LE(mostAtOnce.load(), StatsPdfExport::kPaintersAtOnce);
}

} // namespace
