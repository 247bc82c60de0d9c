#pragma once

#include "core/AppIcon.h"

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QToolButton;

// The dark bar at the top of a screen: an optional back arrow at the leading edge,
// a centred white title and icon actions at the trailing edge. The title stays
// centred on the bar whatever sits on either side of it.
//
// The standard bar is 48 px high with a 16 px title in spaced capitals; the compact
// one (the live match page, where the height goes to the court) is 40 px high with
// a 14 px title and its icons at 70 % white. A disabled icon button shows its icon
// faded.
class TopBar : public QWidget {
    Q_OBJECT
public:
    enum class Size { standard, compact };
    static constexpr int kHeight = 48;
    static constexpr int kCompactHeight = 40;
    static constexpr int kButtonSide = 36;

    explicit TopBar(const QString& title, QWidget* parent = nullptr, Size size = Size::standard);

    QLabel* titleLabel() const { return title_; }
    void setTitle(const QString& title);
    // The bar in a colour of its own instead of the usual ink (a screen that shows
    // what kind of page it is by its colour).
    void setColor(const QColor& color);

    // The back arrow at the leading edge.
    QToolButton* addBack(const QString& tooltip);
    // Another button at the leading edge (a close cross).
    QToolButton* addLeading(AppIconKind icon, const QString& tooltip);
    // An icon button at the trailing edge; later ones go further right.
    QToolButton* addAction(AppIconKind icon, const QString& tooltip);
    // A white text button at the trailing edge (a form's "SAVE").
    QToolButton* addTextAction(const QString& text);
    // Any other control of the screen's own at the trailing edge (a counter, a menu
    // button with a label), after the actions so far; the bar takes it over.
    void addTrailing(QWidget* widget);
    // Gives both sides the width of the wider one, so the title stays centred; again
    // after a control on a side changed its size.
    void balanceSides();

private:
    QToolButton* iconButton(AppIconKind icon, const QString& tooltip);

    Size size_;
    QLabel* title_ = nullptr;
    QWidget* leading_ = nullptr;
    QWidget* trailing_ = nullptr;
    QHBoxLayout* leadingRow_ = nullptr;
    QHBoxLayout* trailingRow_ = nullptr;
};
