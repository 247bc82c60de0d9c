/*
 * Checks a tappable body figure from its geometry up to the widgets built on it. The geometry
 * tests call MuscleFigure directly with figure coordinates: they parse path texts, ask which
 * muscle a point hits and sample the zones against the body's outlines. The widget tests open a
 * window in a language, place a picker, a body or a row of chips in it, then click or grab pixels
 * and compare selections and colours. Points are given for the right half of the figure and
 * mirrored for the left, and tests that touch a widget map them to its coordinates first.
 */
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "models/TrainingFields.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "widgets/MuscleBody.h"
#include "widgets/MuscleChips.h"
#include "widgets/MuscleFigure.h"
#include "widgets/MusclePicker.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

using View = MuscleFigure::View;

// Holds one window at a time. Widgets are built as children of that window, so they live until the
// next openWindow or the end of the test.
class MuscleFigureTest : public VkTest {
protected:
    void TearDown() override
    {
        // The window and the widgets in it go before the base fixture takes down its own
        // environment.
        window_.reset();
        VkTest::TearDown();
    }

    // A fresh window in the language; build the widget under it so it speaks it.
    QWidget* openWindow(const QString& language, QSize size = QSize(420, 900))
    {
        // This deletes the previous window with its widgets, so a pointer returned by an earlier
        // place is no longer valid.
        window_ = std::make_unique<QWidget>();
        window_->resize(size);
        AppLocale::setContextLanguage(window_.get(), language);
        column_ = new QVBoxLayout(window_.get());
        return window_.get();
    }

    // Needs an open window whose column takes the widget. In place(new W(..., openWindow(...)))
    // the argument is evaluated first, so column_ already belongs to the new window. The stretch
    // takes the spare height below the widget, and the events are run so that its geometry is
    // settled on return.
    template <class W> W* place(W* widget)
    {
        column_->addWidget(widget);
        column_->addStretch(1);
        window_->show();
        uitest::processEvents();
        return widget;
    }

    // The mapped point is rounded to a whole pixel, so figure points should lie clear of a zone's
    // edge.
    static void tap(MuscleBody* body, QPointF figurePoint)
    {
        QTest::mouseClick(body, Qt::LeftButton, {}, body->toWidget(figurePoint).toPoint());
        uitest::processEvents();
    }

    std::unique_ptr<QWidget> window_;
    // Owned by window_ and replaced together with it.
    QVBoxLayout* column_ = nullptr;
};

// A point inside each zone, on the right half of the figure.
const QPointF kChest { 125, 98 };
const QPointF kAbs { 110, 150 };
const QPointF kShoulders { 165, 102 };
const QPointF kUpperArm { 168, 126 };
const QPointF kForearm { 178, 175 };
const QPointF kThighFront { 124, 240 };
// Adductors in front, glutes behind.
const QPointF kInnerThigh { 105, 232 };
const QPointF kBackMuscle { 135, 120 };
const QPointF kLowerBack { 120, 185 };
// In the front view this point falls on the quadriceps.
const QPointF kGlutes { 120, 218 };
const QPointF kHamstrings { 122, 260 };
const QPointF kCalves { 120, 320 };
const QPointF kUpperChest { 106, 100 }; // chest in front, traps behind

// Reflects a point across the figure's vertical middle line; the height stays, and mirroring twice
// gives the point back.
QPointF mirrored(QPointF p)
{
    return { MuscleFigure::kWidth - p.x(), p.y() };
}

TEST_F(MuscleFigureTest, PathTextsReadAbsoluteMoveLineCurveAndCloseAndRefuseAnythingElse)
{
    // The text has numbers directly after their letters, both comma and space as separators, a
    // pair without its own letter, a decimal and a negative number.
    const QPainterPath path = MuscleFigure::parsePath(QStringLiteral("M100 64 L108,64 110 70 C1 2 3 4 5.5 -6 Z"));
    // A new QPainterPath fills by the odd-even rule, so the parser has to set this one itself.
    EXPECT_EQ(path.fillRule(), Qt::WindingFill);
    // Move, two lines (the pair after L stays a line), a curve (its three points), the close.
    ASSERT_EQ(path.elementCount(), 7);
    EXPECT_EQ(path.elementAt(0).type, QPainterPath::MoveToElement);
    EXPECT_EQ(QPointF(path.elementAt(2)), QPointF(110, 70));
    // Qt stores a cubic curve as one CurveToElement and two data elements, so it fills indexes 3
    // to 5 and its end point is at 5.
    EXPECT_EQ(path.elementAt(3).type, QPainterPath::CurveToElement);
    EXPECT_EQ(QPointF(path.elementAt(5)), QPointF(5.5, -6));
    EXPECT_EQ(QPointF(path.elementAt(6)), QPointF(100, 64)); // closed back to the start

    // Pairs after M draw lines.
    const QPainterPath moved = MuscleFigure::parsePath(QStringLiteral("M0 0 10 0 10 10"));
    // One move and two lines; without a Z no closing line is added.
    ASSERT_EQ(moved.elementCount(), 3);
    EXPECT_EQ(moved.elementAt(2).type, QPainterPath::LineToElement);

    struct Bad {
        const char* text;
        const char* message;
    };
    // The refusals are a relative command, an unsupported one, numbers before any command, numbers
    // after Z, which takes none, and too few numbers: one of two for L, five of six for C. Numbers
    // with no command before them are reported with an empty name.
    const Bad bad[] = {
        { "m10 10 l5 5", "Comando non gestito: m" },
        { "M0 0 Q1 2 3 4", "Comando non gestito: Q" },
        { "10 10 L5 5", "Comando non gestito: " },
        { "M0 0 Z 4 4", "Comando non gestito: Z" },
        { "M0 0 L5", "Numeri incompleti per L" },
        { "M0 0 C1 2 3 4 5 L1 1", "Numeri incompleti per C" },
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.text);
        try {
            MuscleFigure::parsePath(QString::fromLatin1(b.text));
            // Reached only when parsePath returns without throwing.
            ADD_FAILURE() << "accepted";
        } catch (const MuscleFigure::PathError& e) {
            EXPECT_STREQ(e.what(), b.message);
        }
    }
}

TEST_F(MuscleFigureTest, EachHalfOfAZoneNamesItsMuscleOnlyInTheViewsThatShowIt)
{
    // A point in figure coordinates and the muscle expected there in each view; an empty optional
    // means that no zone is hit.
    struct Case {
        QPointF point;
        std::optional<QString> front;
        std::optional<QString> back;
    };
    const std::optional<QString> none;
    const Case cases[] = {
        { kChest, "chest", "traps" },
        { kAbs, "abs", "back" },
        { kShoulders, "shoulders", "shoulders" },
        { kUpperArm, "biceps", "triceps" },
        { kForearm, "forearms", "forearms" },
        { kThighFront, "quadriceps", none },
        { kInnerThigh, "adductors", "glutes" },
        { kBackMuscle, none, "back" },
        { kLowerBack, none, "lowerBack" },
        { kGlutes, "quadriceps", "glutes" },
        { kHamstrings, "quadriceps", "hamstrings" },
        { kCalves, none, "calves" },
        { kUpperChest, "chest", "traps" },
        { QPointF(112, 70), "traps", "traps" },
        { MuscleFigure::kHeadCentre, none, none },
        { QPointF(100, 200), none, none }, // bare body between the zones
        { QPointF(5, 5), none, none },
        { QPointF(400, 800), none, none },
    };
    for (const Case& c : cases) {
        // The zone paths cover the right half only, as the next test checks, so the mirrored point
        // shows that hit answers for the left half as well.
        for (const QPointF& p : { c.point, mirrored(c.point) }) {
            SCOPED_TRACE(QStringLiteral("%1,%2").arg(p.x()).arg(p.y()).toStdString());
            EXPECT_EQ(MuscleFigure::hit(View::front, p), c.front);
            EXPECT_EQ(MuscleFigure::hit(View::back, p), c.back);
        }
    }

    // Which muscles each view can reach at all.
    for (const View view : { View::front, View::back }) {
        QStringList muscles;
        for (const MuscleFigure::Zone& zone : MuscleFigure::zones(view))
            muscles << zone.muscle;
        // The comparison covers order and repeats too: a muscle split into two zones of one view
        // would appear twice and fail here.
        EXPECT_EQ(muscles,
            view == View::front
                ? QStringList({ "chest", "shoulders", "traps", "abs", "biceps", "forearms", "quadriceps", "adductors" })
                : QStringList({ "shoulders", "traps", "back", "lowerBack", "triceps", "forearms", "glutes",
                    "hamstrings", "calves" }));
    }
}

TEST_F(MuscleFigureTest, EveryZoneLiesInsideTheBodyOrTheArmOnTheRightHalf)
{
    for (const View view : { View::front, View::back }) {
        for (const MuscleFigure::Zone& zone : MuscleFigure::zones(view)) {
            SCOPED_TRACE(zone.muscle.toStdString());
            const QRectF box = zone.path.boundingRect();
            EXPECT_GE(box.left(), 100.0);
            // The samples lie one unit apart, so the count is roughly the zone's area in square
            // units: a rectangle of 7 by 6 gives 42 and would pass.
            int inside = 0;
            QStringList outside;
            // Half a unit in from the box: a ray through a curve's extreme point is a tangent,
            // where a point-in-path test says nothing useful.
            for (qreal y = box.top() + 0.5; y <= box.bottom(); y += 1.0) {
                for (qreal x = box.left() + 0.5; x <= box.right(); x += 1.0) {
                    const QPointF p(x, y);
                    // The corners of the bounding box that the shape does not fill say nothing
                    // about the zone.
                    if (!zone.path.contains(p))
                        continue;
                    ++inside;
                    // Lying in one of the two outlines is enough, so a zone may cross from the
                    // body into the arm.
                    if (!MuscleFigure::bodyOutline().contains(p) && !MuscleFigure::armOutline().contains(p))
                        outside << QStringLiteral("%1,%2").arg(x).arg(y);
                }
            }
            EXPECT_GT(inside, 40); // big enough to tap
            EXPECT_TRUE(outside.isEmpty()) << outside.join(' ').toStdString();
        }
    }
}

TEST_F(MuscleFigureTest, ThePickerTapsChipsAndViewsChangeBothListsAtOnce)
{
    // The id neck matches no known muscle. It must stay in the primary list through the taps and
    // chip clicks below, until the owner sets another selection.
    auto* picker = place(new MusclePicker({ { QStringLiteral("neck") }, {} }, openWindow(QStringLiteral("en"))));
    QList<MuscleSelection> announced;
    QObject::connect(picker, &MusclePicker::changed, [&](const MuscleSelection& s) { announced << s; });
    const AppLocalizations& t = AppLocale::textsOf(picker);

    // Collapsed at first; an unknown id is shown as itself.
    EXPECT_FALSE(picker->isExpanded());
    EXPECT_FALSE(picker->body()->isVisible());
    EXPECT_EQ(picker->subtitle(), QStringLiteral("neck"));
    // The body is hidden while the picker is collapsed, so the header has to be opened before any
    // tap.
    QTest::mouseClick(picker->header(), Qt::LeftButton);
    uitest::processEvents();
    ASSERT_TRUE(picker->isExpanded());
    EXPECT_TRUE(uitest::showsText(picker, t.trainMusclesHint().left(20)));
    MuscleBody* body = picker->body();
    ASSERT_TRUE(body->isVisible());

    // The left and the right chest: primary, then secondary, then none.
    tap(body, mirrored(kChest));
    EXPECT_EQ(picker->selection().primary, (QStringList { "neck", "chest" }));
    // The second tap is on the other side of the chest: both halves share one state, so it moves
    // the muscle on to secondary.
    tap(body, kChest);
    EXPECT_EQ(picker->selection().secondary, (QStringList { "chest" }));
    // The flag chooses between a muscle's two chips: true for primary, false for secondary.
    EXPECT_TRUE(picker->chip(QStringLiteral("chest"), false)->isChecked());
    EXPECT_FALSE(picker->chip(QStringLiteral("chest"), true)->isChecked());
    tap(body, kChest);
    EXPECT_EQ(picker->selection(), (MuscleSelection { { "neck" }, {} }));
    // One announcement for each of the three taps.
    ASSERT_EQ(announced.size(), 3);

    // The head and a back-only muscle announce nothing in the front view.
    tap(body, MuscleFigure::kHeadCentre);
    tap(body, kCalves);
    EXPECT_EQ(announced.size(), 3);

    // Chips reach every muscle whatever the view; the primary chip takes it from secondary.
    picker->chip(QStringLiteral("hamstrings"), false)->click();
    picker->chip(QStringLiteral("hamstrings"), true)->click();
    EXPECT_EQ(picker->selection(), (MuscleSelection { { "neck", "hamstrings" }, {} }));
    // A second click on the primary chip clears the muscle, where a second tap on the figure would
    // make it secondary.
    picker->chip(QStringLiteral("hamstrings"), true)->click();
    EXPECT_EQ(picker->selection(), (MuscleSelection { { "neck" }, {} }));

    // The back view, and back again, keeps the selection.
    picker->chip(QStringLiteral("calves"), false)->click();
    body->backChip()->click();
    EXPECT_EQ(body->view(), View::back);
    tap(body, kHamstrings);
    EXPECT_EQ(picker->selection(), (MuscleSelection { { "neck", "hamstrings" }, { "calves" } }));
    body->frontChip()->click();
    EXPECT_EQ(body->view(), View::front);
    EXPECT_EQ(body->selection(), picker->selection());
    // Primary muscles come first, then secondary ones, by their translated names; the unknown id
    // stands as it is.
    EXPECT_EQ(picker->subtitle(), QStringLiteral("neck, Hamstrings, Calves"));

    // An owner's own selection replaces what is shown, without an announcement.
    const qsizetype before = announced.size();
    // If this announced a change, an owner that sets the selection from its own handler would call
    // itself again.
    picker->setSelection({ { QStringLiteral("abs") }, {} });
    EXPECT_TRUE(picker->chip(QStringLiteral("abs"), true)->isChecked());
    EXPECT_FALSE(picker->chip(QStringLiteral("calves"), false)->isChecked());
    EXPECT_EQ(announced.size(), before);
}

TEST_F(MuscleFigureTest, TheFigureColoursZonesByRoleAndPrimaryWinsOverSecondary)
{
    // Chest in both lists is primary; abs secondary; biceps unselected.
    auto* body = place(new MuscleBody(
        { { "chest", "neck" }, { "chest", "abs", "glutes" } }, openWindow(QStringLiteral("de"), QSize(300, 700))));
    // Takes a new picture on each call, so a change of view shows up at once. Widget coordinates
    // serve as image pixels, which fits a device pixel ratio of 1.
    auto colourAt = [&](QPointF figurePoint) {
        const QImage picture = body->grab().toImage();
        return QColor(picture.pixel(body->toWidget(figurePoint).toPoint()));
    };
    EXPECT_EQ(colourAt(kChest), QColor::fromRgba(MuscleBody::kPrimary));
    EXPECT_EQ(colourAt(mirrored(kChest)), QColor::fromRgba(MuscleBody::kPrimary));
    EXPECT_EQ(colourAt(kAbs), QColor::fromRgba(MuscleBody::kSecondary));
    // The grey of a zone that is in neither list.
    EXPECT_EQ(colourAt(kUpperArm), QColor(0xE2, 0xE6, 0xEA));
    body->setView(View::back);
    EXPECT_EQ(colourAt(kGlutes), QColor::fromRgba(MuscleBody::kSecondary));
    EXPECT_EQ(colourAt(kBackMuscle), QColor(0xE2, 0xE6, 0xEA));
    EXPECT_TRUE(body->backChip()->isChecked());

    // The figure is at most 240 wide and 2.2 times as tall, centred.
    EXPECT_EQ(body->figureRect().width(), MuscleBody::kMaxFigureWidth);
    // The window is 300 wide, so the limit of 240 applies and the height comes to 528.
    EXPECT_DOUBLE_EQ(body->figureRect().height(), 240 * 2.2);
    EXPECT_NEAR(body->figureRect().center().x(), body->width() / 2.0, 1.0);
    // Below the limit the figure takes the widget's whole width; the matching height keeps the
    // height from restricting it.
    body->resize(150, body->heightForWidth(150));
    EXPECT_EQ(body->figureRect().width(), 150);
}

TEST_F(MuscleFigureTest, ReadOnlyChipsShowKnownMusclesWithTheirRoleColour)
{
    // Chest is in both lists and must appear once, as primary, and neck is unknown and left out.
    // What remains is glutes and chest, then calves from the secondary list.
    auto* chips = place(new MuscleChips(
        { { "glutes", "chest", "neck" }, { "chest", "calves" } }, true, openWindow(QStringLiteral("it"))));
    QStringList ids;
    for (const MuscleSelection::Chip& chip : chips->chips())
        ids << chip.id;
    EXPECT_EQ(ids, (QStringList { "glutes", "chest", "calves" }));
    const QImage picture = chips->grab().toImage();
    auto dotColour = [&](const QString& id) {
        auto* pill = chips->findChild<QWidget*>(QStringLiteral("muscle-chip-") + id);
        // Samples 12 pixels in from the pill's left edge, halfway down, mapped to the chips widget
        // because the picture was taken of that.
        const QPoint centre = pill->mapTo(chips, QPoint(8 + 4, pill->height() / 2));
        return QColor(picture.pixel(centre));
    };
    EXPECT_EQ(dotColour(QStringLiteral("chest")), QColor::fromRgba(MuscleBody::kPrimary));
    EXPECT_EQ(dotColour(QStringLiteral("calves")), QColor::fromRgba(MuscleBody::kSecondary));
    EXPECT_TRUE(uitest::clippedTexts(window_.get()).isEmpty());

    // Nothing known: no room taken.
    chips->setSelection({ { QStringLiteral("neck") }, {} });
    // The layout needs a turn of events before the height below is the new one.
    uitest::processEvents();
    EXPECT_TRUE(chips->chips().isEmpty());
    EXPECT_EQ(chips->height(), 0);
}

TEST_F(MuscleFigureTest, PickerScreenshotsFrontAndBack)
{
    for (const char* language : { "de", "ja" }) {
        SCOPED_TRACE(language);
        // The selection mixes muscles seen from the front, such as chest and abs, with ones seen
        // only from behind, such as glutes and calves, so both pictures show primary and secondary
        // colours.
        auto* picker = place(new MusclePicker(
            { { "chest", "quadriceps", "glutes", "triceps" }, { "abs", "shoulders", "hamstrings", "calves" } },
            openWindow(QString::fromLatin1(language), QSize(420, 1100))));
        picker->setExpanded(true);
        uitest::processEvents();
        EXPECT_TRUE(uitest::clippedTexts(window_.get()).isEmpty())
            << uitest::clippedTexts(window_.get()).join('\n').toStdString();
        // Asks only that a picture was made; it is not compared with a stored one.
        EXPECT_FALSE(uitest::shoot(window_.get(), QStringLiteral("muscle-picker-front-%1").arg(language)).isNull());
        picker->body()->backChip()->click();
        uitest::processEvents();
        EXPECT_FALSE(uitest::shoot(window_.get(), QStringLiteral("muscle-picker-back-%1").arg(language)).isNull());
    }
}

} // namespace
