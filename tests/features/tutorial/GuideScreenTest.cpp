/*
 * Drives the guide viewer inside a real navigator and window, and checks what it shows after each
 * click, tap or jump. The fixture makes a new window for each test; open() pushes a viewer over
 * the home page, fed with made-up pages or with a real chapter, and small readers turn its state
 * into strings. Frames carry page and frame number as their object name, so one string tells which
 * frame is up. After a close the tests let events run before they look at the navigator's depth or
 * at the viewer's lifetime.
 */
#include "features/tutorial/GuideScreen.h"

#include "features/tutorial/GuideArt.h"
#include "features/tutorial/GuideChapters.h"
#include "l10n/AppLocale.h"
#include "l10n/AppLocalizations.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "widgets/PageNavigator.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <algorithm>
#include <memory>

namespace {

// A page whose frames are plain labels "p<page>f<frame>".
GuideStep page(int number, int frames)
{
    GuideStep step;
    step.title = QStringLiteral("Page %1").arg(number);
    step.body = QStringLiteral("Body %1").arg(number);
    for (int f = 0; f < frames; ++f) {
        const QString name = QStringLiteral("p%1f%2").arg(number).arg(f);
        // The step holds a maker, not a widget, so a new label is built on each call. The name is
        // captured by value because the loop's string is gone by the time the viewer asks for the
        // frame.
        step.frames << [name] {
            QWidget* frame = GuideArt::text(name, Qt::black, 14);
            frame->setObjectName(name);
            return frame;
        };
    }
    return step;
}

class GuideScreenTest : public VkTest {
protected:
    void SetUp() override
    {
        // The language is set on the window before the navigator and the viewers are made, since
        // the tests compare English button texts such as NEXT and DONE.
        VkTest::SetUp();
        window_ = std::make_unique<QWidget>();
        AppLocale::setContextLanguage(window_.get(), QStringLiteral("en"));
        navigator_ = new PageNavigator(window_.get());
        navigator_->setRoot(new QLabel(QStringLiteral("home")));
        // No layout sizes the navigator, so it gets the window's size by hand. The window has to
        // be shown, because isVisible() is false for a child of a hidden window and the visibility
        // checks would then fail or prove nothing.
        window_->resize(1024, 700);
        navigator_->resize(1024, 700);
        window_->show();
    }
    void TearDown() override
    {
        // The window goes first and takes the navigator and its pages along; events still queued
        // by that are handled before the base class tears down its environment. navigator_ must
        // not be used after this.
        window_.reset();
        uitest::processEvents();
        VkTest::TearDown();
    }

    // The list is taken by value, so a caller may go on using its own copy. The returned pointer
    // is good only while the page is open: closing the viewer deletes it.
    GuideScreen* open(QList<GuideStep> steps)
    {
        auto* guide = new GuideScreen(QStringLiteral("Trajectories"), QColor(0x6A, 0x1B, 0x9A), std::move(steps), navigator_);
        navigator_->push(guide);
        uitest::processEvents();
        return guide;
    }

    static QString shown(GuideScreen* guide)
    {
        return guide->currentFrame() ? guide->currentFrame()->objectName() : QStringLiteral("-");
    }
    static QString text(GuideScreen* guide, const char* name)
    {
        // A missing label gives "-", while a label that is there but blank gives an empty string.
        // The check of a guide without pages needs that difference.
        auto* label = guide->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("-");
    }
    static void tap(GuideScreen* guide)
    {
        // A real mouse click near the card's top left corner, so the card's own mouse handling is
        // tested too. Where the card is hidden the tests call tapExample() instead.
        QTest::mouseClick(guide->exampleCard(), Qt::LeftButton, {}, QPoint(8, 8));
    }

    std::unique_ptr<QWidget> window_;
    PageNavigator* navigator_ = nullptr;
};

TEST_F(GuideScreenTest, NextAndBackTurnThePagesAndEveryTurnStartsAtTheFirstFrame)
{
    GuideScreen* guide = open({page(1, 1), page(2, 3), page(3, 2), page(4, 2)});
    struct Seen {
        QString position;
        QString heading;
        bool back;
        QString main;
        double progress;
    };
    // Reads everything anew on each call, so it has to be called again after every click. The
    // progress is the page's share of the guide: 1/4 gives 0.25 on the first page, 4/4 gives 1.0
    // on the last.
    auto seen = [&] {
        return Seen{text(guide, "guide-position"), text(guide, "guide-heading"), guide->backButton()->isVisible(),
            guide->mainButton()->text(), guide->findChild<QWidget*>(QStringLiteral("guide-progress"))->property("fraction").toDouble()};
    };
    Seen first = seen();
    EXPECT_EQ(first.position, QStringLiteral("1/4"));
    EXPECT_EQ(first.heading, QStringLiteral("Page 1"));
    EXPECT_FALSE(first.back);
    EXPECT_EQ(first.main, QStringLiteral("NEXT"));
    EXPECT_DOUBLE_EQ(first.progress, 0.25);
    EXPECT_EQ(guide->skipButton()->text(), QStringLiteral("SKIP"));
    // A single frame: no hint, and a tap changes nothing.
    EXPECT_FALSE(guide->tapHint()->isVisible());
    tap(guide);
    EXPECT_EQ(shown(guide), QStringLiteral("p1f0"));

    guide->mainButton()->click();
    EXPECT_EQ(seen().position, QStringLiteral("2/4"));
    EXPECT_TRUE(seen().back);
    EXPECT_EQ(guide->backButton()->text(), QStringLiteral("BACK"));
    EXPECT_TRUE(guide->tapHint()->isVisible());
    EXPECT_TRUE(guide->pulsing());
    // Three taps on three frames: 2, 3, then 1 again; the dot follows.
    QStringList frames {shown(guide)};
    // The frame list starts with the frame shown before the first tap and ends with four entries;
    // the dots are read only after a tap and end with three. Dot indexes count from zero, so the
    // third tap gives 0.
    QList<int> dots;
    for (int i = 0; i < 3; ++i) {
        tap(guide);
        frames << shown(guide);
        dots << guide->findChild<QWidget*>(QStringLiteral("guide-dots"))->property("current").toInt();
    }
    EXPECT_EQ(frames, (QStringList{"p2f0", "p2f1", "p2f2", "p2f0"}));
    EXPECT_EQ(dots, (QList<int>{1, 2, 0}));

    // Page 2 left at its third frame comes back at its first.
    tap(guide);
    tap(guide);
    EXPECT_EQ(shown(guide), QStringLiteral("p2f2"));
    guide->mainButton()->click();
    EXPECT_EQ(shown(guide), QStringLiteral("p3f0"));
    guide->backButton()->click();
    EXPECT_EQ(shown(guide), QStringLiteral("p2f0"));
    EXPECT_EQ(guide->frameIndex(), 0);

    // go() counts from zero while the position label counts from one: index 3 is page "4/4".
    guide->go(3);
    Seen last = seen();
    EXPECT_EQ(last.position, QStringLiteral("4/4"));
    EXPECT_EQ(last.main, QStringLiteral("DONE"));
    EXPECT_DOUBLE_EQ(last.progress, 1.0);
    // The blinking, once started, goes on also on a page of one frame.
    guide->go(0);
    EXPECT_TRUE(guide->pulsing());
    // Both indexes lie outside 0 to 3. After the two calls the viewer must stand on the first
    // page.
    guide->go(7);
    guide->go(-1);
    EXPECT_EQ(guide->stepIndex(), 0);
}

// After every tap and page turn of a real guide the window's stored picture equals a
// fresh paint of it outside the example card: nothing of the frame that left stays
// around the card, whether the card grew, shrank or kept its size.
TEST_F(GuideScreenTest, TapsAndPageTurnsLeaveNothingOfTheLastFrameAroundTheCard)
{
    const AppLocalizations& t = AppLocale::textsOf(window_.get());
    const QList<GuideStep> steps = GuideChapters::steps(QStringLiteral("cloud"), t, QColor(0x15, 0x65, 0xC0));
    ASSERT_EQ(steps.size(), 4);
    GuideScreen* guide = open(steps);
    // Collects the different heights the card had. At least four must turn up in the end,
    // otherwise the card hardly changed and a count of zero stale pixels would say little.
    QSet<int> heights;
    // Pixels outside the card where the window's backing store and a fresh paint differ.
    auto staleAround = [&] {
        // Once the frames' fades are over (the hint's endless blink goes on).
        EXPECT_TRUE(uitest::waitUntil([&] {
            // The list is fetched again on each poll, since frames and their animations come and
            // go. An endless animation has a negative loop count and is left out, or the wait
            // could never succeed.
            const QList<QAbstractAnimation*> animations = guide->findChildren<QAbstractAnimation*>();
            return std::none_of(animations.begin(), animations.end(), [](const QAbstractAnimation* a) {
                return a->loopCount() >= 0 && a->state() == QAbstractAnimation::Running;
            });
        }));
        uitest::processEvents();
        // grabWindow() copies the picture already on the window, while grab() makes the widgets
        // paint once more, so an area that was not repainted shows up as a difference. Both are
        // brought to one format to make the pixel values comparable.
        const QImage stored
            = window_->screen()->grabWindow(window_->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage fresh = window_->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(stored.size(), fresh.size());
        // The card's corner is mapped to window coordinates, the same ones the pixel loop uses.
        // This fits as long as one widget unit is one image pixel.
        const QRect card(guide->exampleCard()->mapTo(window_.get(), QPoint()), guide->exampleCard()->size());
        heights.insert(card.height());
        int stale = 0;
        for (int y = 0; y < std::min(stored.height(), fresh.height()); ++y) {
            for (int x = 0; x < std::min(stored.width(), fresh.width()); ++x) {
                if (!card.contains(x, y) && stored.pixel(x, y) != fresh.pixel(x, y))
                    ++stale;
            }
        }
        return stale;
    };
    EXPECT_EQ(staleAround(), 0);
    for (int p = 0; p < steps.size(); ++p) {
        // The taps must not have turned the page, and the last click must have moved on by exactly
        // one.
        ASSERT_EQ(guide->stepIndex(), p);
        // Round the page's frames back to the first.
        for (qsizetype f = 0; f < steps[p].frames.size(); ++f) {
            tap(guide);
            EXPECT_EQ(staleAround(), 0) << "page " << p << ", tap " << f + 1;
        }
        // On the last page the main button closes the viewer and deletes it, so it is clicked only
        // on the pages before.
        if (p + 1 < steps.size()) {
            guide->mainButton()->click();
            EXPECT_EQ(staleAround(), 0) << "page " << p + 1;
        }
    }
    // The walk changed the card's size.
    EXPECT_GE(heights.size(), 4);
}

TEST_F(GuideScreenTest, SkipDoneAndTheBackArrowCloseTheViewerOnAnyPage)
{
    enum class Way { skipFirst, skipLast, done, arrow, platformBack };
    for (Way way : {Way::skipFirst, Way::skipLast, Way::done, Way::arrow, Way::platformBack}) {
        SCOPED_TRACE(int(way));
        GuideScreen* guide = open({page(1, 2), page(2, 2)});
        // Becomes null when the viewer is deleted, which shows that closing destroys the page and
        // does not just hide it.
        QPointer<GuideScreen> alive(guide);
        // Only skipLast and done move to the second of the two pages first. There the main button
        // closes the viewer; on the first page the same click would only turn the page.
        if (way != Way::skipFirst && way != Way::arrow && way != Way::platformBack)
            guide->mainButton()->click();
        switch (way) {
        case Way::skipFirst:
        case Way::skipLast: guide->skipButton()->click(); break;
        case Way::done: guide->mainButton()->click(); break;
        case Way::arrow: guide->findChild<QAbstractButton*>(QStringLiteral("guide-close"))->click(); break;
        case Way::platformBack: navigator_->handleBack(); break;
        }
        uitest::processEvents();
        // The depth counts the pages above the root, so 0 means that only the home label is left.
        EXPECT_EQ(navigator_->depth(), 0);
        EXPECT_TRUE(alive.isNull());
    }
}

TEST_F(GuideScreenTest, AGuideOfOnePageIsDoneAtOnceAndOneWithoutPagesOnlyCloses)
{
    GuideScreen* one = open({page(1, 2)});
    EXPECT_FALSE(one->backButton()->isVisible());
    EXPECT_EQ(one->mainButton()->text(), QStringLiteral("DONE"));
    EXPECT_DOUBLE_EQ(one->findChild<QWidget*>(QStringLiteral("guide-progress"))->property("fraction").toDouble(), 1.0);
    one->mainButton()->click();
    uitest::processEvents();
    EXPECT_EQ(navigator_->depth(), 0);

    // No pages at all: the bar and a Done button, and nothing to step through.
    GuideScreen* none = open({});
    EXPECT_EQ(none->stepCount(), 0);
    EXPECT_EQ(none->currentFrame(), nullptr);
    EXPECT_FALSE(none->exampleCard()->isVisible());
    EXPECT_EQ(text(none, "guide-position"), QString());
    none->tapExample();
    // Without pages even 0 is out of range. Both calls must leave the index at 0, although no page
    // belongs to it.
    none->go(0);
    none->go(1);
    EXPECT_EQ(none->stepIndex(), 0);
    EXPECT_EQ(none->mainButton()->text(), QStringLiteral("DONE"));
    EXPECT_FALSE(none->backButton()->isVisible());
    EXPECT_FALSE(uitest::shoot(none, QStringLiteral("guide-without-pages")).isNull());
    none->mainButton()->click();
    uitest::processEvents();
    EXPECT_EQ(navigator_->depth(), 0);

    // A page without frames shows no example frame and ignores taps.
    GuideScreen* bare = open({page(1, 0), page(2, 1)});
    EXPECT_EQ(bare->currentFrame(), nullptr);
    EXPECT_FALSE(bare->tapHint()->isVisible());
    bare->tapExample();
    EXPECT_EQ(bare->frameIndex(), 0);
}

} // namespace

