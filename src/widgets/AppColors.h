#pragma once

#include <QColor>
#include <QRgb>

// Colours that the shell and the shared controls use by name. Screens take their
// own colours from here too when they mean the same thing (the ink of a title,
// the grey of a muted label), so one change of the look reaches every screen.
struct AppColors {
    static constexpr QRgb seed = 0xFF263238;       // ink: titles, focused outlines, top bars
    static constexpr QRgb blueGrey = 0xFF607D8B;   // field labels
    static constexpr QRgb muted = 0xFF78909C;      // secondary entries, icons at rest
    static constexpr QRgb outline = 0xFFE0E0E0;    // idle outlines
    static constexpr QRgb fieldOutline = 0xFFCFD8DC;
    static constexpr QRgb fieldFill = 0xFFF8F9FA;
    static constexpr QRgb bodyText = 0xFF37474F;
    static constexpr QRgb softText = 0xFF455A64;
    static constexpr QRgb lightBackground = 0xFFF7F9FB;
    static constexpr QRgb darkBackground = 0xFF10181E;
    static constexpr QRgb darkForeground = 0xFFCFD8DC;
    static constexpr QRgb noticeSurface = 0xFF16202B;  // floating notices and feedback cards
    static constexpr QRgb warningOrange = 0xFFEF6C00;

    static QColor color(QRgb rgb, qreal opacity = 1.0)
    {
        QColor c = QColor::fromRgba(rgb);
        c.setAlphaF(c.alphaF() * opacity);
        return c;
    }
};
