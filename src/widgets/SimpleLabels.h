#pragma once

#include "core/AppIcon.h"

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

// A fixed-size label showing one icon drawn in `color`, `size` pixels square.
QLabel* iconLabel(AppIconKind kind, const QColor& color, int size, QWidget* parent);

// A label showing `text` as plain text, never as markup (names and notes come from users and
// other accounts), styled by `style`; on one line, or wrapped at word boundaries.
QLabel* plainLabel(const QString& text, const QString& style, QWidget* parent);
QLabel* wrappedPlainLabel(const QString& text, const QString& style, QWidget* parent);
// The same in a pixel size and weight, its colour in the palette rather than a style sheet:
// cheaper to make, for a label that no styled control holds.
QLabel* plainLabel(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color, QWidget* parent);

// A colour as a style sheet writes it, its opacity included ("rgba(38, 50, 56, 1)").
QString styleColor(const QColor& color);
