/*
 * Checks the application's style sheet in two ways. The first test reads the sheet as text and
 * traces its colours back to the AppColors palette; the second draws real buttons under the sheet
 * and samples pixels from the picture. The text test catches a stray colour anywhere its pattern
 * reaches, while the drawn one shows that the rules actually apply to the shared buttons and
 * chips.
 */
#include "app/AppLook.h"
#include "features/scouting/LineupBarStyle.h"
#include "support/UiTestHelper.h"
#include "widgets/AppColors.h"

#include <QApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The palette to compare against. rgb() drops the alpha, so a translucent colour is known by its
// red, green and blue alone; a new AppColors entry used in the sheet has to be added here too.
QSet<QRgb> appColors()
{
    QSet<QRgb> colors;
    for (QRgb rgb : { AppColors::seed, AppColors::blueGrey, AppColors::muted, AppColors::outline,
             AppColors::fieldOutline, AppColors::fieldFill, AppColors::bodyText, AppColors::softText,
             AppColors::lightBackground, AppColors::darkBackground, AppColors::darkForeground, AppColors::noticeSurface,
             AppColors::warningOrange, AppColors::white, AppColors::backdrop, AppColors::handle,
             AppColors::buttonOutline, AppColors::hoverTint, AppColors::disabledFill, AppColors::focusBlue,
             AppColors::focusLight, AppColors::helpText, AppColors::accentOrange, AppColors::libero,
             AppColors::liberoInk, AppColors::liberoTint, AppColors::liberoHover, AppColors::filterHover,
             AppColors::danger, AppColors::dangerTint, AppColors::dangerOutline, AppColors::dangerHover })
        colors.insert(QColor::fromRgba(rgb).rgb());
    return colors;
}

TEST(AppLookTest, TheStyleSheetTakesEveryColourFromTheAppColours)
{
    const QString sheet = AppLook::styleSheet();
    EXPECT_FALSE(sheet.contains(u'@')) << "a colour name without a colour";
    // Hover shades are the named colours a little darker; everything else is one of them.
    const QSet<QRgb> named = appColors();
    // darker(112) divides the brightness by 1.12: a grey of 224 gives 200, and both count as
    // known.
    auto known = [&](const QColor& c) {
        for (QRgb rgb : named) {
            const QColor base = QColor::fromRgb(rgb);
            if (c.rgb() == base.rgb() || c.rgb() == base.darker(112).rgb())
                return true;
        }
        return false;
    };
    // Three forms: six hex digits, rgba() with its channels in groups 1 to 3, and a colour word in
    // group 4. The opacity is matched but not captured, so rgba(10, 20, 30, 0.5) is compared as
    // 10, 20, 30.
    static const QRegularExpression colour(
        QStringLiteral("#[0-9a-fA-F]{6}\\b|rgba\\((\\d+), (\\d+), (\\d+), [0-9.]+\\)|\\b(white|black|red|blue|gray|grey)\\b"));
    int found = 0;
    for (const QRegularExpressionMatch& m : colour.globalMatch(sheet)) {
        ++found;
        const QString text = m.captured(0);
        // A colour word ends the test at once, whereas an unknown shade below is reported and the
        // search goes on.
        ASSERT_TRUE(m.captured(4).isEmpty()) << "a colour by name: " << text.toStdString();
        const QColor c = text.startsWith(u'#')
            ? QColor(text)
            : QColor(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        EXPECT_TRUE(known(c)) << text.toStdString();
    }
    // Without a lower bound, a sheet in which the pattern matched nothing would pass.
    EXPECT_GT(found, 20);
}

// The kinds of buttons, drawn by the sheet as a person sees them.
TEST(AppLookTest, SharedButtonsAndChipsTakeTheirColoursFromTheSheet)
{
    ASSERT_EQ(qApp->styleSheet(), AppLook::styleSheet()) << "the test program runs with the application's sheet";
    QWidget window;
    // A white window gives the outlined button a known ground: its sample reads white whether it
    // paints its own fill or lets the window through.
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::white);
    window.setPalette(palette);
    auto* column = new QVBoxLayout(&window);
    QPushButton* filled = LineupBarStyle::filledButton(QStringLiteral("SAVE"), LineupBarStyle::Accent::ink, &window);
    QPushButton* libero = LineupBarStyle::filledButton(QStringLiteral("OK"), LineupBarStyle::Accent::libero, &window);
    QPushButton* outlined = LineupBarStyle::outlinedButton(QStringLiteral("SKIP"), &window);
    QPushButton* chip = LineupBarStyle::chip(QStringLiteral("7 Rossi"), LineupBarStyle::Chip::choice, &window);
    QPushButton* danger = LineupBarStyle::chip(QStringLiteral("Remove"), LineupBarStyle::Chip::danger, &window);
    // Set before the picture is taken, since the chip is expected in its checked colour.
    chip->setChecked(true);
    for (QPushButton* b : { filled, libero, outlined, chip, danger })
        column->addWidget(b);
    window.resize(300, 320);
    const QImage image = uitest::shoot(&window, QStringLiteral("shared-buttons"));
    ASSERT_FALSE(image.isNull());
    // Samples 16 px in from the left edge at half height. That spot must stay free of border and
    // caption, or the colour read is not the fill.
    auto fill = [&](QPushButton* b) { return uitest::colorAt(image, &window, b, QPoint(16, b->height() / 2)); };
    EXPECT_EQ(fill(filled), QColor::fromRgba(AppColors::seed));
    EXPECT_EQ(fill(libero), QColor::fromRgba(AppColors::libero));
    EXPECT_EQ(fill(outlined), QColor(Qt::white));
    EXPECT_EQ(fill(chip), QColor::fromRgba(AppColors::seed)); // checked
    EXPECT_EQ(fill(danger), QColor::fromRgba(AppColors::dangerTint));
    EXPECT_EQ(outlined->minimumHeight(), 42);
}

} // namespace
