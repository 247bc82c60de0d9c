#include "support/Waits.h"
#include "widgets/LazyRowList.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kRowHeight = 40;

class NumberList : public LazyRowList {
public:
    explicit NumberList(int count, QWidget* parent = nullptr) : LazyRowList(count, Divider {}, parent) { begin(); }

protected:
    QWidget* makeRow(int index) override
    {
        auto* row = new QLabel(QString::number(index), this);
        row->setFixedHeight(kRowHeight);
        return row;
    }
};

// A jump to the end of a long list fills the view over turns of the event loop, the
// rows in view first, and drops the rows it left once the view is full: the window
// answers between, and no row of the view stays unmade.
TEST(LazyRowListTest, AJumpFillsTheViewOverTurnsAndDropsWhatItLeft)
{
    QScrollArea area;
    area.setWidgetResizable(true);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    auto* list = new NumberList(2000, page);
    column->addWidget(list);
    area.setWidget(page);
    area.resize(400, 20 * kRowHeight);
    area.show();
    ASSERT_TRUE(uitest::waitUntil([list] { return list->rowAt(0) && list->rowAt(19); }));
    // The turns after: the rows near the view are made too, and the list rests.
    QTest::qWait(50);
    const int viewRows = area.viewport()->height() / kRowHeight;

    QScrollBar* bar = area.verticalScrollBar();
    bar->setValue(bar->maximum());
    // In the scroll's own turn: at most half a view of new rows, all inside the view,
    // and the rows at the top still there.
    int made = 0;
    for (int i = 1999; i > 1999 - 2 * viewRows; --i)
        made += list->rowAt(i) ? 1 : 0;
    EXPECT_GT(made, 0);
    EXPECT_LE(made, viewRows / 2 + 1);
    EXPECT_NE(list->rowAt(10), nullptr);

    const auto lastRows = [list, viewRows] {
        for (int i = 1999; i > 1999 - viewRows; --i) {
            if (!list->rowAt(i))
                return false;
        }
        return true;
    };
    ASSERT_TRUE(uitest::waitUntil(lastRows));
    // (The first row may hold the focus, which keeps it.)
    ASSERT_TRUE(uitest::waitUntil([list] { return list->rowAt(10) == nullptr; }));
    // Only rows in and near the view are left.
    EXPECT_LT(list->madeRows().size(), 4 * viewRows);
}

} // namespace
