#pragma once

#include <QColor>
#include <QPalette>

class QApplication;

// The application's look: the Fusion style, a palette generated from the seed
// colour #263238 and the Roboto font.
class AppLook {
public:
    static constexpr QRgb kSeed = 0xFF263238;

    // The platform's brightness before the look replaces the palette.
    static bool platformIsDark();
    static QPalette paletteFromSeed(const QColor& seed);
    static void apply(QApplication& app);
};
