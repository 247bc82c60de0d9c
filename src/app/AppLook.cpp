/*
 * Builds the look of the whole application and installs it on the QApplication. The palette is
 * computed from the hue of one seed colour by tone(), while the style sheet is a text template
 * whose @names are replaced by colours from namedColors(). apply() sets style, palette, font and
 * sheet together. The sheet is built on first use and kept, so it does not follow later changes.
 * platformIsDark() reads the application palette and therefore has to be asked before apply()
 * replaces it.
 */
#include "app/AppLook.h"

#include "widgets/AppColors.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QRegularExpression>
#include <QStyleFactory>

namespace {

// A tone of the seed's hue: the same hue with a chroma suited to the role, at a
// given lightness (0 black, 100 white), in the manner of a tonal palette.
QColor tone(const QColor& seed, qreal saturation, int lightness)
{
    // A grey has no hue and hslHueF gives -1 for it. 0.55, or 198 of 360 degrees, stands in, so
    // grey, black and white seeds also give a tinted palette. The seed #263238 has a hue of 200
    // degrees, about 0.556.
    const qreal hue = seed.hslHueF() < 0 ? 0.55 : seed.hslHueF();
    // Only the hue comes from the seed; its own saturation and lightness are dropped, so two seeds
    // of equal hue give the same tone. A lightness of 24 becomes 0.24 in HSL.
    return QColor::fromHslF(hue, saturation, lightness / 100.0);
}

QString cssColor(const QColor& color)
{
    // The short form has no place for alpha, so it serves fully opaque colours only.
    if (color.alpha() == 255)
        return color.name(QColor::HexRgb);
    // Red, green and blue are written from 0 to 255 but alpha as a fraction from 0 to 1. Three
    // significant digits hide storage rounding: 0.119997 is written as 0.12.
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF(), 0, 'g', 3);
}

// The sheet names its colours (@name); each name stands for one AppColors colour.
const QHash<QString, QColor>& namedColors()
{
    // Filled on the first call and kept until the program ends, so the returned reference and the
    // iterators into it stay valid.
    static const QHash<QString, QColor> colors = [] {
        // Colours are opaque unless an opacity is given. The hover shades use darker(112), which
        // divides the brightness by 1.12: a value of 224 becomes 200.
        auto c = [](QRgb rgb, qreal opacity = 1.0) { return AppColors::color(rgb, opacity); };
        // A name used in the sheet needs an entry here with the same spelling and case. Names may
        // hold letters, digits and underscores only, since the pattern in styleSheet() ends a name
        // at any other character.
        return QHash<QString, QColor> {
            { QStringLiteral("ink"), c(AppColors::seed) },
            { QStringLiteral("inkHover"), c(AppColors::seed).darker(112) },
            { QStringLiteral("white"), c(AppColors::white) },
            { QStringLiteral("onDarkHover"), c(AppColors::white, 0.12) },
            { QStringLiteral("onDarkFocus"), c(AppColors::white, 0.7) },
            { QStringLiteral("inkHoverTint"), c(AppColors::seed, 0.08) },
            { QStringLiteral("handle"), c(AppColors::handle) },
            { QStringLiteral("outline"), c(AppColors::outline) },
            { QStringLiteral("buttonOutline"), c(AppColors::buttonOutline) },
            { QStringLiteral("hoverTint"), c(AppColors::hoverTint) },
            { QStringLiteral("disabledFill"), c(AppColors::disabledFill) },
            { QStringLiteral("muted"), c(AppColors::muted) },
            { QStringLiteral("blueGrey"), c(AppColors::blueGrey) },
            { QStringLiteral("helpText"), c(AppColors::helpText) },
            { QStringLiteral("focus"), c(AppColors::focusBlue) },
            { QStringLiteral("focusLight"), c(AppColors::focusLight) },
            { QStringLiteral("orange"), c(AppColors::accentOrange) },
            { QStringLiteral("orangeHover"), c(AppColors::accentOrange).darker(112) },
            { QStringLiteral("libero"), c(AppColors::libero) },
            { QStringLiteral("liberoHover"), c(AppColors::libero).darker(112) },
            { QStringLiteral("liberoInk"), c(AppColors::liberoInk) },
            { QStringLiteral("liberoTint"), c(AppColors::liberoTint) },
            { QStringLiteral("liberoTintHover"), c(AppColors::liberoHover) },
            { QStringLiteral("filterHover"), c(AppColors::filterHover) },
            { QStringLiteral("danger"), c(AppColors::danger) },
            { QStringLiteral("dangerTint"), c(AppColors::dangerTint) },
            { QStringLiteral("dangerOutline"), c(AppColors::dangerOutline) },
            { QStringLiteral("dangerHover"), c(AppColors::dangerHover) },
        };
    }();
    return colors;
}

// Rules only for controls that ask for them (a class of ours, an object name or the
// "look" property), so widgets that keep the plain style are left as they are. A
// button's focus ring takes no room from its text: a button is as wide as its text
// needs, and the thicker focused border eats into the padding, never the label.
const char* const kSheet = R"(
TopBar QToolButton, QToolButton[look="onDark"] { border: 2px solid transparent; border-radius: 6px;
    background: transparent; }
TopBar QToolButton:hover, QToolButton[look="onDark"]:hover, QToolButton[look="onDark"]:pressed { background: @onDarkHover; }
TopBar QToolButton:focus, QToolButton[look="onDark"]:focus { border-color: @onDarkFocus; }

BottomSheet QFrame#bottomSheetPanel { background: @white; border-top-left-radius: 20px; border-top-right-radius: 20px; }
BottomSheet QFrame#sheetHandle { background: @handle; border-radius: 2px; }
BottomSheet QWidget#sheetPage, BottomSheet QWidget#sheetContent { background: @white; }

QLabel[look="sheetTitle"] { color: @ink; font-size: 18px; font-weight: 700; }
QLabel[look="helpText"] { color: @helpText; font-size: 13px; }
QLabel[look="groupTitle"] { color: @blueGrey; font-size: 12px; font-weight: 700; letter-spacing: 1px; }

QPushButton[look="filled"] { color: @white; background: @ink; border: 2px solid transparent; border-radius: 21px;
    padding: 0 18px; font-size: 14px; font-weight: 700; }
QPushButton[look="filled"]:hover { background: @inkHover; }
QPushButton[look="filled"][accent="orange"] { background: @orange; }
QPushButton[look="filled"][accent="orange"]:hover { background: @orangeHover; }
QPushButton[look="filled"][accent="libero"] { background: @libero; }
QPushButton[look="filled"][accent="libero"]:hover { background: @liberoHover; }
QPushButton[look="filled"]:focus { border-color: @focusLight; }
QPushButton[look="filled"]:disabled { color: @muted; background: @outline; }

QPushButton[look="outlined"] { color: @ink; background: @white; border: 1px solid @buttonOutline; border-radius: 21px;
    padding: 0 18px; font-size: 14px; font-weight: 700; }
QPushButton[look="outlined"]:hover { background: @hoverTint; }
QPushButton[look="outlined"]:focus { border: 2px solid @focus; padding: 0 17px; }
QPushButton[look="outlined"]:disabled { color: @handle; border-color: @outline; }

QPushButton[look="text"] { color: @ink; background: transparent; border: 2px solid transparent; border-radius: 18px;
    padding: 7px 14px; font-weight: bold; }
QPushButton[look="text"]:hover { background: @inkHoverTint; }
QPushButton[look="text"]:focus { border-color: @focus; }
QPushButton[look="text"]:disabled { color: @handle; }

QPushButton[look="chip"] { color: @ink; background: @white; border: 1px solid @handle; border-radius: 16px;
    padding: 7px 14px; font-size: 13px; font-weight: 600; }
QPushButton[look="chip"]:hover { background: @hoverTint; }
QPushButton[look="chip"]:checked { color: @white; background: @ink; border-color: @ink; }
QPushButton[look="chip"][chip="filter"]:hover { background: @filterHover; }
QPushButton[look="chip"][chip="filter"]:checked { color: @liberoInk; background: @liberoTint; border-color: @libero; }
QPushButton[look="chip"][chip="libero"] { color: @liberoInk; background: @liberoTint; border-color: @libero; }
QPushButton[look="chip"][chip="libero"]:hover { background: @liberoTintHover; }
QPushButton[look="chip"][chip="danger"] { color: @danger; background: @dangerTint; border-color: @dangerOutline; }
QPushButton[look="chip"][chip="danger"]:hover { background: @dangerHover; }
QPushButton[look="chip"]:focus { border: 2px solid @focus; padding: 6px 13px; }
QPushButton[look="chip"]:disabled { color: @handle; background: @disabledFill; border-color: @outline; }
)";

} // namespace

QString AppLook::styleSheet()
{
    // The replacement runs once; later calls return the same text.
    static const QString sheet = [] {
        QString text = QString::fromUtf8(kSheet);
        // The pattern takes the longest run of word characters, so @inkHoverTint is looked up
        // whole. Replacing the names one by one could turn its first part into the colour of @ink
        // and leave HoverTint behind.
        static const QRegularExpression name(QStringLiteral("@(\\w+)"));
        QString out;
        qsizetype last = 0;
        // One pass from left to right, where last is the end of the previous match. For "color:
        // @ink;" the loop copies "color: ", adds the colour and leaves last at the semicolon.
        // Inserted colours are not searched again.
        for (const QRegularExpressionMatch& match : name.globalMatch(text)) {
            out += QStringView(text).mid(last, match.capturedStart() - last);
            // Capture 1 is the name without the @ sign, as the table spells it; capture 0 is the
            // whole match with the sign.
            const auto found = namedColors().constFind(match.captured(1));
            // A name without a colour would silently drop its rule: keep it visible instead.
            out += found != namedColors().constEnd() ? cssColor(*found) : match.captured(0);
            last = match.capturedEnd();
        }
        // Adds what follows the last name; with no match at all this is the whole text.
        out += QStringView(text).mid(last);
        return out;
    }();
    return sheet;
}

// Lightness runs from 0 to 255 and 128 itself counts as light. After apply() the window colour has
// a lightness of 98 percent, about 250, so this would answer false on a dark platform too.
bool AppLook::platformIsDark()
{
    // Qt 6.4 has no colour-scheme hint yet: a dark window colour means a dark platform.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

QPalette AppLook::paletteFromSeed(const QColor& seed)
{
    // The last number is the lightness: window and button fills lie at 94 to 98, general text at
    // 11 to 35. Since only the hue follows the seed, a dark seed gives a light palette as well.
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
    // These roles step down from light to dark, at 100, 94, 72 and 35. Styles draw edges and
    // bevels from them, so a new value should keep that order.
    palette.setColor(QPalette::Light, Qt::white);
    palette.setColor(QPalette::Midlight, surfaceContainer);
    palette.setColor(QPalette::Mid, outline);
    palette.setColor(QPalette::Dark, onSurfaceVariant);
    palette.setColor(QPalette::Shadow, QColor(0, 0, 0, 90));
    // setColor without a group writes the active, inactive and disabled colours alike. This loop
    // must therefore stay after the assignments above, which would otherwise overwrite the faded
    // text colours.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        QColor disabled = palette.color(role);
        // Fading by alpha keeps the hue and lets the fill behind show through, so one rule suits
        // text on the window, on fields and on buttons.
        disabled.setAlphaF(0.38);
        palette.setColor(QPalette::Disabled, role, disabled);
    }
    return palette;
}

void AppLook::apply(QApplication& app)
{
    // The application takes ownership of the style created here.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setPalette(paletteFromSeed(QColor::fromRgba(kSeed)));
    // If Roboto is not available, Qt chooses a substitute font.
    QFont font(QStringLiteral("Roboto"));
    // Given in pixels, like the sizes in the sheet. Rules that set no font size, such as the one
    // for the "text" look, keep the size from here.
    font.setPixelSize(14);
    font.setStyleStrategy(QFont::PreferAntialias);
    app.setFont(font);
    // A widget picks up its rules when it is polished. If its "look" or "accent" property changes
    // after that, the style has to be unpolished and polished again for the change to show.
    app.setStyleSheet(styleSheet());
}
