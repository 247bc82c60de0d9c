#include "support/UiTestHelper.h"
#include "support/Waits.h"
#include "widgets/AnswerOnce.h"
#include "widgets/AppColors.h"
#include "widgets/BottomSheet.h"
#include "widgets/EdgeShadow.h"
#include "widgets/TopBar.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

// --- AnswerOnce --------------------------------------------------------------------------------

struct Heard {
    std::vector<std::optional<int>> answers;
    AnswerOnce<int>::Routine routine()
    {
        return [this](const std::optional<int>& value) { answers.push_back(value); };
    }
};

TEST(AnswerOnceTest, TheFirstAnswerWinsAndAClosingItCausesIsNoSecondOne)
{
    QObject context;
    Heard heard;
    bool closedBeforeTheCallerHeard = false;
    {
        AnswerOnce<int> answer;
        answer.bind(&context, heard.routine());
        answer.give(7, [&] {
            closedBeforeTheCallerHeard = heard.answers.empty();
            answer.give(std::nullopt); // the dismissal the closing brings
        });
        answer.give(8);
        EXPECT_TRUE(answer.answered());
    } // destroyed answered: nothing more
    EXPECT_TRUE(closedBeforeTheCallerHeard);
    EXPECT_EQ(heard.answers, (std::vector<std::optional<int>> { 7 }));
}

TEST(AnswerOnceTest, DestroyedUnansweredIsADismissalUnlessTheCallerIsGone)
{
    Heard heard;
    auto context = std::make_unique<QObject>();
    {
        AnswerOnce<int> answer;
        answer.bind(context.get(), heard.routine());
    }
    EXPECT_EQ(heard.answers, (std::vector<std::optional<int>> { std::nullopt }));

    {
        AnswerOnce<int> answer;
        answer.bind(context.get(), heard.routine());
        context.reset(); // the screen that asked closed under the sheet
        answer.give(3);
    }
    EXPECT_EQ(heard.answers.size(), 1u);
}

// --- TopBar ------------------------------------------------------------------------------------

int centreOf(QWidget* widget, QWidget* root)
{
    return widget->mapTo(root, QPoint(0, 0)).x() + widget->width() / 2;
}

TEST(TopBarTest, TheTitleStaysCentredWhateverSitsBesideIt)
{
    struct Case {
        TopBar::Size size;
        int height;
        int backs;
        int actions;
    };
    for (const Case& c : std::vector<Case> { { TopBar::Size::standard, 48, 0, 0 }, { TopBar::Size::standard, 48, 1, 0 },
             { TopBar::Size::compact, 40, 1, 1 }, { TopBar::Size::compact, 40, 1, 3 } }) {
        SCOPED_TRACE(testing::Message() << c.backs << " back, " << c.actions << " actions");
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        auto* bar = new TopBar(QStringLiteral("MATCH ARCHIVE"), &window, c.size);
        column->addWidget(bar);
        column->addStretch(1);
        std::vector<QToolButton*> buttons;
        for (int i = 0; i < c.backs; ++i)
            buttons.push_back(bar->addBack(QStringLiteral("Back")));
        for (int i = 0; i < c.actions; ++i)
            buttons.push_back(bar->addAction(AppIconKind::list, QStringLiteral("Action list")));
        window.resize(600, 200);
        const QImage image = uitest::shoot(&window, QStringLiteral("top-bar"));
        ASSERT_FALSE(image.isNull());

        EXPECT_EQ(bar->height(), c.height);
        EXPECT_NEAR(centreOf(bar->titleLabel(), &window), 300, 1);
        EXPECT_TRUE(uitest::clippedTexts(&window).isEmpty());
        for (QToolButton* button : buttons)
            EXPECT_TRUE(bar->rect().contains(QRect(button->mapTo(bar, QPoint(0, 0)), button->size())));
        // The bar in the ink of the look, the title in white on it.
        EXPECT_EQ(uitest::colorAt(image, &window, bar, QPoint(bar->width() / 2, 2)), QColor::fromRgba(AppColors::seed));
        EXPECT_EQ(bar->titleLabel()->palette().color(QPalette::WindowText), QColor(Qt::white));
    }
}

TEST(TopBarTest, ALongTitleIsCutBeforeItPushesTheButtonsOut)
{
    TopBar bar(QString(200, QLatin1Char('W')), nullptr, TopBar::Size::compact);
    QToolButton* back = bar.addBack(QStringLiteral("Back"));
    QToolButton* list = bar.addAction(AppIconKind::list, QStringLiteral("Action list"));
    bar.resize(360, 40);
    bar.show();
    uitest::processEvents();
    auto left = [&](QWidget* w) { return w->mapTo(&bar, QPoint(0, 0)).x(); };
    EXPECT_EQ(bar.width(), 360);
    EXPECT_GE(left(back), 0);
    EXPECT_LE(left(list) + list->width(), 360);
    EXPECT_LE(left(bar.titleLabel()) + bar.titleLabel()->width(), left(list));
    EXPECT_GE(left(bar.titleLabel()), left(back) + back->width());
}

// --- BottomSheet -------------------------------------------------------------------------------

class BottomSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window_ = std::make_unique<QWidget>();
        window_->resize(1000, 700);
        window_->show();
        uitest::processEvents();
    }

    BottomSheet* openSheet(int rows)
    {
        auto* sheet = new BottomSheet(window_.get());
        for (int i = 0; i < rows; ++i)
            sheet->column()->addWidget(new QLabel(QStringLiteral("Row %1").arg(i), sheet->content()));
        sheet->openSheet();
        uitest::processEvents();
        return sheet;
    }

    std::unique_ptr<QWidget> window_;
};

TEST_F(BottomSheetTest, DocksAtTheBottomAsTallAsItsContentAndAtMostItsWidth)
{
    BottomSheet* small = openSheet(2);
    EXPECT_EQ(small->geometry(), window_->geometry());
    const QRect panel = small->panel()->geometry();
    EXPECT_EQ(panel.width(), BottomSheet::kMaxWidth);
    EXPECT_EQ(panel.left(), (1000 - BottomSheet::kMaxWidth) / 2);
    EXPECT_EQ(panel.bottom(), 699);
    EXPECT_LT(panel.height(), 200);
    small->reject();

    // More than the window holds: it leaves backdrop above and scrolls.
    BottomSheet* big = openSheet(80);
    EXPECT_EQ(big->panel()->geometry().top(), 24);

    // A tall sheet keeps its share of the window whatever its content.
    BottomSheet* tall = openSheet(1);
    tall->setTopGap(0.3);
    window_->resize(800, 1000);
    uitest::processEvents();
    EXPECT_EQ(tall->size(), QSize(800, 1000));
    EXPECT_EQ(tall->panel()->geometry(), QRect(40, 300, 720, 700));
}

// A draggable sheet opens at its share of the window, follows a drag of its top
// strip between its two limits, keeps its share when the window changes, and a drag
// that starts in the content moves nothing.
TEST_F(BottomSheetTest, ADraggableSheetFollowsItsTopStripBetweenItsLimits)
{
    BottomSheet* sheet = openSheet(60);
    sheet->setDraggableHeights(0.7, 0.4, 0.95);
    uitest::processEvents();
    ASSERT_TRUE(sheet->isDraggable());
    EXPECT_EQ(sheet->panel()->geometry(), QRect(140, 210, 720, 490));

    // Points of the sheet, which covers the window and stays put while the panel moves.
    auto drag = [&](QPoint from, int by) { uitest::drag(sheet, from, from + QPoint(0, by)); };
    auto strip = [&] { return sheet->panel()->geometry().topLeft() + QPoint(360, 6); };
    drag(strip(), -100);
    EXPECT_EQ(sheet->panel()->geometry(), QRect(140, 110, 720, 590));
    drag(strip(), -400); // no higher than 95 %
    EXPECT_EQ(sheet->panel()->geometry().top(), 35);
    EXPECT_DOUBLE_EQ(sheet->heightShare(), 0.95);
    drag(strip(), 600); // no lower than 40 %
    EXPECT_EQ(sheet->panel()->geometry().top(), 420);
    EXPECT_DOUBLE_EQ(sheet->heightShare(), 0.4);

    window_->resize(1000, 1000);
    uitest::processEvents();
    EXPECT_EQ(sheet->panel()->geometry(), QRect(140, 600, 720, 400));

    drag(sheet->panel()->geometry().topLeft() + QPoint(40, 60), -200); // in the content
    EXPECT_EQ(sheet->panel()->geometry().top(), 600);
    EXPECT_TRUE(sheet->isVisible());
}

// A message set at the end of a long form is scrolled into sight.
TEST_F(BottomSheetTest, BringsAWidgetOfItsContentIntoView)
{
    BottomSheet* sheet = openSheet(80);
    auto* last = new QLabel(sheet->content());
    sheet->column()->addWidget(last);
    uitest::processEvents();
    ASSERT_FALSE(uitest::wholeInSight(last));
    last->setText(QStringLiteral("The shirt number must be a number from 1 to 99"));
    sheet->bringIntoView(last);
    ASSERT_TRUE(uitest::waitUntil([last] { return uitest::wholeInSight(last); }));
}

TEST_F(BottomSheetTest, TheBackdropTheEscapeKeyAndTheBackButtonDismissItButThePanelDoesNot)
{
    for (int way = 0; way < 3; ++way) {
        QPointer<BottomSheet> sheet = openSheet(3);
        QTest::mouseClick(sheet->panel(), Qt::LeftButton, {}, QPoint(10, 30));
        uitest::processEvents();
        ASSERT_FALSE(sheet.isNull());
        if (way == 0)
            QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(5, 5));
        else if (way == 1)
            QTest::keyClick(sheet, Qt::Key_Escape);
        else
            QTest::keyClick(sheet, Qt::Key_Left, Qt::AltModifier);
        uitest::processEvents();
        EXPECT_TRUE(sheet.isNull()) << way;
    }
}

// The keyboard meets only the sheet's own controls: the first one has the focus as the sheet
// opens, and Tab goes from control to control with no stop that shows nothing.
TEST_F(BottomSheetTest, EveryTabStopIsAControlOfTheContent)
{
    window_->activateWindow();
    auto* sheet = new BottomSheet(window_.get());
    std::vector<QPushButton*> rows;
    for (int i = 0; i < 3; ++i) {
        rows.push_back(new QPushButton(QStringLiteral("Row %1").arg(i), sheet->content()));
        sheet->column()->addWidget(rows.back());
    }
    sheet->openSheet();
    ASSERT_TRUE(uitest::waitUntil([&] { return QApplication::focusWidget() == rows.front(); }))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no focus");
    for (int tab = 1; tab <= 6; ++tab) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), rows[std::size_t(tab % 3)]) << "after Tab " << tab << ": "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no focus");
    }
    sheet->reject();
}

TEST_F(BottomSheetTest, AWhitePanelOverADimmedWindow)
{
    BottomSheet* sheet = openSheet(3);
    const QImage image = uitest::shoot(sheet, QStringLiteral("bottom-sheet"));
    ASSERT_FALSE(image.isNull());
    const QPoint inPanel = sheet->panel()->geometry().topLeft() + QPoint(8, 30);
    EXPECT_EQ(image.pixelColor(inPanel), QColor(Qt::white));
    // The handle, centred at the panel's top.
    const QPoint handle = sheet->panel()->geometry().topLeft() + QPoint(sheet->panel()->width() / 2, 12);
    EXPECT_EQ(image.pixelColor(handle), QColor::fromRgba(AppColors::handle));
    // Above the panel, the backdrop's shade (drawn over the transparent sheet).
    EXPECT_EQ(image.pixelColor(5, 5), AppColors::color(AppColors::backdrop));
}

// --- EdgeShadow -------------------------------------------------------------------------------

// The shadow lies over the content right above the bar, darkest at the bar's edge,
// follows the bar wherever layouts put it, lets clicks through to the content and
// goes when the bar goes.
TEST(EdgeShadowTest, FollowsTheBarDarkensTowardsItAndLetsClicksThrough)
{
    QWidget window;
    window.resize(400, 300);
    QPalette white = window.palette();
    white.setColor(QPalette::Window, Qt::white);
    window.setPalette(white);
    window.setAutoFillBackground(true);
    auto* content = new QToolButton(&window);
    content->setGeometry(0, 0, 400, 260);
    int clicks = 0;
    QObject::connect(content, &QToolButton::clicked, [&] { ++clicks; });
    QPointer<QWidget> bar = new QFrame(&window);
    bar->setGeometry(0, 260, 400, 40);
    QPointer<EdgeShadow> shadow = EdgeShadow::above(bar, 8, QColor(0, 0, 0, 60));
    ASSERT_TRUE(shadow);
    window.show();
    uitest::processEvents();
    EXPECT_EQ(shadow->geometry(), QRect(0, 252, 400, 8));

    bar->setGeometry(10, 200, 300, 50);
    uitest::processEvents();
    EXPECT_EQ(shadow->geometry(), QRect(10, 192, 300, 8));

    const QImage image = uitest::shoot(&window, QStringLiteral("edge-shadow"));
    const QColor nearBar = image.pixelColor(100, 199);
    const QColor farFromBar = image.pixelColor(100, 193);
    EXPECT_LT(nearBar.lightness(), farFromBar.lightness());

    // What a click there reaches is the content under the shadow.
    QWidget* under = window.childAt(QPoint(100, 196));
    EXPECT_EQ(under, content);
    if (under)
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(&window, QPoint(100, 196)));
    EXPECT_EQ(clicks, 1);

    bar->hide();
    uitest::processEvents();
    EXPECT_FALSE(shadow->isVisible());
    delete bar;
    uitest::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shadow.isNull());
}

} // namespace

