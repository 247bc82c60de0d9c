#include "logic/players/PlayerShotMapPainter.h"
#include "logic/players/PlayerTrendChart.h"

#include "logic/court/CourtPainter.h"
#include "logic/players/PlayerRatingColors.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

PlayerMatchStat row(int actions, int points, int errors, int day = 1)
{
    PlayerMatchStat r;
    r.date = DateTime::fromParts(2025, 10, day);
    r.counts[size_t(skillIndex(Skill::serve))][size_t(evaluationIndex(Evaluation::slash))] = actions - points - errors;
    r.counts[size_t(skillIndex(Skill::attack))][size_t(evaluationIndex(Evaluation::perfect))] = points;
    r.counts[size_t(skillIndex(Skill::attack))][size_t(evaluationIndex(Evaluation::error))] = errors;
    r.points = points;
    r.errors = errors;
    return r;
}

QImage blank(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

bool near(QRgb a, QRgb b, int tolerance = 12)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

TEST(PlayerTrendChart, TagsSlotsAndSelection)
{
    EXPECT_DOUBLE_EQ(PlayerTrendChart::tagTop(0, 10), 112);    // a 0 sits on the bottom edge
    EXPECT_DOUBLE_EQ(PlayerTrendChart::tagTop(10, 10), 0);     // the largest value is clamped to the top
    EXPECT_DOUBLE_EQ(PlayerTrendChart::tagTop(5, 10), 47);
    EXPECT_DOUBLE_EQ(PlayerTrendChart::tagTop(3, 0), 112);     // no scale: the value counts as 0
    EXPECT_EQ(PlayerTrendChart::scaleMax({}), 1);
    EXPECT_EQ(PlayerTrendChart::scaleMax({ row(4, 1, 1), row(9, 2, 0) }), 9);
    EXPECT_DOUBLE_EQ(PlayerTrendChart::slotWidth(300, 0), 0);

    struct Case {
        qreal x;
        int rows;
        std::optional<int> before;
        std::optional<int> after;
    };
    const std::vector<Case> cases = {
        { 10, 1, std::nullopt, 0 },    // one match: anywhere selects it
        { 290, 1, 0, std::nullopt },   // and pressing again clears it
        { 300, 3, std::nullopt, 2 },   // the very right edge is the last match
        { -4, 3, 2, 0 },
        { 150, 3, 0, 1 },
        { 150, 0, std::nullopt, std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlayerTrendChart::selectionAfterPress(c.x, 300, c.rows, c.before), c.after) << c.x << " " << c.rows;
}

TEST(PlayerTrendChart, PaintsBarsLinesAndTheSelectedSlot)
{
    // Nothing without rows or without actions.
    for (const std::vector<PlayerMatchStat>& rows : { std::vector<PlayerMatchStat> {}, { row(0, 0, 0) } }) {
        QImage image = blank(200, 130);
        QPainter p(&image);
        PlayerTrendChart::paint(p, image.size(), rows, 0);
        p.end();
        EXPECT_EQ(image, blank(200, 130));
    }

    // One match fills its slot's height; a single point draws a dot but no line.
    {
        QImage image = blank(200, 130);
        QPainter p(&image);
        PlayerTrendChart::paint(p, image.size(), { row(10, 0, 0) }, std::nullopt);
        p.end();
        EXPECT_TRUE(near(image.pixel(60, 4), PlayerTrendChart::kBarColor));
        EXPECT_TRUE(near(image.pixel(60, 125), PlayerTrendChart::kBarColor));
        EXPECT_EQ(qAlpha(image.pixel(30, 60)), 0);   // outside the 55 % bar
        EXPECT_TRUE(near(image.pixel(100, 128), PlayerTrendChart::kErrorsColor)); // errors drawn over points at 0
    }

    // Two matches: lines between the slot centres; the selected slot is shaded.
    QImage image = blank(200, 130);
    QPainter p(&image);
    PlayerTrendChart::paint(p, image.size(), { row(10, 10, 0), row(10, 10, 0, 2) }, 1);
    p.end();
    EXPECT_TRUE(near(image.pixel(100, 0), PlayerTrendChart::kPointsColor, 40));   // points line across the top
    EXPECT_EQ(qAlpha(image.pixel(5, 60)), 0);
    EXPECT_GT(qAlpha(image.pixel(105, 60)), 0);   // the selected slot's shade beside its bar
}

TEST(PlayerShotMapPainter, DotsAndArrowsInTheRatingColours)
{
    EXPECT_EQ(PlayerShotMapPainter::dotRadius(20), 9);
    EXPECT_EQ(PlayerShotMapPainter::dotRadius(21), 7);

    const auto action = [](Evaluation rating, std::optional<Trajectory> t) {
        auto a = std::make_shared<VolleyballAction>();
        a->skill = Skill::attack;
        a->evaluation = rating;
        a->trajectory = t;
        return a;
    };
    const QColor error = PlayerRatingColors::of(Evaluation::error);

    QImage court = blank(200, 356);
    {
        QPainter p(&court);
        paintCourt(p, court.size());
    }

    // 20 actions, one with a trajectory: radius 9. 21: radius 7, also when the
    // others have no trajectory. The dot ends at (100, 267).
    for (const auto& [count, radius] : { std::pair { 20, 9 }, std::pair { 21, 7 } }) {
        std::vector<ActionPtr> actions { action(Evaluation::error, Trajectory { 0.5, 0.9, 0.5, 0.75 }) };
        while (int(actions.size()) < count)
            actions.push_back(action(Evaluation::perfect, std::nullopt));
        QImage image = blank(200, 356);
        QPainter p(&image);
        PlayerShotMapPainter::paintDots(p, image.size(), actions);
        p.end();
        EXPECT_TRUE(near(image.pixel(100, 267 - radius + 2), error.rgb(), 30)) << count;
        EXPECT_EQ(image.pixel(100, 267 - radius - 2), court.pixel(100, 267 - radius - 2)) << count;
    }

    // An arrow from the back line to the net, with a dashed deflection sideways.
    auto shot = action(Evaluation::error, Trajectory { 0.5, 0.9, 0.5, 0.5 });
    shot->trajectory2 = Trajectory { 0.2, 0.3, 0.8, 0.3 };
    QImage image = blank(200, 356);
    QPainter p(&image);
    PlayerShotMapPainter::paintArrows(p, image.size(), { shot, action(Evaluation::perfect, std::nullopt) });
    p.end();
    EXPECT_TRUE(near(image.pixel(100, 250), error.rgb(), 40));   // on the line
    EXPECT_TRUE(near(image.pixel(100, 183), error.rgb(), 30));   // inside the head, just behind its tip
    EXPECT_NE(image.pixel(42, 107), court.pixel(42, 107));       // first dash: 0 to 5 px from the start
    EXPECT_EQ(image.pixel(47, 107), court.pixel(47, 107));       // the gap from 5 to 9 px
    EXPECT_NE(image.pixel(51, 107), court.pixel(51, 107));       // second dash from 9 px
}

} // namespace
