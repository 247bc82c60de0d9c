#pragma once

#include "core/AppIcon.h"

#include <QFont>
#include <QRectF>
#include <QRgb>
#include <QString>

class QPainter;

// The look shared by the cards of the analysis panel: their frame, the section
// titles, fonts and the few greys.
class AnalysisPaint {
public:
    static constexpr qreal kCardRadius = 12;
    static constexpr qreal kCardPadding = 10;
    static constexpr QRgb kCardBorder = 0xFFCFD8DC;
    static constexpr QRgb kInk = 0xFF263238;
    static constexpr QRgb kTitleInk = 0xFF37474F;
    static constexpr QRgb kGrey = 0xFF78909C;
    static constexpr QRgb kLightGrey = 0xFFB0BEC5;
    static constexpr QRgb kDivider = 0xFFE0E0E0;
    static constexpr QRgb kTileGround = 0xFFECEFF1;
    static constexpr qreal kTitleHeight = 22;
    static constexpr qreal kTitleIconSize = 18;

    static QFont font(const QString& family, qreal pixelSize, int weight, qreal letterSpacing = 0);
    static QColor color(QRgb rgb, qreal opacity = 1.0);

    // White, flat, rounded, with a thin border.
    static void cardFrame(QPainter& painter, const QRectF& rect);
    // A section's title: its icon in the accent colour, then the title in capitals'
    // weight with wide letter spacing, elided to the width.
    static void sectionTitle(QPainter& painter, const QRectF& rect, AppIconKind icon, QRgb accent,
                             const QString& title, const QString& fontFamily);

    // Height of a text wrapped to the width in at most `maxLines` lines.
    static qreal wrappedHeight(const QFont& font, const QString& text, qreal width, int maxLines);
    // Draws the text wrapped to the rectangle's width in at most `maxLines` lines, the
    // last one cut with an ellipsis when more would be needed; vertically within the
    // rectangle per `alignment` (top or centre).
    static void wrappedText(QPainter& painter, const QRectF& rect, const QFont& font, const QColor& color,
                            const QString& text, int maxLines, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop);
    // One line elided to the rectangle.
    static void lineText(QPainter& painter, const QRectF& rect, const QFont& font, const QColor& color,
                         const QString& text, Qt::Alignment alignment);
    static qreal textWidth(const QFont& font, const QString& text);

    // The compact set selector of the rotation card and the maps: a filter icon, a
    // label and the current entry with a drop-down mark, in a white box with a light
    // border. An empty current entry shows the box with the mark only.
    static constexpr qreal kSelectorHeight = 34;
    static qreal selectorWidth(const QString& label, const QString& current, const QString& fontFamily);
    static void selector(QPainter& painter, const QRectF& rect, const QString& label, const QString& current,
                         const QString& fontFamily);
};
