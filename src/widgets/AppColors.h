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
    static constexpr QRgb white = 0xFFFFFFFF;
    static constexpr QRgb backdrop = 0x6E000000;       // dims the window behind a sheet
    static constexpr QRgb handle = 0xFFB0BEC5;         // a sheet's grab handle, chip outlines, disabled text
    static constexpr QRgb buttonOutline = 0xFF90A4AE;
    static constexpr QRgb hoverTint = 0xFFECEFF1;      // light controls under the pointer
    static constexpr QRgb disabledFill = 0xFFF5F5F5;
    static constexpr QRgb focusBlue = 0xFF1565C0;      // the keyboard focus ring on light surfaces
    static constexpr QRgb focusLight = 0xFF90CAF9;     // the focus ring on filled buttons
    static constexpr QRgb helpText = 0xFF546E7A;
    static constexpr QRgb accentOrange = 0xFFE8862B;
    static constexpr QRgb libero = 0xFF7E57C2;
    static constexpr QRgb liberoInk = 0xFF4527A0;
    static constexpr QRgb liberoTint = 0xFFEDE7F6;
    static constexpr QRgb liberoHover = 0xFFD1C4E9;
    static constexpr QRgb filterHover = 0xFFF3EFFA;
    static constexpr QRgb danger = 0xFFC62828;
    static constexpr QRgb dangerTint = 0xFFFFEBEE;
    static constexpr QRgb dangerOutline = 0xFFEF9A9A;
    static constexpr QRgb dangerHover = 0xFFFFCDD2;

    static QColor color(QRgb rgb, qreal opacity = 1.0)
    {
        QColor c = QColor::fromRgba(rgb);
        c.setAlphaF(c.alphaF() * opacity);
        return c;
    }
};
