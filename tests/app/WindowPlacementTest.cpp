/*
 * Checks how the main window's opening size is chosen and carried from one run to the next. The
 * first test gives the pure calculation a table of remembered sizes and screens. The second opens
 * a real AppBoot window, lets closing it store the size, and opens another that must read it back.
 * The preference store links these steps, so their order matters.
 */
#include "app/WindowPlacement.h"

#include "app/AppBoot.h"
#include "platform/PreferenceStore.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelper.h"

#include <QWidget>

namespace {

class WindowPlacementTest : public VkTest {};

TEST_F(WindowPlacementTest, TheWindowOpensWithinTheScreenAtItsLastSize)
{
    using Stored = WindowPlacement::Stored;
    const QRect small(0, 0, 1024, 700);
    const QRect large(0, 0, 1920, 1080);
    struct Case {
        const char* what;
        std::optional<Stored> stored;
        QRect available;
        QSize size;
        bool maximized;
    };
    // On the 1024x700 screen a size that does not fit becomes 1008x652, leaving 16 by 48 for the
    // frame, and the window is to open maximized. A remembered 900x600 fits and stays as it is,
    // while 40x30 is raised to the minimum size.
    const std::vector<Case> cases = {
        { "first start, large screen", std::nullopt, large, QSize(1280, 800), false },
        { "first start, small screen", std::nullopt, small, QSize(1008, 652), true },
        { "remembered, fits", Stored { QSize(900, 600), false }, small, QSize(900, 600), false },
        { "remembered on a larger screen", Stored { QSize(1700, 1000), false }, small, QSize(1008, 652), true },
        { "remembered maximized", Stored { QSize(1000, 640), true }, large, QSize(1000, 640), true },
        { "remembered too small to use", Stored { QSize(40, 30), false }, large, WindowPlacement::kMinimumSize,
            false },
    };
    for (const Case& c : cases) {
        const WindowPlacement::Placement placement = WindowPlacement::fit(c.stored, c.available);
        EXPECT_EQ(placement.size, c.size) << c.what;
        EXPECT_EQ(placement.maximized, c.maximized) << c.what;
        // Checked for maximized results too: the size must leave room for the frame in either
        // state.
        EXPECT_LE(placement.size.width() + WindowPlacement::kFrameRoom.width(), c.available.width()) << c.what;
        EXPECT_LE(placement.size.height() + WindowPlacement::kFrameRoom.height(), c.available.height()) << c.what;
    }
}

// The real window of the application: opened on a small display, resized by the user,
// closed, and opened again at the size it was left at; a damaged value counts as none.
TEST_F(WindowPlacementTest, TheLastSizeIsRememberedWhenTheWindowCloses)
{
    // Passed in rather than read from the display, so the expected sizes do not depend on the
    // machine.
    const QRect available(0, 0, 1600, 1000);
    {
        // No startup steps and a plain widget as content keep everything but the placement out of
        // the test. The block destroys this window before the next one opens.
        AppBoot boot([] { return std::vector<StartupStep>(); }, [](QWidget* parent) { return new QWidget(parent); });
        WindowPlacement::show(&boot, available);
        uitest::processEvents();
        EXPECT_EQ(boot.size(), WindowPlacement::kDefaultSize);
        EXPECT_TRUE(available.contains(QRect(boot.pos(), boot.size() + WindowPlacement::kFrameRoom)));
        boot.resize(1024, 700);
        // The close must come after the resize, as the size at closing is the one expected in the
        // store below.
        boot.close();
    }
    ASSERT_EQ(WindowPlacement::stored(), (WindowPlacement::Stored { QSize(1024, 700), false }));
    {
        AppBoot boot([] { return std::vector<StartupStep>(); }, [](QWidget* parent) { return new QWidget(parent); });
        WindowPlacement::show(&boot, available);
        uitest::processEvents();
        EXPECT_EQ(boot.size(), QSize(1024, 700));
    }
    // In turn: no numbers at all, a zero width, a missing height and a negative width. Each must
    // read as nothing stored, not as a partly usable size.
    for (const char* damaged : { "wide", "0x700", "1024x", "-5x300" }) {
        ASSERT_TRUE(prefs().setString(QStringLiteral("main_window_size_v1"), QString::fromLatin1(damaged)));
        EXPECT_EQ(WindowPlacement::stored(), std::nullopt) << damaged;
    }
}

} // namespace
