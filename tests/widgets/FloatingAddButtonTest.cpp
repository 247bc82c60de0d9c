#include "support/UiTestHelper.h"
#include "widgets/FloatingAddButton.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A screen of a scrolled list ending in a button of its own at the right, as the
// roster's staff section ends, under a floating add button.
struct Screen {
    QWidget window;
    QScrollArea* list = nullptr;
    QVBoxLayout* rows = nullptr;
    FloatingAddButton* add = nullptr;

    explicit Screen(const QString& text)
    {
        window.resize(600, 420);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        list = new QScrollArea(&window);
        list->setWidgetResizable(true);
        list->setFrameShape(QFrame::NoFrame);
        auto* content = new QWidget;
        rows = new QVBoxLayout(content);
        rows->addStretch(1);
        list->setWidget(content);
        column->addWidget(list);
        add = new FloatingAddButton(QIcon(), text, &window);
        add->setToolTip(QStringLiteral("Add"));
        add->keepClearOf(list);
        window.show();
        uitest::processEvents();
    }

    // Rebuilt as the screens rebuild their lists: everything anew.
    QPushButton* rebuild(int rowCount)
    {
        while (QLayoutItem* item = rows->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (int i = 0; i < rowCount; ++i) {
            auto* row = new QLabel(QStringLiteral("Row %1").arg(i), list->widget());
            row->setFixedHeight(40);
            rows->addWidget(row);
        }
        auto* last = new QPushButton(QStringLiteral("Add staff"), list->widget());
        rows->addWidget(last, 0, Qt::AlignRight);
        rows->addStretch(1);
        uitest::processEvents();
        return last;
    }

    // Whether `widget`, wherever the list is scrolled to, is out of sight or clear of the button.
    bool neverUnderTheButton(QWidget* widget)
    {
        QScrollBar* bar = list->verticalScrollBar();
        for (int at = 0;; at = std::min(at + 20, bar->maximum())) {
            bar->setValue(at);
            uitest::processEvents();
            const QRect shown(widget->mapTo(&window, QPoint(0, 0)), widget->size());
            if (uitest::wholeInSight(widget) && shown.intersects(add->geometry()))
                return false;
            if (at == bar->maximum())
                return true;
        }
    }
};

TEST(FloatingAddButtonTest, NoRowOfTheListEverLiesUnderTheButton)
{
    // Row counts around the one whose last button would end under a button floating
    // over the list: too short to scroll, just short enough, and long.
    for (const QString text : {QString(), QStringLiteral("New exercise")}) {
        Screen screen(text);
        EXPECT_EQ(screen.add->geometry().bottomRight(),
                  QPoint(600 - FloatingAddButton::kMargin - 1, 420 - FloatingAddButton::kMargin - 1));
        for (const int rows : {1, 5, 6, 7, 8, 30}) {
            SCOPED_TRACE(rows);
            QPushButton* last = screen.rebuild(rows);
            EXPECT_TRUE(screen.neverUnderTheButton(last));
            // Scrolled to its end, the list's last button is in sight.
            EXPECT_TRUE(uitest::wholeInSight(last));
            const QWidget* window = screen.list->viewport();
            EXPECT_EQ(window->mapTo(&screen.window, QPoint(0, window->height())).y(),
                      screen.add->geometry().top() - FloatingAddButton::kMargin);
        }
    }
}

TEST(FloatingAddButtonTest, AHiddenButtonGivesTheListItsBandBackAndFollowsTheWindow)
{
    Screen screen{QString()};
    screen.rebuild(3);
    const int withButton = screen.list->viewport()->height();
    screen.add->hide();
    uitest::processEvents();
    EXPECT_EQ(screen.list->viewport()->height(), withButton + screen.add->band());
    screen.add->show();
    uitest::processEvents();
    EXPECT_EQ(screen.list->viewport()->height(), withButton);

    screen.window.resize(500, 600);
    uitest::processEvents();
    EXPECT_EQ(screen.add->geometry().bottomRight(),
              QPoint(500 - FloatingAddButton::kMargin - 1, 600 - FloatingAddButton::kMargin - 1));
    EXPECT_EQ(screen.list->viewport()->height(), 600 - screen.add->band());
}

} // namespace
