#pragma once

#include <QRect>
#include <QSize>
#include <optional>

class QWidget;

// The main window's size: the one the user last left it at (kept in the
// preferences), 1280×800 the first time, and always within the screen's available
// area, so that a small display or a panel never pushes the bottom bar off screen.
// A size that does not fit opens maximized, which the window manager fits to the
// screen with its own frame.
class WindowPlacement {
public:
    static constexpr QSize kDefaultSize{1280, 800};
    // Room the window manager's frame and title bar take around the window.
    static constexpr QSize kFrameRoom{16, 48};
    static constexpr QSize kMinimumSize{360, 400};

    struct Stored {
        QSize size;
        bool maximized = false;
        bool operator==(const Stored&) const = default;
    };
    struct Placement {
        QSize size; // the window's own size (its normal size while maximized)
        bool maximized = false;
    };

    static std::optional<Stored> stored();
    static bool store(const Stored& value);

    // Where to open on a screen whose available area is `available`.
    static Placement fit(const std::optional<Stored>& stored, const QRect& available);
    // The window placed in `available` (its screen's available area when empty) as
    // `fit` says, shown, and remembered from now on whenever it closes or the
    // application quits.
    static void show(QWidget* window, QRect available = {});
    // What the window is now, as it would be stored.
    static Stored current(const QWidget* window);
};
