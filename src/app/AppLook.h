#pragma once

#include <QColor>
#include <QPalette>

class QApplication;

// The application's look: the Fusion style, a palette generated from the seed
// colour #263238, the Roboto font and one style sheet for the shared controls.
class AppLook {
public:
    static constexpr QRgb kSeed = 0xFF263238;

    // The platform's brightness before the look replaces the palette.
    static bool platformIsDark();
    static QPalette paletteFromSeed(const QColor& seed);
    // The style of the shared controls (top bars, sheets, buttons, chips, focus
    // rings), every colour taken from AppColors. Controls choose their kind with
    // the dynamic property "look" (and "accent" for filled buttons).
    static QString styleSheet();
    static void apply(QApplication& app);
};
