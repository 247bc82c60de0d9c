/*
 * Exercises the guided tour overlay that darkens a window around highlighted widgets and explains
 * them on a card. A test builds real child widgets in a 400 by 900 window, wraps them in steps,
 * and either starts an overlay directly or runs a whole tour to its boolean answer: true for
 * completed, false for skipped. Measured positions exist once the overlay has reported its step
 * ready, so the geometry checks come after that signal. The expected numbers follow from the
 * window size, a 6 pixel growth around targets, and fixed distances between hole, card and window
 * edge.
 */
#include "widgets/SpotlightOverlay.h"
#include "features/onboarding/SpotlightDriver.h"
#include "l10n/AppLocale.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "widgets/SpotlightTour.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

class SpotlightOverlayTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        // These defaults are shared by the whole process, so they are set before a test creates an
        // overlay and put back in TearDown. startOverlay() reads them again for the overlays it
        // builds itself.
        SpotlightOverlay::setDefaultTimings({ 0ms, 30ms, 5ms });
        window_ = std::make_unique<QWidget>();
        window_->resize(400, 900);
        AppLocale::setContextLanguage(window_.get(), QStringLiteral("en"));
        window_->show();
        uitest::processEvents();
    }
    void TearDown() override
    {
        // The window goes first, taking its child widgets and any overlay left open with it.
        // Events then run while the base environment still stands, and the timings are restored
        // after that.
        window_.reset();
        uitest::processEvents();
        SpotlightOverlay::setDefaultTimings({});
        VkTest::TearDown();
    }

    // The window is the parent, so the geometry is in window coordinates and the window deletes
    // the box. The explicit show() matters: a child added to a visible window starts hidden, and a
    // hidden target gets no hole.
    QWidget* box(const QRect& geometry)
    {
        auto* widget = new QWidget(window_.get());
        widget->setGeometry(geometry);
        widget->show();
        return widget;
    }

    // The body is derived from the title, so "Only" yields "Body of Only" and a test can check
    // both from one word. Without targets the step has no hole and its card is centred.
    static SpotlightStep step(const QString& title, QList<SpotlightTarget> targets = {})
    {
        SpotlightStep s;
        s.title = title;
        s.body = QStringLiteral("Body of ") + title;
        s.targets = std::move(targets);
        return s;
    }

    // Starts an overlay and waits until its first step is measured.
    SpotlightOverlay* startOverlay(QList<SpotlightStep> steps)
    {
        auto* overlay = new SpotlightOverlay(
            std::move(steps), QStringLiteral("Section"), window_.get(), SpotlightOverlay::defaultTimings());
        // wait() counts signals that arrive while it runs, so this relies on stepReady coming from
        // the event loop after start() has returned. A timeout marks the test failed but still
        // hands back the overlay.
        QSignalSpy ready(overlay, &SpotlightOverlay::stepReady);
        overlay->start();
        EXPECT_TRUE(ready.wait(2000));
        return overlay;
    }

    static QPushButton* button(SpotlightOverlay* overlay, const char* name)
    {
        return overlay->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    static QString labelText(SpotlightOverlay* overlay, const char* name)
    {
        return overlay->findChild<QLabel*>(QString::fromLatin1(name))->text();
    }

    std::unique_ptr<QWidget> window_;
};

TEST_F(SpotlightOverlayTest, NoStepsAnswerTrueWithoutShowingAnything)
{
    // An empty tour counts as completed, not skipped, so a caller sees the same answer as after
    // the last Next.
    EXPECT_TRUE(QCoro::waitFor(SpotlightTour::show(window_.get(), {}, QStringLiteral("Section"))));
    EXPECT_EQ(window_->findChild<SpotlightOverlay*>(), nullptr);
}

TEST_F(SpotlightOverlayTest, AOneStepTourShowsItsCardAndNextCompletesIt)
{
    SpotlightOverlay* overlay = startOverlay({ step(QStringLiteral("Only"), { box(QRect(20, 100, 100, 40)) }) });
    EXPECT_EQ(labelText(overlay, "spotlight-counter"), QStringLiteral("1/1"));
    EXPECT_EQ(labelText(overlay, "spotlight-title"), QStringLiteral("Only"));
    EXPECT_EQ(labelText(overlay, "spotlight-body"), QStringLiteral("Body of Only"));
    EXPECT_EQ(labelText(overlay, "spotlight-section"), QStringLiteral("SECTION"));
    EXPECT_FALSE(button(overlay, "spotlight-back")->isEnabled());
    EXPECT_EQ(button(overlay, "spotlight-next")->text(), QStringLiteral("NEXT"));
    EXPECT_EQ(button(overlay, "spotlight-skip")->text(), QStringLiteral("SKIP"));
    EXPECT_EQ(button(overlay, "spotlight-back")->text(), QStringLiteral("BACK"));

    // The answer is fetched before the click because the overlay is gone once events have run.
    // This copy still sees the result, which is already there when click() returns.
    const TourAnswer answer = overlay->answer();
    button(overlay, "spotlight-next")->click();
    EXPECT_EQ(answer.value(), true);
    uitest::processEvents();
    EXPECT_EQ(window_->findChild<SpotlightOverlay*>(), nullptr);
}

TEST_F(SpotlightOverlayTest, BackNextAndSkipMoveThroughTheSteps)
{
    QList<SpotlightStep> steps;
    for (int i = 1; i <= 5; ++i)
        steps.append(step(QStringLiteral("Step %1").arg(i)));
    // Next, next, back, next, then skip on the third step.
    const QList<SpotlightDriver::Press> presses { SpotlightDriver::Press::next, SpotlightDriver::Press::next,
        SpotlightDriver::Press::back, SpotlightDriver::Press::next, SpotlightDriver::Press::skip };
    int pressed = 0;
    // The driver must exist before the tour starts, since waitFor() blocks until the tour ends and
    // nothing else would press a button. Past the end of the list, value() falls back to none
    // instead of reading out of range.
    SpotlightDriver driver([&](const QString&, int) { return presses.value(pressed++, SpotlightDriver::Press::none); });
    EXPECT_FALSE(QCoro::waitFor(SpotlightTour::show(window_.get(), steps, QStringLiteral("Section"))));
    // One title is recorded per press: 1 next, 2 next, 3 back, 2 next, 3 skip. Steps 4 and 5 never
    // appear, which shows that Skip ends the tour early.
    EXPECT_EQ(driver.titles, (QStringList { "Step 1", "Step 2", "Step 3", "Step 2", "Step 3" }));
}

TEST_F(SpotlightOverlayTest, TheCardIsPlacedAsTheTargetsLeaveRoom)
{
    // The bands come from the hole edges. Between two holes the card keeps 8 pixels from both: 154
    // + 8 = 162 and 354 - 8 = 346. Beside a single bound it keeps 18: 383 + 18 = 401 and 706 + 18
    // = 724 below, 594 - 18 = 576 above.
    struct Case {
        const char* what;
        QList<QRect> targets;
        // The band the whole card must lie in, and its largest height.
        int top;
        int bottom;
        // A value of 900 is the window's full height and so sets no real limit; the band alone
        // decides there.
        int maxHeight;
    };
    // Holes grow the boxes by 6 on every side.
    const Case cases[] = {
        // Holes 94-154 and 354-414: a gap of 200, the card between them.
        { "gap of 200: between", { QRect(20, 100, 360, 48), QRect(20, 360, 360, 48) }, 162, 346, 184 },
        // Holes 94-154 and 323-383: a gap of 169, the card 18 below the bound.
        { "gap of 169: below the bound", { QRect(20, 100, 360, 48), QRect(20, 329, 360, 48) }, 401, 900, 900 },
        // Hole 194-706: 170 free above and below, the card goes below.
        { "170 above and below: below", { QRect(20, 200, 360, 500) }, 724, 900, 170 },
        // Hole 594-706 leaves 570 above and 170 below: above, ending 18 over it.
        { "more room above: above", { QRect(20, 600, 360, 100) }, 0, 576, 900 },
        { "no target: centred", {}, 8, 892, 900 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QList<SpotlightTarget> targets;
        // Kept so that the boxes of one case can be deleted before the next case measures the same
        // window.
        QList<QWidget*> made;
        for (const QRect& r : c.targets) {
            made.append(box(r));
            targets.append(made.last());
        }
        SpotlightOverlay* overlay = startOverlay({ step(QStringLiteral("Placed"), targets) });
        const QRectF card = overlay->cardGeometry();
        EXPECT_GE(card.top(), c.top);
        EXPECT_LE(card.bottom(), c.bottom);
        EXPECT_LE(card.height(), c.maxHeight);
        // Without a lower limit, a card squashed to nothing would pass the band checks.
        EXPECT_GT(card.height(), 100);
        // The card spans the window less 16 on both sides: 400 - 2 * 16 = 368.
        EXPECT_DOUBLE_EQ(card.left(), 16);
        EXPECT_DOUBLE_EQ(card.width(), 368);
        // The extra checks are chosen by the start of the description, so rewording a case's text
        // silently drops its check.
        if (QString::fromLatin1(c.what).startsWith(QStringLiteral("gap of 200"))) {
            // Centred in the area between the two holes.
            EXPECT_NEAR(card.center().y(), (162 + 346) / 2.0, 1);
        }
        if (QString::fromLatin1(c.what).startsWith(QStringLiteral("no target"))) {
            EXPECT_NEAR(card.center().y(), 450, 1);
            EXPECT_TRUE(overlay->holes().isEmpty());
        }
        // The overlay is closed before its targets are deleted, and events run afterwards so the
        // next case starts with a clear window.
        overlay->closeWith(false);
        qDeleteAll(made);
        uitest::processEvents();
    }
}

// A text longer than the room below the target keeps the card below it, as tall as
// that room allows, its text scrolling inside: by the wheel, the arrow and page keys
// (the focus staying on Next), and Enter still goes on.
TEST_F(SpotlightOverlayTest, ALongTextScrollsInsideACardKeptBelowItsTarget)
{
    QApplication::setActiveWindow(window_.get());
    // Activation may take effect later, and the key presses below are sent to the window and reach
    // the overlay through the focus, so the test waits for it.
    ASSERT_TRUE(uitest::waitUntil([&] { return QGuiApplication::focusWindow() == window_->windowHandle(); }));
    // Hole 94-606: 70 free above, 270 below; the card's area starts at 624.
    SpotlightStep long_ = step(QStringLiteral("Long"), { box(QRect(20, 100, 360, 500)) });
    // Forty sentences need far more than the 268 pixels the card can have, which forces the body
    // to scroll.
    long_.body = QStringList(40, QStringLiteral("A sentence that takes a line of its own.")).join(QLatin1Char(' '));
    SpotlightOverlay* overlay = startOverlay({ long_, step(QStringLiteral("Next one")) });
    uitest::processEvents();
    const QRectF card = overlay->cardGeometry();
    // The top is the hole's bottom plus 18, 606 + 18 = 624, and the height is what remains up to
    // 892: 892 - 624 = 268.
    EXPECT_EQ(card, QRectF(16, 624, 368, 268)); // 8 from the window's bottom
    auto* body = overlay->findChild<QScrollArea*>(QStringLiteral("spotlight-body-area"));
    QScrollBar* bar = body->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_TRUE(bar->isVisible());
    // The buttons and title may not squeeze the text away: at least three lines must stay
    // readable.
    EXPECT_GE(body->viewport()->height(), 3 * body->widget()->fontMetrics().lineSpacing());
    // Every button stays whole inside the card.
    for (const char* name : { "spotlight-skip", "spotlight-back", "spotlight-next" }) {
        QPushButton* b = button(overlay, name);
        // The button's corner is mapped into the card's coordinates, and contains() requires the
        // whole rectangle, so a button cut at an edge fails.
        EXPECT_TRUE(QRect(QPoint(0, 0), overlay->card()->size())
                        .contains(QRect(b->mapTo(overlay->card(), QPoint(0, 0)), b->size())))
            << name;
    }

    QTest::keyClick(window_->windowHandle(), Qt::Key_Down);
    const int afterDown = bar->value();
    EXPECT_GT(afterDown, 0);
    QTest::keyClick(window_->windowHandle(), Qt::Key_PageDown);
    EXPECT_GT(bar->value(), afterDown);
    // Page Up and Up undo the two moves above; the scroll bar stops at its minimum, so the value
    // ends at exactly 0.
    QTest::keyClick(window_->windowHandle(), Qt::Key_PageUp);
    QTest::keyClick(window_->windowHandle(), Qt::Key_Up);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(QApplication::focusWidget(), button(overlay, "spotlight-next"));

    // Created after the first step was ready, so the signal it waits for belongs to the second
    // step.
    QSignalSpy ready(overlay, &SpotlightOverlay::stepReady);
    QTest::keyClick(window_->windowHandle(), Qt::Key_Return);
    ASSERT_TRUE(ready.wait(2000));
    EXPECT_EQ(overlay->currentIndex(), 1);
    EXPECT_EQ(bar->value(), 0);
    overlay->closeWith(false);
}

TEST_F(SpotlightOverlayTest, ATargetCoveringTheScreenGetsTheCardCentredOverIt)
{
    SpotlightOverlay* overlay = startOverlay({ step(QStringLiteral("All"), { box(QRect(0, 10, 400, 880)) }) });
    // Grown by 6, the box would be (-6, 4, 412, 892); cutting it to the window's width gives 0 to
    // 400. Just 4 pixels stay free above and below, so the card has to lie over the target.
    EXPECT_EQ(overlay->holes(), QList<QRectF> { QRectF(0, 4, 400, 892) });
    EXPECT_NEAR(overlay->cardGeometry().center().y(), 450, 1);
    overlay->closeWith(false);
}

TEST_F(SpotlightOverlayTest, HolesStayInsideTheWindowAndFollowTheirTargets)
{
    QWidget* target = box(QRect(50, 2, 100, 30));
    QWidget* hidden = box(QRect(50, 300, 100, 30));
    hidden->hide();
    SpotlightOverlay* overlay = startOverlay({ step(QStringLiteral("Top"), { target, hidden }) });
    // 2 pixels from the top: the hole starts at 0, not at -4; the hidden part is skipped.
    EXPECT_EQ(overlay->holes(), QList<QRectF> { QRectF(44, 0, 112, 38) });

    target->move(50, 200);
    // Away from the edge the hole regains its full height, 30 + 2 * 6 = 42, where the cut one had
    // 38. The overlay notices the move by itself, hence the wait.
    ASSERT_TRUE(uitest::waitUntil([&] { return overlay->holes() == QList<QRectF> { QRectF(44, 194, 112, 42) }; }));

    // A target that vanishes for a moment keeps its hole.
    target->hide();
    // Two ticks of the frame tracker: it has looked at the vanished target at least once.
    auto* tracker = overlay->findChild<QTimer*>();
    // The timer is found by type alone, so another QTimer beneath the overlay could be picked up
    // instead.
    ASSERT_NE(tracker, nullptr);
    QSignalSpy ticks(tracker, &QTimer::timeout);
    ASSERT_TRUE(uitest::waitUntil([&] { return ticks.count() >= 2; }));
    // Hiding has two outcomes: a target hidden when the step starts gets no hole, while one hidden
    // later keeps its last hole.
    EXPECT_EQ(overlay->holes(), QList<QRectF> { QRectF(44, 194, 112, 42) });
    overlay->closeWith(true);
}

TEST_F(SpotlightOverlayTest, BeforeRunsFirstAndAPartItShowsIsOutlined)
{
    QWidget* panel = box(QRect(30, 500, 200, 80));
    panel->hide();
    SpotlightStep s = step(QStringLiteral("Panel"), { panel });
    // The panel is hidden when the step starts, and hidden targets are skipped, so the hole below
    // can exist only if this ran before the targets were measured.
    s.before = [panel] { panel->show(); };
    SpotlightOverlay* overlay = startOverlay({ s });
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(overlay->holes(), QList<QRectF> { QRectF(24, 494, 212, 92) });
    overlay->closeWith(true);
}

TEST_F(SpotlightOverlayTest, ATargetOutOfViewIsScrolledToSlightlyAboveTheMiddle)
{
    auto* area = new QScrollArea(window_.get());
    area->setGeometry(0, 0, 400, 600);
    auto* content = new QWidget;
    content->setFixedSize(380, 3000);
    auto* row = new QWidget(content);
    row->setGeometry(10, 2000, 300, 40);
    area->setWidget(content);
    area->show();
    uitest::processEvents();

    SpotlightOverlay* overlay = startOverlay({ step(QStringLiteral("Row"), { row }) });
    // The row's top at 0.35 of the free height of the viewport.
    const int viewport = area->viewport()->height();
    // The free height is the viewport less the row's 40. For a viewport 600 high, 0.35 * 560 = 196
    // pixels stay above the row, so the bar stands at 2000 - 196 = 1804.
    EXPECT_NEAR(area->verticalScrollBar()->value(), 2000 - 0.35 * (viewport - 40), 1);
    ASSERT_EQ(overlay->holes().size(), 1);
    // The area starts at the window's top, so the row's place in the viewport is also its place in
    // the window, up to the area's frame. The hole begins 6 higher, at 190 for a viewport of 600.
    EXPECT_NEAR(overlay->holes().first().top(), 0.35 * (viewport - 40) - 6, 1);
    overlay->closeWith(true);
}

TEST_F(SpotlightOverlayTest, TheScreenBelowTakesNoInputAndBackSkips)
{
    auto* below = new QPushButton(QStringLiteral("below"), window_.get());
    below->setGeometry(20, 700, 120, 40);
    below->show();
    QSignalSpy clicks(below, &QPushButton::clicked);

    auto* overlay = startOverlay({ step(QStringLiteral("Blocked"), { below }) });
    // The events go straight to the button, not through whatever lies on top at that point, so
    // merely covering it would not stop them; the overlay has to intercept them.
    QTest::mouseClick(below, Qt::LeftButton);
    below->setFocus();
    QTest::keyClick(below, Qt::Key_Space);
    EXPECT_EQ(clicks.size(), 0);

    const TourAnswer answer = overlay->answer();
    // Escape is sent to the button below as well, yet it must reach the tour and end it as
    // skipped.
    QTest::keyClick(below, Qt::Key_Escape);
    EXPECT_EQ(answer.value(), false);
    uitest::processEvents();
    QTest::mouseClick(below, Qt::LeftButton);
    // The same click now counts, which shows that blocking ends with the overlay and that the
    // earlier zero was not due to a button that cannot be clicked.
    EXPECT_EQ(clicks.size(), 1);
}

TEST_F(SpotlightOverlayTest, AnOverlayDestroyedUnansweredEndsTheTourAsSkipped)
{
    auto tour = SpotlightTour::show(window_.get(), { step(QStringLiteral("Gone")) }, QStringLiteral("Section"));
    // The window must not go before the overlay is up, or the test would miss the case it is
    // about: an open overlay destroyed with its parent.
    ASSERT_TRUE(uitest::waitUntil([] { return SpotlightDriver::visibleOverlay() != nullptr; }));
    window_.reset();
    // The tour is awaited after its window has gone; if destruction gave no answer, this call
    // would not return.
    EXPECT_FALSE(QCoro::waitFor(tour));
}

// Renders a step over a small screen, for a person to look at.
class SpotlightScreenshotTest : public SpotlightOverlayTest {
protected:
    // The screen's third row, which the step outlines.
    QWidget* buildScreen()
    {
        QWidget* third = nullptr;
        auto* column = new QVBoxLayout(window_.get());
        column->setContentsMargins(0, 0, 0, 0);
        auto* bar = new QLabel(QStringLiteral("  Volley KELM"), window_.get());
        bar->setFixedHeight(56);
        bar->setStyleSheet(QStringLiteral("background: #263238; color: white; font-size: 18px; font-weight: bold;"));
        column->addWidget(bar);
        for (int i = 1; i <= 6; ++i) {
            auto* row = new QLabel(QStringLiteral("  Match %1  ·  3-1").arg(i), window_.get());
            row->setFixedHeight(64);
            row->setStyleSheet(QStringLiteral("background: white; border-bottom: 1px solid #E0E0E0; font-size: 15px;"));
            column->addWidget(row);
            if (i == 3)
                third = row;
        }
        // The stretch takes the spare height, keeping the rows together at the top and the button
        // at the bottom.
        column->addStretch(1);
        auto* add = new QPushButton(QStringLiteral("+ New match"), window_.get());
        add->setFixedHeight(52);
        add->setStyleSheet(
            QStringLiteral("background: #E8862B; color: white; border-radius: 14px; font-weight: bold;"));
        column->addWidget(add);
        column->setSpacing(0);
        window_->setStyleSheet(QStringLiteral("background: #F7F9FB;"));
        // Lets the layout place the rows before a step points at one. With no spacing, the third
        // row starts at 56 + 2 * 64 = 184.
        uitest::processEvents();
        return third;
    }
};

TEST_F(SpotlightScreenshotTest, RendersAStepInTwoLanguages)
{
    for (const char* code : { "en", "de" }) {
        SCOPED_TRACE(code);
        // A fresh window per language replaces the previous one along with its layout, rows and
        // overlay. Its language is set before the texts are fetched, because they are looked up
        // through the window.
        window_ = std::make_unique<QWidget>();
        window_->resize(420, 820);
        AppLocale::setContextLanguage(window_.get(), QString::fromLatin1(code));
        window_->show();
        QWidget* row = buildScreen();
        const AppLocalizations& t = AppLocale::textsOf(window_.get());
        SpotlightStep s;
        // This uses the single target field where the other tests fill the list; it too must
        // produce exactly one hole.
        s.target = row;
        s.title = t.miscTourWelcome1Title();
        s.body = t.miscTourEssWelcomeBody(t.miscDemoTeamName());
        // The same step three times is enough to make the counter read 1/3.
        SpotlightOverlay* overlay = startOverlay({ s, s, s });
        const QString path
            = uitest::screenshotDir() + QStringLiteral("/spotlight-step-%1.png").arg(QString::fromLatin1(code));
        EXPECT_TRUE(uitest::renderToPng(window_.get(), path));
        // Below the row, 18 pixels clear of its hole.
        ASSERT_EQ(overlay->holes().size(), 1);
        // The row ends at 248 and its hole at 254, so the card is expected at about 272.
        EXPECT_NEAR(overlay->cardGeometry().top(), overlay->holes().first().bottom() + 18, 1);
        EXPECT_EQ(labelText(overlay, "spotlight-counter"), QStringLiteral("1/3"));
        overlay->closeWith(false);
    }
}

} // namespace
