#pragma once

#include <QColor>
#include <QPixmap>
#include <optional>

class QPainter;
class QRect;
class QWidget;

// The dimmed backdrop of a sheet, a see-through window laid over the whole window
// below it. Where the desktop draws see-through windows the sheet only paints its
// scrim; where it cannot (a plain X11 session without a compositor, where the
// see-through parts come out black) the sheet paints a copy of the window below
// and the scrim over it, which looks the same.
class SheetBackdrop {
public:
    // Whether top-level windows can be see-through here.
    static bool translucentWindows();
    // Tests decide the answer; nullopt asks the desktop again.
    static void setTranslucentWindowsForTests(std::optional<bool> translucent);

    // To call when the sheet is shown or follows a resize of `host`, the window below:
    // keeps a copy of it when the desktop cannot show it through the sheet.
    void capture(QWidget* host);
    // Paints the copy (when one is kept) and the scrim over `rect`.
    void paint(QPainter& painter, const QRect& rect, const QColor& scrim) const;

    bool hasCopy() const { return !behind_.isNull(); }

private:
    QPixmap behind_;
};
