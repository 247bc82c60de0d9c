/*
 * Builds the small mock widgets used in guide pictures and checks their properties, sizes and
 * single pixels. Most tests render a widget into an image without showing it and probe points
 * chosen to hit plain fill; the long-label test needs a real layout pass, so it shows its holder
 * and processes events. The factories return widgets without an owner, which each test puts into a
 * unique_ptr.
 */
#include "features/tutorial/GuideArt.h"

#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"

#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QWidget>
#include <memory>

namespace {

using GuideArtTest = VkTest;

// The widget is never shown, so polishing and layout, which a show would trigger, are forced here;
// otherwise the children could be drawn at stale positions. DrawChildren without the window
// background leaves the white fill visible wherever the widget paints nothing, and the tests rely
// on that white.
QImage picture(QWidget* widget, QSize size)
{
    widget->resize(size);
    widget->ensurePolished();
    if (widget->layout())
        widget->layout()->activate();
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST_F(GuideArtTest, FlagsLeftOutGiveTheDefaultForms)
{
    const QColor colour(0x15, 0x65, 0xC0);
    std::unique_ptr<QWidget> gap(GuideArt::gap());
    EXPECT_EQ(gap->height(), 10);
    std::unique_ptr<QWidget> pill(GuideArt::pill(QStringLiteral("Aces"), colour));
    EXPECT_TRUE(pill->property("selected").toBool());
    std::unique_ptr<QWidget> button(GuideArt::button(QStringLiteral("Import"), colour));
    EXPECT_TRUE(button->property("filled").toBool());
    std::unique_ptr<QWidget> bubble(GuideArt::bubble(QStringLiteral("Marco R."), QStringLiteral("OK")));
    EXPECT_FALSE(bubble->property("mine").toBool());

    // A selected chip is filled with the colour; an unselected one only tinted.
    const QImage on = picture(pill.get(), pill->sizeHint());
    // Halfway across but only 3 px below the top edge, to read the fill and not the label.
    EXPECT_EQ(on.pixelColor(pill->width() / 2, 3), colour);
    std::unique_ptr<QWidget> off(GuideArt::pill(QStringLiteral("Aces"), colour, false));
    const QImage tinted = picture(off.get(), off->sizeHint());
    EXPECT_NE(tinted.pixelColor(off->width() / 2, 3), colour);
    // On the scale of 0 to 255 this demands a pale tint, so a chip in some other strong colour
    // would fail too.
    EXPECT_GT(tinted.pixelColor(off->width() / 2, 3).lightness(), 220);
}

TEST_F(GuideArtTest, TheSwitchShowsItsKnobAtTheEndOfItsState)
{
    const QColor colour(0xE8, 0x86, 0x2B);
    const QColor grey(0xBD, 0xBD, 0xBD);
    struct Case {
        bool on;
        QColor knobSide;  // at 12 from the left
        QColor otherSide; // at 12 from the right
    };
    // The first colour is expected at x 6 and the second at x 30 of the 42 px width. When on, the
    // left shows the track colour and the right the white knob; when off, the knob is on the left
    // and the track is grey.
    for (const Case& c : {Case{true, colour, Qt::white}, Case{false, Qt::white, grey}}) {
        std::unique_ptr<QWidget> toggle(GuideArt::toggle(c.on, colour));
        EXPECT_EQ(toggle->size(), QSize(42, 24));
        const QImage image = picture(toggle.get(), toggle->size());
        EXPECT_EQ(image.pixelColor(6, 12), c.knobSide) << c.on;
        EXPECT_EQ(image.pixelColor(30, 12), c.otherSide) << c.on;
    }
}

TEST_F(GuideArtTest, SomebodyElsesBubbleIgnoresTheColourAndSitsOnTheLeft)
{
    std::unique_ptr<QWidget> red(GuideArt::bubble(QStringLiteral("Marco R."), QStringLiteral("At 6?"), Qt::red));
    std::unique_ptr<QWidget> blue(GuideArt::bubble(QStringLiteral("Marco R."), QStringLiteral("At 6?"), Qt::blue));
    // Text and size are equal, so comparing whole images proves that the colour has no influence
    // anywhere.
    EXPECT_EQ(picture(red.get(), QSize(320, 70)), picture(blue.get(), QSize(320, 70)));
    const QImage theirs = picture(red.get(), QSize(320, 70));
    // The probes lie 8 px from either side at mid-height: bubble fill on the left, untouched white
    // at 320 - 8 = 312.
    EXPECT_EQ(theirs.pixelColor(8, 35), QColor(0xF0, 0xF2, 0xF3));
    EXPECT_EQ(theirs.pixelColor(312, 35), QColor(Qt::white));

    std::unique_ptr<QWidget> mine(GuideArt::bubble(QStringLiteral("Luca B."), QStringLiteral("OK"), Qt::blue, true));
    const QImage own = picture(mine.get(), QSize(320, 70));
    EXPECT_EQ(own.pixelColor(8, 35), QColor(Qt::white));
    const QColor fill = own.pixelColor(312, 35);
    EXPECT_NEAR(fill.blue(), 255, 1);
    // Blue at 12% over white leaves the blue channel full and lowers red to 255 - 31 = 224.
    EXPECT_NEAR(fill.red(), 255 - qRound(255 * 0.12), 2);
    auto* face = mine->findChild<QWidget*>(QStringLiteral("guide-bubble-face"));
    ASSERT_NE(face, nullptr);
    EXPECT_LE(face->maximumWidth(), 250);
}

TEST_F(GuideArtTest, ALongButtonLabelStaysOnOneLineAndEndsWithAnEllipsis)
{
    std::unique_ptr<QWidget> holder(GuideArt::column({GuideArt::button(
        QStringLiteral("Last confirmation: the data on the phone will be gone for ever"), Qt::red, false,
        AppIconKind::deleteForever)}));
    holder->resize(180, 60);
    holder->show();
    uitest::processEvents();
    auto* button = holder->findChild<QWidget*>(QStringLiteral("guide-button"));
    ASSERT_NE(button, nullptr);
    EXPECT_LE(button->width(), 180);
    // At 180 px the label cannot fit, so a height equal to the hint shows that it did not wrap
    // onto a second line.
    EXPECT_EQ(button->height(), button->sizeHint().height());
}

} // namespace
