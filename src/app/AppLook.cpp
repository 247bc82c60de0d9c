#include "app/AppLook.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QStyleFactory>

namespace {

// A tone of the seed's hue: the same hue with a chroma suited to the role, at a
// given lightness (0 black, 100 white), in the manner of a tonal palette.
QColor tone(const QColor& seed, qreal saturation, int lightness)
{
    const qreal hue = seed.hslHueF() < 0 ? 0.55 : seed.hslHueF();
    return QColor::fromHslF(hue, saturation, lightness / 100.0);
}

} // namespace

bool AppLook::platformIsDark()
{
    // Qt 6.4 has no colour-scheme hint yet: a dark window colour means a dark platform.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

QPalette AppLook::paletteFromSeed(const QColor& seed)
{
    const QColor primary = tone(seed, 0.20, 24);       // close to the seed itself
    const QColor surface = tone(seed, 0.20, 98);
    const QColor surfaceContainer = tone(seed, 0.14, 94);
    const QColor outline = tone(seed, 0.10, 72);
    const QColor onSurface = tone(seed, 0.12, 11);
    const QColor onSurfaceVariant = tone(seed, 0.10, 35);

    QPalette palette;
    palette.setColor(QPalette::Window, surface);
    palette.setColor(QPalette::WindowText, onSurface);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, surfaceContainer);
    palette.setColor(QPalette::Text, onSurface);
    palette.setColor(QPalette::PlaceholderText, onSurfaceVariant);
    palette.setColor(QPalette::Button, surfaceContainer);
    palette.setColor(QPalette::ButtonText, primary);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Highlight, primary);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, tone(seed, 0.20, 20));
    palette.setColor(QPalette::ToolTipText, Qt::white);
    palette.setColor(QPalette::Link, tone(seed, 0.45, 40));
    palette.setColor(QPalette::Light, Qt::white);
    palette.setColor(QPalette::Midlight, surfaceContainer);
    palette.setColor(QPalette::Mid, outline);
    palette.setColor(QPalette::Dark, onSurfaceVariant);
    palette.setColor(QPalette::Shadow, QColor(0, 0, 0, 90));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        QColor disabled = palette.color(role);
        disabled.setAlphaF(0.38);
        palette.setColor(QPalette::Disabled, role, disabled);
    }
    return palette;
}

void AppLook::apply(QApplication& app)
{
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setPalette(paletteFromSeed(QColor::fromRgba(kSeed)));
    QFont font(QStringLiteral("Roboto"));
    font.setPixelSize(14);
    font.setStyleStrategy(QFont::PreferAntialias);
    app.setFont(font);
}
