#include "widgets/SheetBackdrop.h"

#include "features/onboarding/WelcomeSheet.h"
#include "features/scouting/SetNotesSheet.h"
#include "l10n/AppLocale.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"

#include <QImage>

namespace {

// Sheets over a plain red window, on a desktop that can and one that cannot show
// see-through windows.
class SheetBackdropTest : public VkTest {
protected:
    void SetUp() override
    {
        VkTest::SetUp();
        window_ = std::make_unique<QWidget>();
        window_->setAutoFillBackground(true);
        QPalette palette = window_->palette();
        palette.setColor(QPalette::Window, QColor(220, 30, 30));
        window_->setPalette(palette);
        window_->resize(700, 600);
        AppLocale::setContextLanguage(window_.get(), QStringLiteral("en"));
        window_->show();
        uitest::processEvents();
    }
    void TearDown() override
    {
        SheetBackdrop::setTranslucentWindowsForTests(std::nullopt);
        window_.reset();
        uitest::processEvents();
        VkTest::TearDown();
    }

    // The sheet's top-left corner, above its panel: only the backdrop is drawn there.
    static QColor backdropPixel(QWidget* sheet)
    {
        uitest::processEvents();
        return sheet->grab().toImage().pixelColor(4, 4);
    }

    std::unique_ptr<QWidget> window_;
};

TEST_F(SheetBackdropTest, WithoutSeeThroughWindowsSheetsDimACopyOfTheWindowBelow)
{
    const std::vector<std::pair<const char*, std::function<QWidget*(QWidget*)>>> sheets {
        { "welcome", [](QWidget* window) -> QWidget* {
             auto* sheet = new WelcomeSheet(window);
             static_cast<QWidget*>(sheet)->show();
             return sheet;
         } },
        { "set notes", [](QWidget* window) -> QWidget* {
             return SetNotesSheet::showSheet(window, 1, QStringLiteral("25-20"), {}, window, [](auto...) {});
         } },
    };
    for (const auto& [name, open] : sheets) {
        SCOPED_TRACE(name);
        SheetBackdrop::setTranslucentWindowsForTests(false);
        std::unique_ptr<QWidget> sheet(open(window_.get()));
        const QColor dimmed = backdropPixel(sheet.get());
        // The window's red, darkened by the scrim: not black.
        EXPECT_GT(dimmed.red(), 90);
        EXPECT_LT(dimmed.red(), 220);
        EXPECT_LT(dimmed.green(), 30);
        EXPECT_EQ(dimmed.alpha(), 255);
        sheet.reset();

        // A compositor shows the window itself through the scrim: no copy is painted.
        SheetBackdrop::setTranslucentWindowsForTests(true);
        sheet.reset(open(window_.get()));
        EXPECT_LT(backdropPixel(sheet.get()).red(), 30);
    }
}

} // namespace
