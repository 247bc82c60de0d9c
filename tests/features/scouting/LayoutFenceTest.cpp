// The fence around the live page and its notices: a relayout inside that leaves the
// hints as they were stays inside, and one that changes them reaches the window.

#include "features/scouting/LayoutFence.h"
#include "support/UiTestHelper.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Counts the relayouts the window is asked for.
class LayoutRequests : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            ++count;
        return false;
    }
};

TEST(LayoutFenceTest, OnlyAChangeOfItsHintsReachesTheWindow)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* fence = new LayoutFence(&window);
    auto* row = new QVBoxLayout(fence->inner());
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("#7 reception + recorded"), fence->inner());
    label->setFixedWidth(240);  // the figure of a touch changes; the width it gets does not
    row->addWidget(label);
    column->addWidget(fence);
    column->addStretch(1);
    window.resize(400, 300);
    window.show();
    uitest::processEvents();
    ASSERT_EQ(fence->inner()->geometry(), fence->rect()) << "the inner widget fills the fence";
    const QSize hint = fence->sizeHint();

    LayoutRequests requests;
    window.installEventFilter(&requests);
    label->setText(QStringLiteral("#8 attack ++ recorded"));
    uitest::processEvents();
    EXPECT_EQ(requests.count, 0) << "the same hints: the window is not laid out again";
    EXPECT_EQ(fence->sizeHint(), hint);

    // Two lines: the fence asks for more room, and the window gives it.
    label->setText(QStringLiteral("#8 attack ++ recorded\nand a second line"));
    uitest::processEvents();
    EXPECT_GE(requests.count, 1) << "new hints reach the window";
    EXPECT_GT(fence->sizeHint().height(), hint.height());
    EXPECT_EQ(fence->height(), fence->sizeHint().height()) << "the window laid the fence out anew";
    EXPECT_EQ(fence->inner()->geometry(), fence->rect());
    window.removeEventFilter(&requests);
}

}  // namespace
