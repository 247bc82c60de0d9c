/*
 * Shows feedback cards and plain notices in a real window and checks which one is visible, for how
 * long, in what language and where it sits. Feedback goes in through a widget, from which the
 * window's notice host is found, while plain notices go straight to that host. The host shows one
 * notice at a time and queues the others; feedback takes the visible one's place instead of
 * joining behind it. The tests share one fixture, which builds a fresh window and host for each
 * test, and read the result back from the host and its current notice.
 */
#include "l10n/AppLocale.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "widgets/AppColors.h"
#include "widgets/AppFeedback.h"
#include "widgets/FeedbackCard.h"
#include "widgets/FloatingNotice.h"
#include "widgets/NoticeHost.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

class AppFeedbackTest : public VkTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first and the base tear-down last, so the window lives entirely
        // inside the test environment.
        VkTest::SetUp();
        window_ = std::make_unique<QWidget>();
        window_->resize(600, 400);
        auto* layout = new QVBoxLayout(window_.get());
        screen_ = new QLabel(QStringLiteral("screen"), window_.get());
        layout->addWidget(screen_);
        host_ = NoticeHost::install(window_.get());
        // A child widget counts as visible only while its window is shown, which the later
        // isVisible check depends on.
        window_->show();
        uitest::processEvents();
    }

    void TearDown() override
    {
        // Deleting the window also deletes the label and layout parented to it, so screen_ must
        // not be used after this.
        window_.reset();
        VkTest::TearDown();
    }

    // Null both when no notice is up and when the current one holds no card. The card is looked up
    // on each call because a replacement may be a different widget, so don't keep the pointer
    // across a show.
    FeedbackCard* visibleCard() const
    {
        return host_->current() ? host_->current()->findChild<FeedbackCard*>() : nullptr;
    }

    // Sets nothing but the text; a notice from here has its own duration only if the test adds
    // one.
    Notice plain(const QString& text)
    {
        Notice notice;
        notice.text = text;
        return notice;
    }

    std::unique_ptr<QWidget> window_;
    QLabel* screen_ = nullptr;
    NoticeHost* host_ = nullptr;
};

TEST_F(AppFeedbackTest, ANewCardReplacesTheVisibleOneAndRunsItsFullTime)
{
    AppFeedback::success(screen_, QStringLiteral("first"));
    ASSERT_NE(visibleCard(), nullptr);
    // Lets the first card use up part of its time: of 3000 ms at most about 2600 remain, under the
    // 2700 checked next. Without this wait a timer carried over to the second card would look like
    // a fresh one.
    QTest::qWait(400);
    ASSERT_LT(host_->remaining(), 2700ms);
    QElapsedTimer sinceSecond;
    // Started before the second card is shown, so the elapsed time is never shorter than the
    // card's own. If 50 ms have passed, at least 3000 - 50 - 20 = 2930 ms must remain, while the
    // first card's timer would have about 2550 left.
    sinceSecond.start();
    AppFeedback::success(screen_, QStringLiteral("second"));
    uitest::processEvents();

    ASSERT_NE(visibleCard(), nullptr);
    EXPECT_EQ(visibleCard()->message(), QStringLiteral("second"));
    // findChildren also returns hidden widgets, so a replaced notice that was hidden but not
    // deleted would make this 2.
    EXPECT_EQ(window_->findChildren<FloatingNotice*>().size(), 1);
    EXPECT_EQ(host_->waitingCount(), 0);
    EXPECT_EQ(host_->currentDuration(), 3000ms);
    // The timer started afresh with the second card.
    EXPECT_GE(host_->remaining(), 3000ms - std::chrono::milliseconds(sinceSecond.elapsed()) - 20ms);
}

TEST_F(AppFeedbackTest, KindsChooseTheirDurationAndTitleLine)
{
    struct Case {
        FeedbackKind kind;
        std::chrono::milliseconds duration;
    };
    // No clearing between the passes: each card replaces the one before, so the problem must get
    // its 6000 ms although a 3000 ms success was showing.
    for (const Case& c : {Case{FeedbackKind::success, 3000ms}, Case{FeedbackKind::problem, 6000ms},
                          Case{FeedbackKind::info, 3000ms}}) {
        AppFeedback::show(screen_, c.kind, QStringLiteral("message"));
        ASSERT_NE(visibleCard(), nullptr);
        EXPECT_EQ(visibleCard()->kind(), c.kind);
        EXPECT_EQ(host_->currentDuration(), c.duration);
        EXPECT_GT(host_->remaining(), c.duration - 200ms);
    }
    // Info never has a title line, only the message.
    AppFeedback::info(screen_, QStringLiteral("just so you know"));
    // The label is found by its object name; a new name for the title line has to be carried over
    // here, or the lookup finds nothing for any kind.
    EXPECT_EQ(visibleCard()->findChild<QLabel*>(QStringLiteral("feedback-title")), nullptr);
    EXPECT_EQ(visibleCard()->message(), QStringLiteral("just so you know"));
}

TEST_F(AppFeedbackTest, TitlesFollowTheLanguageOfTheScreen)
{
    struct Case {
        const char* language;
        FeedbackKind kind;
        const char* title;
    };
    for (const Case& c : {Case{"en", FeedbackKind::success, "Done!"},
                          Case{"en", FeedbackKind::problem, "Something didn't work"},
                          Case{"it", FeedbackKind::success, "Fatto!"},
                          Case{"it", FeedbackKind::problem, "Qualcosa non ha funzionato"}}) {
        // The language is set on the window but the message is sent from its child label, so the
        // title has to follow the language of the surrounding window.
        AppLocale::setContextLanguage(window_.get(), QString::fromLatin1(c.language));
        AppFeedback::show(screen_, c.kind, QStringLiteral("message"));
        ASSERT_NE(visibleCard(), nullptr);
        EXPECT_EQ(visibleCard()->title(), QString::fromUtf8(c.title)) << c.language;
    }
    AppLocale::setContextLanguage(window_.get(), QStringLiteral("de"));
    AppFeedback::problem(screen_, QStringLiteral("Speichern fehlgeschlagen"));
    const QImage image = uitest::shoot(window_.get(), QStringLiteral("feedback-problem-de"));
    ASSERT_FALSE(image.isNull());
    // The German card, its title and message whole, on the dark notice surface.
    ASSERT_NE(visibleCard(), nullptr);
    EXPECT_EQ(visibleCard()->title(), QStringLiteral("Etwas hat nicht geklappt"));
    EXPECT_TRUE(uitest::showsText(window_.get(), QStringLiteral("Speichern fehlgeschlagen")));
    const QStringList cut = uitest::clippedTexts(visibleCard());
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral("; ")).toStdString();
    // The sampled point is in the card's own coordinates, 6 pixels in from the right edge at half
    // height, where the bare surface is expected.
    EXPECT_EQ(uitest::colorAt(image, window_.get(), visibleCard(), QPoint(visibleCard()->width() - 6, visibleCard()->height() / 2)),
              QColor::fromRgba(AppColors::noticeSurface));
}

TEST_F(AppFeedbackTest, AProblemRightAfterASuccessReplacesItAndStaysLonger)
{
    // The scale shortens the real wait only: currentDuration still reports 6000 ms below. The wait
    // for closing ends after 5000 ms, so an unscaled six-second card would fail it.
    host_->setTimeScale(0.02);  // 3 s -> 60 ms, 6 s -> 120 ms
    AppFeedback::success(screen_, QStringLiteral("saved"));
    AppFeedback::problem(screen_, QStringLiteral("not saved"));
    ASSERT_NE(visibleCard(), nullptr);
    EXPECT_EQ(visibleCard()->kind(), FeedbackKind::problem);
    EXPECT_EQ(host_->currentDuration(), 6000ms);
    // It closes by itself once its (scaled) six seconds are over.
    ASSERT_TRUE(uitest::waitUntil([&] { return host_->current() == nullptr; }, std::chrono::milliseconds(5000)));
    EXPECT_EQ(host_->waitingCount(), 0);
}

TEST_F(AppFeedbackTest, WaitingNoticesKeepTheirTurnBeforeTheFeedback)
{
    // A is shown at once and B has to wait; the waiting count leaves out the visible notice, so it
    // is 1 and not 2.
    host_->show(plain(QStringLiteral("A")));
    host_->show(plain(QStringLiteral("B")));
    ASSERT_EQ(host_->current()->text(), QStringLiteral("A"));
    EXPECT_EQ(host_->waitingCount(), 1);

    // A is dropped, not queued again. B moves up and the feedback takes its place in the queue, so
    // the count stays 1.
    AppFeedback::success(screen_, QStringLiteral("done"));
    // The visible notice gave way, the one already waiting comes first.
    ASSERT_NE(host_->current(), nullptr);
    EXPECT_EQ(host_->current()->text(), QStringLiteral("B"));
    EXPECT_EQ(host_->waitingCount(), 1);

    host_->hideCurrent();
    ASSERT_NE(visibleCard(), nullptr);
    EXPECT_EQ(visibleCard()->message(), QStringLiteral("done"));

    // C queues behind the card still showing, which gives clear() both a visible and a waiting
    // notice to remove.
    host_->show(plain(QStringLiteral("C")));
    host_->clear();
    EXPECT_EQ(host_->current(), nullptr);
    EXPECT_EQ(host_->waitingCount(), 0);
}

TEST_F(AppFeedbackTest, PlainNoticesUseTheHostDefaultOrTheirOwnDuration)
{
    host_->show(plain(QStringLiteral("default")));
    EXPECT_EQ(host_->currentDuration(), NoticeHost::kDefaultDuration);
    // Without clearing, the next notice would only queue up and currentDuration would still
    // describe the first one.
    host_->clear();
    Notice own = plain(QStringLiteral("own"));
    own.duration = 2000ms;
    host_->show(own);
    EXPECT_EQ(host_->currentDuration(), 2000ms);
    // Outside data stays plain text.
    host_->clear();
    // A QLabel left at its automatic format would take this for rich text and show a bold name; as
    // plain text the tags appear as typed.
    host_->show(plain(QStringLiteral("<b>Rossi</b>")));
    auto* label = host_->current()->findChild<QLabel*>(QStringLiteral("floating-notice-text"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

TEST_F(AppFeedbackTest, AReplacedNoticeIsMadeOverInPlaceOnlyWhenItsContentAllows)
{
    struct Case {
        const char* name;
        bool refills;
    };
    for (const Case c : {Case{"made over", true}, Case{"built anew", false}}) {
        SCOPED_TRACE(c.name);
        host_->clear();
        host_->show(plain(QStringLiteral("first")));
        host_->show(plain(QStringLiteral("waiting")));
        // A QPointer turns null when its notice is deleted, so the comparison below never meets a
        // stale address that a new notice might have been given.
        const QPointer<FloatingNotice> first = host_->current();
        Notice next = plain(QStringLiteral("second"));
        next.background = QColor(0x2E, 0x7D, 0x32);
        next.duration = 2000ms;
        // The callback tells the host whether it could refill the visible notice. True keeps the
        // same widget with the new text; false has the host build another, so the current notice
        // must then differ from the first.
        host_->replace(next, [&](FloatingNotice& shown) {
            if (!c.refills)
                return false;
            shown.findChild<QLabel*>(QStringLiteral("floating-notice-text"))->setText(QStringLiteral("second"));
            return true;
        });
        uitest::processEvents();
        ASSERT_NE(host_->current(), nullptr);
        EXPECT_EQ(host_->current() == first.data(), c.refills);
        EXPECT_EQ(host_->current()->text(), QStringLiteral("second"));
        EXPECT_TRUE(host_->current()->isVisible());
        EXPECT_EQ(window_->findChildren<FloatingNotice*>().size(), 1);
        EXPECT_EQ(host_->waitingCount(), 0) << "the waiting notice is dropped";
        EXPECT_EQ(host_->currentDuration(), 2000ms);
        EXPECT_GT(host_->remaining(), 1500ms) << "its time starts afresh";
        // The colour of the new notice, drawn in the middle of the old one's place.
        const QImage shot = window_->grab().toImage();
        const QPoint middle = host_->current()->geometry().center();
        // Taken 3 pixels below the notice's top edge, above its text. pixel() counts device pixels
        // and the geometry logical ones, which agree at a device pixel ratio of 1.
        EXPECT_EQ(QColor(shot.pixel(middle.x(), host_->current()->y() + 3)), next.background);
    }
}

TEST_F(AppFeedbackTest, WithoutAHostTheMessageIsDropped)
{
    QWidget orphan;
    // The fixture's window has a host all the while, so this also shows that a message from an
    // unrelated widget does not end up there.
    AppFeedback::problem(&orphan, QStringLiteral("lost"));
    EXPECT_EQ(host_->current(), nullptr);
    EXPECT_EQ(NoticeHost::of(&orphan), nullptr);
}

TEST_F(AppFeedbackTest, ADialogOverTheWindowReachesTheWindowsHost)
{
    // The dialog is a window of its own, so the search for a host has to go on to its parent.
    // Being local, it is destroyed before TearDown deletes that parent, which therefore never
    // deletes it a second time.
    QDialog dialog(window_.get());
    auto* inside = new QPushButton(&dialog);
    EXPECT_EQ(NoticeHost::of(inside), host_);
    AppFeedback::success(inside, QStringLiteral("from the dialog"));
    ASSERT_NE(visibleCard(), nullptr);
    EXPECT_EQ(visibleCard()->message(), QStringLiteral("from the dialog"));
}

TEST_F(AppFeedbackTest, AHorizontalSwipeDismissesAndTheNextOneFollows)
{
    host_->show(plain(QStringLiteral("swipe me")));
    host_->show(plain(QStringLiteral("next")));
    FloatingNotice* notice = host_->current();
    ASSERT_NE(notice, nullptr);
    // A short drag snaps back.
    const QPoint start(notice->width() / 2, notice->height() / 2);
    QTest::mousePress(notice, Qt::LeftButton, {}, start);
    QTest::mouseMove(notice, start + QPoint(20, 0));
    QTest::mouseRelease(notice, Qt::LeftButton, {}, start + QPoint(20, 0));
    EXPECT_EQ(host_->current(), notice);

    // In the 600 pixel window the notice is 600 - 2 * 14 = 572 wide, so this drag covers 286
    // pixels against 20 before. The notice may be gone after the release, so only the host is
    // asked from there on.
    QTest::mousePress(notice, Qt::LeftButton, {}, start);
    QTest::mouseMove(notice, start + QPoint(notice->width() / 2, 0));
    QTest::mouseRelease(notice, Qt::LeftButton, {}, start + QPoint(notice->width() / 2, 0));
    ASSERT_NE(host_->current(), nullptr);
    EXPECT_EQ(host_->current()->text(), QStringLiteral("next"));
}

TEST_F(AppFeedbackTest, TheNoticeSitsAtTheBottomWithinItsMargins)
{
    AppFeedback::success(screen_, QStringLiteral("placed"));
    FloatingNotice* notice = host_->current();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->geometry().left(), 14);
    // QRect::right() and bottom() name the last pixel inside, hence the extra 1: 600 - 14 - 1 =
    // 585.
    EXPECT_EQ(notice->geometry().right(), window_->width() - 14 - 1);
    EXPECT_EQ(notice->geometry().bottom(), window_->height() - 14 - 1);
    // The margins alone would now allow 1400 - 28 = 1372 pixels, so the width is held by the
    // maximum instead.
    window_->resize(1400, 500);
    uitest::processEvents();
    EXPECT_EQ(notice->width(), NoticeHost::kMaxWidth);
    EXPECT_EQ(notice->geometry().bottom(), 500 - 14 - 1);
    EXPECT_TRUE(uitest::renderToPng(window_.get(), uitest::screenshotDir() + QStringLiteral("/feedback-success.png")));
}

} // namespace

namespace {

// An unnamed namespace opened again in the same source file is the same one, so the fixture above
// is in reach here.
TEST_F(AppFeedbackTest, NoticesStayAboveABottomBarWhileItsPageIsShown)
{
    auto* page = new QLabel(QStringLiteral("page"), window_.get());
    window_->layout()->addWidget(page);
    uitest::processEvents();
    // The room is tied to the page: in a 400 pixel high window the notice must end at 340 or
    // higher, where its plain margin would let it reach 385.
    host_->setBottomInset(page, 60);
    AppFeedback::info(screen_, QStringLiteral("recorded"));
    ASSERT_NE(host_->current(), nullptr);
    EXPECT_LE(host_->current()->geometry().bottom(), window_->height() - 60);

    page->hide();
    // Takes down the notice placed while the page was visible, so the next one is placed with the
    // page hidden and may reach below 340.
    host_->hideCurrent();
    AppFeedback::info(screen_, QStringLiteral("again"));
    ASSERT_NE(host_->current(), nullptr);
    EXPECT_GT(host_->current()->geometry().bottom(), window_->height() - 60);

    // Deleting a child widget also takes it off its parent's list, so the window does not delete
    // it again in TearDown.
    delete page;  // a page that is gone keeps no room
    EXPECT_EQ(host_->bottomInset(), 0);
}

} // namespace
