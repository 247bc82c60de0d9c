#pragma once

#include "core/AppIcon.h"

#include <QColor>
#include <QFont>
#include <QStringList>
#include <QList>
#include <QMargins>
#include <QString>
#include <optional>

class QWidget;

// The drawn mock controls the illustrated guides and the practice pages are made
// of. Every piece is inert (a tap on an example belongs to the guide viewer) and
// gets its texts and colours from the caller. Each piece is named by its kind
// ("guide-row", "guide-pill", "guide-toggle" ...) and carries what it shows as
// properties ("text", "title", "sub", "selected", "filled", "on", "mine",
// "active", "color"), so a page's frames can be read back.
class GuideArt {
public:
    static constexpr QRgb kInk = 0xFF263238;
    static constexpr QRgb kBlueGrey = 0xFF607D8B;
    static constexpr QRgb kSlate = 0xFF546E7A;
    static constexpr QRgb kLightBlueGrey = 0xFFB0BEC5;
    static constexpr QRgb kGreen = 0xFF388E3C;
    static constexpr QRgb kRed = 0xFFD32F2F;
    static constexpr QRgb kOrange = 0xFFEF6C00;

    // The pieces of the guides.
    static QWidget* done(const QString& text, const QColor& colour);
    static QWidget* row(AppIconKind icon, const QString& title, const QColor& colour,
        const std::optional<QString>& sub = std::nullopt, QWidget* trailing = nullptr);
    static QWidget* gap(int height = 10);
    static QWidget* pill(const QString& text, const QColor& colour, bool selected = true);
    static QWidget* button(const QString& text, const QColor& colour, bool filled = true,
        std::optional<AppIconKind> icon = std::nullopt);
    static QWidget* toggle(bool on, const QColor& colour);
    static QWidget* notification(const QString& title, const QString& body, const QColor& colour);
    static QWidget* bubble(const QString& author, const QString& text, const QColor& colour = QColor::fromRgba(kInk),
        bool mine = false);
    static QWidget* phone(const QString& label, const QColor& colour, bool active);

    // What the pages compose them with.
    static QWidget* icon(AppIconKind kind, const QColor& colour, int size);
    // A line of text; `size` in layout units, `weight` 100 to 900.
    static QWidget* text(const QString& text, const QColor& colour, qreal size, int weight = 400,
        Qt::Alignment alignment = Qt::AlignLeft, bool wrap = true);
    // A rounded box holding `content` (may be null) inside the inset.
    static QWidget* box(QWidget* content, const QColor& fill, qreal radius, QMargins inset,
        const QColor& border = Qt::transparent, qreal borderWidth = 0);
    // Parts one below the other; `alignment` places parts narrower than the frame.
    static QWidget* column(const QList<QWidget*>& parts, Qt::Alignment alignment = {});
    // Parts side by side `spacing` apart; `spread` shares the free space evenly
    // around them, `centred` keeps them together in the middle.
    enum class RowKind { start, centred, spread, equal };
    static QWidget* line(const QList<QWidget*>& parts, RowKind kind = RowKind::start, int spacing = 0);
    // Chips that wrap onto further lines, `spacing` apart both ways.
    static QWidget* chipRow(const QList<QWidget*>& chips, int spacing = 6);
    // A chip row of texts with at most one chip selected.
    static QWidget* choices(const QStringList& items, std::optional<int> selected, const QColor& colour);
    // A round badge of `diameter` holding `content` in its middle.
    static QWidget* disc(QWidget* content, const QColor& fill, int diameter);

    // The colour at a reduced opacity.
    static QColor tint(const QColor& colour, qreal opacity);
    // A font of `size` layout units and `weight` 100 to 900.
    static QFont font(qreal size, int weight, qreal letterSpacing = 0);
    // A fixed-height block that lets its part fill it.
    static QWidget* fixedHeight(QWidget* part, int height);
};
