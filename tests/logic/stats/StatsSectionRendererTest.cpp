/*
 * Checks how one section of the statistics table is measured, labelled, hit-tested and painted,
 * and what the summary above it shows. The fixture computes the table once per test, and each test
 * makes renderers for the section and column choice it needs. Geometry and labels are compared as
 * values, while painting goes into an image that is searched for exact colours. Sections 0 and 1
 * are sets 1 and 2, section 2 is the whole match.
 */
#include "logic/stats/StatsSectionRenderer.h"

#include "l10n/AppLocalizations.h"
#include "logic/stats/StatsFixtureMatch.h"
#include "logic/stats/StatsSummaryRenderer.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

using S = Skill;
using E = Evaluation;
using Columns = StatsSectionRenderer::Columns;

class StatsSectionRendererTest : public ::testing::Test {
protected:
    const AppLocalizations& en = lookupAppLocalizations(QStringLiteral("en"));
    Match match = statsfixture::match();
    // Members are initialised in the order they are declared, so this one must stay below match,
    // which it reads.
    StatsTableFigures table = StatsEngine::tableFigures(match.players, statsfixture::setNumbers(match), match.sets);

    // The captain defaults to number 7, Rossi in the fixture; an empty value gives a section
    // without a captain.
    StatsSectionRenderer renderer(size_t section, Columns columns, std::optional<int> captain = 7)
    {
        StatsSectionRenderer::Options options;
        options.columns = columns;
        options.captainNumber = captain;
        return StatsSectionRenderer(table.sections[section], en, options);
    }

    static QImage paint(const StatsSectionRenderer& r)
    {
        QImage image(r.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, and leftovers could match a colour that a test
        // looks for.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        r.paint(painter);
        return image;
    }

    // Whether some pixel inside the rectangle has exactly this colour.
    static bool holdsColour(const QImage& image, const QRectF& area, QRgb colour)
    {
        // The area is widened to whole pixels and then cut to the image, so a rectangle over the
        // edge never reads outside it. An area fully outside gives false.
        const QRect r = area.toAlignedRect().intersected(image.rect());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (image.pixel(x, y) == colour)
                    return true;
        return false;
    }
};

TEST_F(StatsSectionRendererTest, SectionsHaveTheTableGeometry)
{
    // Header 34, title 46 (+22 with notes), 36 per player, team row 36, divider 24.
    const qreal plain = 34 + 46 + 36 * 3 + 36 + 24;
    EXPECT_EQ(renderer(0, Columns::full).size(), QSizeF(1229, plain));
    EXPECT_EQ(renderer(0, Columns::dataOnly).size(), QSizeF(1109, plain));
    EXPECT_EQ(renderer(1, Columns::full).size(), QSizeF(1229, plain + 22)); // set 2 has notes
    // Not const, because layout() sets the width of the name column, here the narrow 54 used for
    // initials.
    StatsSectionRenderer names = renderer(1, Columns::nameOnly);
    EXPECT_EQ(names.layout(54), QSizeF(54, plain + 22));
    // Name and data columns can be drawn as separate parts, and their rows line up only if both
    // have the same height, notes included.
    EXPECT_EQ(names.size().height(), renderer(1, Columns::dataOnly).size().height());
    EXPECT_EQ(renderer(2, Columns::full).titleBlockHeight(), 46); // the whole match has no notes

    qreal width = 0;
    for (const StatsColumn& c : StatsTableColumns::dataColumns())
        width += c.width;
    // The stored width must be changed together with any column width.
    EXPECT_EQ(width, StatsTableColumns::kDataWidth);
}

TEST_F(StatsSectionRendererTest, LabelsFollowTheColumnsAndTheScrollState)
{
    EXPECT_EQ(renderer(0, Columns::full).label(), "SET 1");
    EXPECT_EQ(renderer(2, Columns::full).label(), "MATCH TOTAL");
    EXPECT_EQ(renderer(2, Columns::nameOnly).label(), "TOTAL");
    StatsSectionRenderer::Options scrolled;
    scrolled.columns = Columns::nameOnly;
    // Away from the start, the name column is narrow and the label takes its short form.
    scrolled.nameAtStart = false;
    EXPECT_EQ(StatsSectionRenderer(table.sections[1], en, scrolled).label(), "S2");
    EXPECT_EQ(StatsSectionRenderer(table.sections[2], en, scrolled).label(), "TOT");
    StatsSectionRenderer::Options titled;
    titled.title = QStringLiteral("GLOBAL");
    EXPECT_EQ(StatsSectionRenderer(table.sections[2], en, titled).label(), "GLOBAL");
    // Upper case follows the language: a Turkish dotted i stays dotted.
    const AppLocalizations& tr = lookupAppLocalizations(QStringLiteral("tr"));
    // The expected text comes from the translation itself, so rewording it does not break the
    // test.
    const QString total = StatsSectionRenderer(table.sections[2], tr, {}).label();
    EXPECT_EQ(total, QLocale(QStringLiteral("tr")).toUpper(tr.statsTotalMatch()));
}

// Each count cell is tested as a round trip: the centre of its rectangle must lead back to the
// same player, skill and rating. Both column choices are needed because the name column shifts the
// cells to the right.
TEST_F(StatsSectionRendererTest, CountCellsAreFoundWhereTheyAreDrawn)
{
    for (Columns columns : { Columns::full, Columns::dataOnly }) {
        const StatsSectionRenderer r = renderer(0, columns);
        for (int player = 0; player < 3; ++player)
            for (Skill skill : kAllSkills)
                for (Evaluation rating : StatsTableColumns::ratingColumnsOf(skill)) {
                    const StatsSectionRenderer::CountCell cell { player, skill, rating };
                    const QRectF rect = r.countCellRect(cell);
                    ASSERT_FALSE(rect.isNull());
                    EXPECT_EQ(r.countCellAt(rect.center()), cell);
                }
        // Neither the header, the title, the team row, totals nor ratios are count cells.
        const QRectF first = r.countCellRect({ 0, S::serve, E::perfect });
        EXPECT_FALSE(r.countCellAt(QPointF(first.center().x(), 10)));
        // 20 below the 34 of the header, so inside the title block.
        EXPECT_FALSE(r.countCellAt(QPointF(first.center().x(), 34 + 20)));
        // 24 for the divider and half of the team row's 36, counted from the bottom: the middle of
        // the team row.
        EXPECT_FALSE(r.countCellAt(QPointF(first.center().x(), r.size().height() - 24 - 18)));
        EXPECT_FALSE(r.countCellAt(QPointF(r.size().width() - 20, first.center().y())));
    }
    // The name column reports the row under the pointer.
    const StatsSectionRenderer full = renderer(0, Columns::full);
    // The subtraction moves the point to x = 30, inside the name column, and keeps the middle of
    // row 2. The next check uses x = 300, past the 120 of that column, and must find no name.
    EXPECT_EQ(full.nameCellAt(full.playerRowRect(2).center() - QPointF(full.playerRowRect(2).center().x() - 30, 0)), 2);
    EXPECT_FALSE(full.nameCellAt(QPointF(300, full.playerRowRect(0).center().y())));
    const StatsSectionRenderer names = renderer(0, Columns::nameOnly);
    EXPECT_EQ(names.nameCellAt(QPointF(100, names.playerRowRect(1).center().y())), 1);
    EXPECT_FALSE(names.countCellAt(QPointF(10, names.playerRowRect(1).center().y())));
}

TEST_F(StatsSectionRendererTest, PaintsTintsNegativesAndTheCaptainMark)
{
    const QRgb tint = QColor(0x60, 0x7D, 0x8B, 5).rgba();
    const StatsSectionRenderer set2 = renderer(1, Columns::full);
    const QImage set2Image = paint(set2);
    // Set cells carry the correctable tint (painted over white), the whole match's do not.
    QImage white(1, 1, QImage::Format_ARGB32_Premultiplied);
    // The expected colour is made by Qt's own blending on a single white pixel, so it has the same
    // rounding as the painted section. The tint is almost transparent (alpha 5 of 255), and a
    // value worked out by hand could miss by one.
    white.fill(Qt::white);
    {
        QPainter p(&white);
        p.fillRect(QRect(0, 0, 1, 1), QColor::fromRgba(tint));
    }
    const QRgb tinted = white.pixel(0, 0);
    // Row 2 is Verdi, who has no actions. Taking 2 off each side keeps the cell's edges out of the
    // search.
    const QRectF emptyCell = set2.countCellRect({ 2, S::serve, E::perfect });
    EXPECT_TRUE(holdsColour(set2Image, emptyCell.adjusted(2, 2, -2, -2), tinted));
    const StatsSectionRenderer whole = renderer(2, Columns::full);
    EXPECT_FALSE(
        holdsColour(paint(whole), whole.countCellRect({ 2, S::serve, E::perfect }).adjusted(2, 2, -2, -2), tinted));

    // Bianchi's serve efficiency of set 2 is -50.0%: written in red.
    qreal effServeX = 0;
    qreal x = StatsTableColumns::kNameWidth;
    // Adds up the column widths after the name column until the serve efficiency is reached; x is
    // still the left edge of the column when it is stored.
    for (const StatsColumn& c : StatsTableColumns::dataColumns()) {
        if (c.kind == StatsColumnKind::efficiency && c.skill == S::serve)
            effServeX = x;
        x += c.width;
    }
    const QRectF row = set2.playerRowRect(1);
    EXPECT_TRUE(holdsColour(set2Image, QRectF(effServeX, row.top(), 55, row.height()), 0xFFD32F2F));
    // Rossi's serve efficiency in set 2 is 100.0%, so red in the same column would mean it does
    // not come from a negative figure.
    const QRectF rossiRow = set2.playerRowRect(0);
    EXPECT_FALSE(holdsColour(set2Image, QRectF(effServeX, rossiRow.top(), 55, rossiRow.height()), 0xFFD32F2F));

    // The captain mark (amber) follows number 7 only, and not in the initials column.
    const QRgb amber = 0xFFFFB300;
    EXPECT_TRUE(holdsColour(set2Image, QRectF(0, rossiRow.top(), 120, rossiRow.height()), amber));
    EXPECT_FALSE(holdsColour(set2Image, QRectF(0, row.top(), 120, row.height()), amber));
    // Without a captain number the same area holds no amber, which shows that the colour found
    // above is the mark and nothing else in the row.
    EXPECT_FALSE(holdsColour(
        paint(renderer(1, Columns::full, std::nullopt)), QRectF(0, rossiRow.top(), 120, rossiRow.height()), amber));
    StatsSectionRenderer::Options scrolled;
    scrolled.columns = Columns::nameOnly;
    scrolled.nameAtStart = false;
    scrolled.captainNumber = 7;
    StatsSectionRenderer initials(table.sections[1], en, scrolled);
    // The width has to be set before painting, since paint() sizes its image from the renderer.
    initials.layout(54);
    EXPECT_FALSE(holdsColour(paint(initials), QRectF(0, rossiRow.top(), 54, rossiRow.height()), amber));
}

// The three values come from the whole match: 5 points, attack efficiency (2 - 1)/6 and 4 errors.
TEST_F(StatsSectionRendererTest, SummaryShowsTheWholeMatchFigures)
{
    const StatsSummaryRenderer summary(table.match, en);
    ASSERT_EQ(summary.items().size(), 3u);
    EXPECT_EQ(summary.items()[0].label, en.statsSummaryPoints());
    EXPECT_EQ(summary.items()[0].value, "5");
    EXPECT_EQ(summary.items()[1].label, "EFF(A)");
    EXPECT_EQ(summary.items()[1].value, "16.7%");
    EXPECT_EQ(summary.items()[2].label, "ERR(ETN)");
    // ETN as on its card: five errors, the block error left out.
    EXPECT_EQ(summary.items()[2].value, "4");

    // A negative attack efficiency keeps the orange of the summary.
    TeamStats negative;
    // Only the ratio is set, without any actions behind it, so the summary must use the stored
    // efficiency and not work it out from the counts.
    negative.efficiency[size_t(skillIndex(S::attack))] = -0.25;
    const StatsSummaryRenderer poor(negative, en, true);
    EXPECT_EQ(poor.items()[1].value, "-25.0%");
    EXPECT_EQ(poor.items()[1].valueColor, 0xFFFFAB40u);
    EXPECT_LT(poor.size().height(), summary.size().height()); // compact in landscape
}

} // namespace
