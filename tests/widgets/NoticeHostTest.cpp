#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"
#include "widgets/FloatingNotice.h"
#include "widgets/NoticeHost.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A window with two pages a notice can belong to, as a page of the window and a
// page pushed over it would be.
class NoticeHostTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        window_ = std::make_unique<QWidget>();
        window_->resize(600, 400);
        auto* layout = new QVBoxLayout(window_.get());
        page_ = new QWidget(window_.get());
        inner_ = new QWidget(page_);
        other_ = new QWidget(window_.get());
        layout->addWidget(page_);
        layout->addWidget(other_);
        host_ = NoticeHost::install(window_.get());
        window_->show();
        uitest::processEvents();
    }

    void TearDown() override
    {
        window_.reset();
        VkTest::TearDown();
    }

    static Notice plain(const QString& text, std::function<void()> onAction = {})
    {
        Notice notice;
        notice.text = text;
        if (onAction) {
            notice.actionLabel = QStringLiteral("UNDO");
            notice.onAction = std::move(onAction);
        }
        return notice;
    }

    // The visible notice, then the waiting ones in turn (each shown by closing the one before).
    QStringList visibleThenWaiting()
    {
        QStringList texts;
        while (host_->current()) {
            texts << host_->current()->text();
            host_->hideCurrent();
        }
        return texts;
    }

    std::unique_ptr<QWidget> window_;
    QWidget* page_ = nullptr;
    QWidget* inner_ = nullptr;
    QWidget* other_ = nullptr;
    NoticeHost* host_ = nullptr;
};

TEST_F(NoticeHostTest, NoticesShownWhileAScopeIsOpenEndWithItVisibleOrWaiting)
{
    host_->show(plain(QStringLiteral("before")));
    host_->openScope(page_);
    host_->show(plain(QStringLiteral("page 1")));
    host_->show(plain(QStringLiteral("page 2")));
    ASSERT_EQ(host_->current()->text(), QStringLiteral("before"));
    host_->hideCurrent();
    ASSERT_EQ(host_->current()->text(), QStringLiteral("page 1"));

    // Ending the window's other part, or a part inside no scope, changes nothing.
    host_->endScopesIn(other_);
    EXPECT_TRUE(host_->scopeOpen(page_));
    EXPECT_EQ(host_->current()->text(), QStringLiteral("page 1"));

    host_->endScopesIn(window_.get());  // the page lies inside the window
    EXPECT_FALSE(host_->scopeOpen(page_));
    EXPECT_EQ(host_->current(), nullptr);
    EXPECT_EQ(host_->waitingCount(), 0);

    // From now on the page's notices are nobody's.
    host_->show(plain(QStringLiteral("after")));
    host_->endScopesIn(page_);
    EXPECT_EQ(visibleThenWaiting(), QStringList{QStringLiteral("after")});
}

TEST_F(NoticeHostTest, TheNewestOpenScopeOwnsANoticeAndOnlyItsOwnGoWithIt)
{
    host_->openScope(page_);
    host_->show(plain(QStringLiteral("page")));
    // The page is rebuilt: the new one opens before the old one ends.
    host_->openScope(other_);
    host_->show(plain(QStringLiteral("other")));
    host_->show(plain(QStringLiteral("other, waiting")));
    // A notice that takes the visible one's place in place belongs to the newest scope.
    host_->replace(plain(QStringLiteral("other, in place")), [](FloatingNotice&) { return true; });
    host_->show(plain(QStringLiteral("other, after")));
    host_->endScopesIn(page_);
    EXPECT_EQ(visibleThenWaiting(), (QStringList{QStringLiteral("page"), QStringLiteral("other, after")}))
        << "the replaced notice was the page's visible one, now the other's";

    // Opening the older scope again makes it the newest.
    host_->openScope(inner_);
    host_->openScope(other_);
    host_->openScope(inner_);
    host_->show(plain(QStringLiteral("inner")));
    host_->endScopesIn(page_);  // the inner part is inside the page
    EXPECT_FALSE(host_->scopeOpen(inner_));
    EXPECT_TRUE(host_->scopeOpen(other_));
    EXPECT_EQ(host_->current(), nullptr);
}

TEST_F(NoticeHostTest, ADestroyedScopeTakesItsNoticesAndTheirActionsAlong)
{
    int undone = 0;
    host_->show(plain(QStringLiteral("window")));
    host_->openScope(page_);
    host_->show(plain(QStringLiteral("touch"), [&undone] { ++undone; }));
    host_->hideCurrent();
    ASSERT_EQ(host_->current()->text(), QStringLiteral("touch"));
    QPointer<QPushButton> action = host_->current()->findChild<QPushButton*>();
    ASSERT_TRUE(action);
    const QPoint place = action->mapTo(window_.get(), action->rect().center());

    delete page_;
    EXPECT_EQ(host_->current(), nullptr);
    EXPECT_FALSE(action && action->isVisible());
    // A press where the action was reaches it no more.
    if (QWidget* there = window_->childAt(place))
        QTest::mouseClick(there, Qt::LeftButton, Qt::NoModifier, there->mapFrom(window_.get(), place));
    uitest::processEvents();
    EXPECT_EQ(undone, 0);
    EXPECT_EQ(host_->waitingCount(), 0);
}

}  // namespace
